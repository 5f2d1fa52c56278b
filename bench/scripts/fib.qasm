; Fibonacci of N by plain recursion, N in argument word 1; the result
; comes back in argument word 63.
.equ n f2:0                     ; the frame's first local
.equ first f2:4                 ; Fibonacci of n - 1, kept across the second call

.function 0
    ret
.end

.function 2
    push u32 [arg:1]
    cmp u32 [n], s32 2
    jge recurse
    mov u32 [arg:63], u32 [n]
    pop 4
    ret
recurse:
    push u32 0
    sub u32 [arg:1], s32 1
    call 2
    mov u32 [first], u32 [arg:63]
    mov u32 [arg:1], u32 [n]
    sub* s32 2                  ; from the argument word MOV just wrote
    call 2
    add u32 [arg:63], u32 [first]
    pop 8
    ret
.end
