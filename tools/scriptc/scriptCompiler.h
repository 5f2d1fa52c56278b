#pragma once
// The compiler of the machine script language into the compiled script
// file (".qcb") the game client runs.
//
// A script is a list of declarations:
//
//   include "common.qs";          another source file, relative to this one, read once
//   const REELS = 5;              a named constant (constant expressions only)
//   var credits;                  a global word, 0 at start
//   var bet = 1;                  a global word with a constant initial value
//   var wins[25];                 a global array of words, all 0
//   var ids[] = {120, 121};       an array of words with its initial values
//   var title[] = "SEVENS";       an array of bytes holding the text and a zero
//   var text[64] = "";            a byte array of 64 bytes (a text buffer)
//   function add(a, b) { ... }    a function with its arguments
//   on (11, 32) onSpace;          the script event (class, code) starts onSpace
//
// Function bodies hold statements: "var" declarations (locals, with any
// initial value), assignments (=, +=, -=, *=, /=, %=, &=, |=, ^=),
// calls, if / else, while, break, continue, return [value], blocks in
// braces, and "spawn f(args);", which starts f as a run of its own that may
// sleep (rtSleep) without holding up its caller: the language's timers.
//
// Expressions work on 32-bit integers with the machine's arithmetic:
// + - * / % (division truncating, by zero leaving the left side), & | ^ ~
// << >> (arithmetic), comparisons == != < <= > >= (1 or 0), && || ! (short
// circuit), unary -, a[i] (word or byte element), &x and &a[i] (a variable's
// reference, to hand to a native), an array's name (its reference) and
// "text" (the reference of the string kept among the globals). Calls name a
// script function or a native of the client's native table; a native's
// result is its word 63, a function's the value of its return.
//
// A function named "main" runs when the script is loaded, after the globals
// are laid out. Event handlers receive the event's class and code as their
// first two arguments.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scriptFile.h"

namespace scriptc {

// Reads the source at a path (an included file); none when it cannot be read.
using SourceReader = std::function<std::optional<std::string>(std::string const& path)>;

// A constant the source uses without declaring it: what a machine's own
// source sets for its family's script (MACHINE_ID, LINE_BETS).
struct Definition {
  std::string name;
  int32_t value = 0;
};

struct CompileOptions {
  uint32_t version = 1;  // the script version the file's trailer carries
  std::vector<Definition> definitions;
};

// "NAME=VALUE" as a definition: a name the language accepts and a number
// that fits in 32 bits (decimal, or hex with 0x, an optional minus sign);
// none when the text is not one.
std::optional<Definition> parseDefinition(std::string const& text);

// Compiles the source read from `path`; false with "file:line:column: reason".
bool compileScript(std::string const& path, std::string const& source, SourceReader const& reader,
                   CompileOptions const& options, reelfaceNS::ScriptImage& image, std::string& error);

}  // namespace scriptc
