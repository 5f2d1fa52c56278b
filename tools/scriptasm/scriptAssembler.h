#pragma once
// The text form of machine scripts, and the assembler and disassembler
// between it and the compiled file (".qcb"). Disassembling a script and
// assembling the text again gives the same bytes.
//
// A line holds a directive, an instruction, a label or nothing; ";" starts
// a comment. Directives, in any order (the file's order is fixed):
//
//   .debug FLAG              the debug flag (default 0); not 0: symbols are
//                            written and every instruction carries the debug
//                            prefix set by the latest ".line"
//   .symbol NUMBER "name"    a debug symbol
//   .bind CLASS CODE FUNC    the event (CLASS, CODE) starts function FUNC
//   .version N               the "VeRs" trailer with the script version
//   .equ NAME TEXT           NAME stands for TEXT wherever a word is expected
//   .function ID ... .end    a function and its code; function 0 lays out
//                            the globals. An empty body writes an entry
//                            without code.
//   .line SYMBOL [EXTRA]     the debug prefix of the instructions that follow
//
// Instructions are mnemonics (mov add sub mul div inc dec mod neg clr lnot
// seq sne sgt sge slt sle not or and xor shl sar saveargs restargs pushdata
// enter push pop jmp jne jeq jgt jge jlt jle jz jnz test cmp call ret spawn
// pushfill nop) with their operands separated by commas. A "*" after the
// mnemonic sets the repeat bit, which drops the first operand, count or word:
// "add* u32 1" adds 1 to the previous instruction's first operand.
//
// Operands are a type and a place: u8 u16 u32 s8 s16 s32 (modes 0x01 0x02
// 0x04 0x09 0x0A 0x0C), followed by a number (an immediate), [REF] (memory,
// mode | 0x10) or [[REF]] (indirect, mode | 0x30). A REF is g:OFFSET (the
// global block; offsets 0 to 255 are the argument area), arg:N (argument
// word N, offset 4N), fID:OFFSET (the data of function ID's frame) or a raw
// 32-bit number.
//
//   saveargs N, restargs N   argument words 1..N saved or restored
//   pop N, spawn ID          32-bit words
//   call TARGET              a function id, a native by name (rtSleep,
//                            bindMachineVariables, ...), rt.N or client.N
//   jmp LABEL (or @OFFSET)   every jump; "name:" at a line's start is a label
//   pushdata LAYOUT ITEMS    pushes the items' bytes: numbers take the
//                            layout's width (4, 2, else 1 byte), "strings"
//                            their bytes exactly (\0 \n \t \\ \" \xHH)
//   pushfill COUNT LAYOUT V  pushes COUNT copies of V at the layout's width
//   db BYTES                 raw bytes, for code no instruction describes

#include <string>
#include <string_view>

#include "scriptFile.h"

namespace reelfaceNS {

// False with "line N: reason" when the text is not a script.
bool assembleScript(std::string_view text, ScriptImage& image, std::string& error);
std::string disassembleScript(ScriptImage const& image);

}  // namespace reelfaceNS
