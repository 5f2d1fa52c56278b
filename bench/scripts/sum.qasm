; Sums the numbers 1 to N as a script compiler translates
;   int sum(int n) { int s = 0; for (int i = 1; i <= n; i = i + 1) s = s + i; return s; }
; with its arguments from the argument words and its locals in its frame.
; N in argument word 1; the sum (modulo 2^32) comes back in word 63.
.equ n f1:0
.equ s f1:4
.equ i f1:8

.function 0
    ret
.end

.function 1
    pushfill 3 4 0              ; n, s, i
    mov s32 [n], s32 [arg:1]
    mov s32 [s], s32 0
    mov s32 [i], s32 1
loop:
    cmp s32 [i], s32 [n]
    jgt done
    add s32 [s], s32 [i]
    add s32 [i], s32 1
    jmp loop
done:
    mov s32 [arg:63], s32 [s]
    pop 12
    ret
.end
