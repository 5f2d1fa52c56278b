; Fibonacci of N by plain recursion, as a script compiler translates
;   int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
; the parameter pushed as the frame's first local, arguments passed in the
; argument words and the result returned in word 63. N in argument word 1.
.equ n f2:0
.equ first f2:4                 ; fib(n - 1), kept across the second call

.function 0
    ret
.end

.function 2
    push s32 [arg:1]            ; n
    push s32 0                  ; first
    cmp s32 [n], s32 2
    jge recurse
    mov s32 [arg:63], s32 [n]
    jmp out
recurse:
    mov s32 [arg:1], s32 [n]
    sub s32 [arg:1], s32 1
    call 2
    mov s32 [first], s32 [arg:63]
    mov s32 [arg:1], s32 [n]
    sub s32 [arg:1], s32 2
    call 2
    add s32 [arg:63], s32 [first]
out:
    pop 8
    ret
.end
