; The machine script the game host plays with until machines have scripts
; of their own: it binds the machine variables, puts 100 credits on the
; meter and, at every release of the mouse button on the screen, takes the
; next spin record and plays one coin.
.bind 3 168 1

.equ credits g:320
.equ sequence g:360
.equ playCommand 800
.equ creditCommand 812
.equ spins g:820

.function 0
    pushfill 136 4 0            ; g:256..799: the machine variables and line wins
    pushdata 4 110, 0, 1        ; g:800: play one coin
    pushdata 4 101, 100         ; g:812: 100 credits on the meter
    pushfill 1 4 0              ; g:820: spins played
    call client.0
    mov u32 [arg:1], u32 2
    mov u32 [arg:2], u32 creditCommand
    mov u32 [arg:63], u32 2
    call client.36
    ret
.end

.function 1
    call client.74
    mov u32 [arg:1], u32 3
    mov u32 [arg:2], u32 playCommand
    mov u32 [arg:63], u32 2
    call client.36
    inc u32 [spins]
    ret
.end
