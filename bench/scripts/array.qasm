; Passes over a global array of 16-bit numbers with loads, stores and
; compares, as a script compiler translates
;   short table[1024];
;   int run(int passes) {
;     int count = 0;
;     for (int pass = 0; pass < passes; pass = pass + 1)
;       for (int i = 0; i < 1024; i = i + 1) {
;         int v = table[i];
;         if (v < 1000) v = v + 7; else v = v - 1000;
;         table[i] = v;
;         if (v == 500) count = count + 1;
;       }
;     return count;
;   }
; Each element's place is worked out where it is used: the element's
; reference (the array's plus twice the index) goes into a local, and the
; element is read and written through it. The passes in argument word 1;
; the count comes back in word 63.
.equ table 256                  ; the reference of g:256
.equ passes f1:0
.equ count f1:4
.equ pass f1:8
.equ i f1:12
.equ v f1:16
.equ at f1:20                   ; the element's reference
.equ scaled f1:24

.function 0
    pushfill 1024 2 0           ; table
    ret
.end

.function 1
    pushfill 7 4 0              ; passes, count, pass, i, v, at, scaled
    mov s32 [passes], s32 [arg:1]
    mov s32 [count], s32 0
    mov s32 [pass], s32 0
passLoop:
    cmp s32 [pass], s32 [passes]
    jge done
    mov s32 [i], s32 0
elementLoop:
    cmp s32 [i], s32 1024
    jge nextPass
    mov u32 [at], u32 table     ; v = table[i]
    mov s32 [scaled], s32 [i]
    shl s32 [scaled], s32 1
    add u32 [at], s32 [scaled]
    mov s32 [v], s16 [[at]]
    cmp s32 [v], s32 1000
    jge large
    add s32 [v], s32 7
    jmp stored
large:
    sub s32 [v], s32 1000
stored:
    mov u32 [at], u32 table     ; table[i] = v
    mov s32 [scaled], s32 [i]
    shl s32 [scaled], s32 1
    add u32 [at], s32 [scaled]
    mov s16 [[at]], s32 [v]
    cmp s32 [v], s32 500
    jne counted
    add s32 [count], s32 1
counted:
    add s32 [i], s32 1
    jmp elementLoop
nextPass:
    add s32 [pass], s32 1
    jmp passLoop
done:
    mov s32 [arg:63], s32 [count]
    pop 28
    ret
.end
