; A machine script in the shape the client runs: debug symbols, event
; bindings, globals laid out by function 0, handlers that sleep, call
; natives and keep locals, and the version trailer.
.debug 1
.symbol 1 "init"
.symbol 2 "onPress"
.symbol 3 "blink"
.bind 2 168 10                  ; a press anywhere on the screen
.bind 14 0 11                   ; the first reel stopped
.version 20061130

.equ pressed g:256
.equ credits g:320
.equ title g:384

.function 0
    .line 1 0
    call bindMachineVariables
    pushfill 32 4 0             ; the machine variables, 128 bytes
    pushfill 16 2 0xFFFF
    pushfill* 2 7
    pushdata 1 "Triple Reels\0"
    pushdata 4 1, 2, 3, 0xFFFFFFFF
    pushdata 2 "\x01\x00\x02"   ; bytes that are no whole number of elements
    push u8 1
    push s16 -2
    push u32 [credits]
    push*
    ret
.end

.function 10
    .line 2 0
    push u32 [arg:1]            ; the event class, as a local
    mov u32 [pressed], u32 [arg:2]
    cmp u32 [f10:0], u8 2
    jne done
    saveargs 2
    mov u32 [arg:1], u32 0x10000    ; this frame's data
    call 11
    restargs 2
    spawn 12
done:
    pop 4
    ret
.end

.function 11
    .line 3 7
    enter
    add u8 [g:300], s8 -1
    add* s8 -1
    sub s16 [g:302], u16 0xFFFF
    mul s32 [[g:256]], s32 -3
    div u32 [g:304], u8 3
    mod* u8 2
    inc u16 [[f11:4]]
    dec s8 [g:310]
    neg u32 [g:312]
    clr u32 [g:316]
    lnot u32 [g:316]
    seq u32 [g:304], u16 [g:302]
    sne* s16 [[g:256]]
    sgt u32 [g:304], s8 -1
    sge u32 [g:304], s8 -1
    slt u32 [g:304], s8 -1
    sle u32 [g:304], s8 -1
    not u8 [g:300]
    or u16 [g:302], u16 0x8000
    and u32 [g:304], u32 0xFF00FF00
    xor* u32 0x0F0F0F0F
    shl u32 [g:304], u8 33
    sar s8 [g:300], u8 2
    test u32 [g:304]
    jz zero
    jnz zero
    jeq zero
    jgt zero
    jge zero
    jlt zero
    jle zero
zero:
    call rtTrace
    call client.17
    call* 
    pop 0
    pop*
    ret
.end

.function 12
    .line 3 0
    mov u32 [arg:1], u32 250
    call rtSleep
    mov u32 [arg:1], u8 12
    call rtKillOthers
    nop
    ret
.end
