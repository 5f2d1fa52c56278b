#pragma once
// The dialog-definition compiler: turns the readable text form of a dialog
// into the binary definition that qDialog reads from a resource archive
// (the bytes after the archive's length word; pack them with the archive
// tool's "dialog FILE" line). It writes every version the reader accepts,
// 1 to 11, leaving out what an older version does not have.
//
// The text form, one item per line; "#" starts a comment:
//
//   version N                          1 to 11 (default 11), before anything else
//   font archive "FILE" ITEM           font table: item ITEM of archive FILE
//   font truetype FACE SIZE W H        font table (version 11): standard TrueType face
//   font kind K                        font table (version 11): an entry of another kind
//   picture "FILE" ITEM                picture table: item ITEM of archive FILE
//   theme plugin "MODULE" "ARGUMENT"   theme table: a plug-in module's createTheme
//   theme archive "FILE"               theme table: a theme archive
//   dialog KEY=VALUE...                the dialog itself, once, after the tables
//   KIND KEY=VALUE... [{]              a control; "{" at the end opens its children,
//   }                                  which a line "}" closes
//
// A menu definition has "menu KEY=VALUE..." (kind 9 unless kind=18) in place of
// the dialog line, at most one "font" and one "theme" line before it (the menu's
// own font and theme: font=table:0, theme=0), no pictures, and then its items:
//   item id=N text="..."               an item
//   separator                          a separator line
//
// Control kinds: push, check (two-state button), group, radio, static, edit,
// numedit, list, text, combo, scrollbar, slider, miniscroll, user, richedit,
// list2, tabset, or "control kind=N" for any kind number.
//
// Keys (every one optional):
//   id=N  priority=N  rect=X,Y,W,H  text="..."  attrib=N  colour=0xAARRGGBB
//   hidden  disabled  inset=L,T,R,B (version 4 and later)
//   theme=standard | image | default | none | N (theme table index) | 0xNNNN
//   font=std:N | own:N | table:N | none | kind:K:N     (own: an item of the same archive)
//   picture=own:N | table:N | none
//   pictures=REF,REF,REF      the pressed, disabled and disabled-pressed pictures of a
//                             button; the three part pictures of a scroll bar, slider,
//                             mini scroll or numeric edit (REF as for picture)
//   values=A,B,C,D,E          the five numbers of a scroll bar, slider, mini scroll or
//                             numeric edit
//   tabs=ID:"TEXT",...        the tabs of a tab set
// Numbers are decimal or 0x hexadecimal, and may be negative; texts are at
// most 255 bytes, with \", \\ and \n (a line break) inside quotes.

#include <cstdint>
#include <string>
#include <vector>

namespace dialogc {

// Stored types of the archive items the compiler packs.
constexpr uint16_t kDataItem = 4, kIdentifiersItem = 9, kDialogItem = 10, kMenuItem = 11;

// Raises std::runtime_error("line N: ...") for text that does not compile.
std::vector<uint8_t> compile(std::string const& text);
// Compiles one file into another.
void compileFile(std::string const& inputPath, std::string const& outputPath);

// One item of an archive: its stored type and its body (the bytes after
// the item's length word).
struct archiveItem {
  uint16_t type;
  std::vector<uint8_t> body;
};
// A suitcase archive of the items in order, stored uncompressed. It needs
// no framework, so the framework's own built-in archives can be made with it.
std::vector<uint8_t> packArchive(std::vector<archiveItem> const& items);
// Packs an archive from TYPE=FILE entries: dialog and menu files are
// compiled from their text form, data and identifiers files taken as they are.
void packFiles(std::string const& outputPath, std::vector<std::string> const& entries);

}  // namespace dialogc
