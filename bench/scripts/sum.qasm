; Sums the numbers 1 to N, N in argument word 1; the sum (modulo 2^32)
; comes back in argument word 63.
.equ sum g:256
.equ i g:260

.function 0
    pushfill 2 4 0              ; sum, i
    ret
.end

.function 1
    clr u32 [sum]
    mov u32 [i], u32 [arg:1]
loop:
    add u32 [sum], u32 [i]
    dec u32 [i]
    test*                       ; i, the operand DEC left in the cache
    jnz loop
    mov u32 [arg:63], u32 [sum]
    ret
.end
