/*
 * Turns the text definition of a dialog or menu into a little-endian byte record, and packs such
 * records together with other files into an archive. compile works in two stages: parse fills a
 * definition while checking syntax, ranges and version limits, and a writer then puts it out field
 * by field in a fixed order. The version steers both stages, so it has to be known before the
 * tables are read. Errors found while parsing are raised as lineError and leave parse with the
 * line number in front. packFiles compiles dialog and menu entries, copies the others unchanged
 * and passes the list to packArchive.
 */
#include "dialogCompiler.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace dialogc {

namespace {

constexpr int kMinVersion = 1, kMaxVersion = 11;
// These two kinds are absent from kKinds because a "menu" line selects them: 9 by default, 18
// through kind=18.
constexpr uint16_t kMenuKind = 9, kMenuKind2 = 18;

// A kind with a number: kind 1 comes from "own:N", kind 2 from "table:N", and 0 with 0 means none.
// setFont uses the same form for fonts.
struct pictureRef {
  uint16_t kind = 0, index = 0;
};

// One structure serves the dialog, its controls and, for a moment, menu items. The defaults are
// what gets written when a key is left out, for instance 0xFFFF for the standard theme and for no
// standard font. Children are held by value, which matters for the pointers kept in parse.
struct record {
  uint16_t kind = 0;
  uint16_t id = 0;
  int16_t priority = 0;
  int16_t rect[4] = {0, 0, 0, 0};
  uint16_t theme = 0xFFFF;
  uint16_t fontKind = 0, fontIndex = 0, stdFont = 0xFFFF;
  pictureRef picture;
  int16_t inset[4] = {0, 0, 0, 0};
  uint32_t attrib = 0, colour = 0;
  bool visible = true, enabled = true;
  std::string text;
  std::vector<pictureRef> pictures;
  std::vector<int32_t> values;
  std::vector<std::pair<uint16_t, std::string>> tabs;
  std::vector<record> children;
};

// item belongs to kind 0 and trueType to kind 1; writer::font puts out only what the kind calls
// for.
struct fontEntry {
  uint8_t kind = 0;  // 0 archive, 1 TrueType, other: an entry that adds no font
  std::string file;
  uint16_t item = 0;
  uint16_t trueType[4] = {0, 0, 0, 0};
};

struct pictureEntry {
  std::string file;
  uint16_t item = 0;
};

struct themeEntry {
  bool plugIn = false;
  std::string name, argument;
};

struct definition {
  int version = kMaxVersion;
  std::vector<fontEntry> fonts;
  std::vector<pictureEntry> pictures;
  std::vector<themeEntry> themes;
  bool haveDialog = false;
  bool isMenu = false;  // a menu definition: one font and one theme at most, items
  record dialog;
  std::vector<std::pair<uint16_t, std::string>> items;  // id, text ("" a separator)
};

// These numbers go into the output as they are, and writer::control chooses the extra fields by
// them, so the two must agree. A kind without a word here can still be given as "control kind=N".
const std::map<std::string, uint16_t> kKinds = {
    {"push", 1},  {"check", 2},      {"group", 3},  {"radio", 4},      {"static", 5},   {"edit", 6},
    {"numedit", 7}, {"list", 8},     {"text", 10},  {"combo", 11},     {"scrollbar", 12}, {"slider", 13},
    {"miniscroll", 14}, {"user", 15}, {"richedit", 16}, {"list2", 17}, {"tabset", 19},
};

// ------------------------------------------------------------ reading

class lineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// For use under parse, which catches the error and adds the line number. The writing stage throws
// std::runtime_error directly, as it no longer knows any lines.
[[noreturn]] void fail(std::string const& message) { throw lineError(message); }

// Splits at the separator, keeping quoted parts whole.
std::vector<std::string> split(std::string const& text, char separator) {
  // Quotes and backslashes stay in the parts, and quoted() decodes them later. 7:"a,b",8:"c"
  // splits at commas into two parts, as the comma inside the quotes does not count. An empty text
  // gives one empty part, which number() then refuses.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      parts.back() += c;
      parts.back() += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && c == separator) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  if (quoted) fail("unterminated text");
  return parts;
}

// Words of a line: whitespace outside quotes separates them; "#" outside
// quotes ends the line.
std::vector<std::string> words(std::string const& line) {
  // Quotes may begin inside a word, so text="Play now" stays one word. A backslash inside quotes
  // shields the next character, so \" does not end the text. Carriage returns count as spaces,
  // which lets files with CRLF line ends pass.
  std::vector<std::string> out;
  std::string word;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (!quoted && c == '#') break;
    if (quoted && c == '\\' && i + 1 < line.size()) {
      word += c;
      word += line[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (quoted) fail("unterminated text");
  if (!word.empty()) out.push_back(word);
  return out;
}

long long number(std::string const& text, long long low, long long high) {
  if (text.empty()) fail("a number is missing");
  // strtoll sets errno on overflow but does not clear it, hence the reset. Base 0 accepts 0x10 as
  // 16 and also reads 010 as octal 8. A non-zero *end means that something follows the digits.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 0);
  if (errno || *end) fail("not a number: " + text);
  if (value < low || value > high) fail("out of range: " + text);
  return value;
}

uint16_t u16(std::string const& text) { return static_cast<uint16_t>(number(text, 0, 0xFFFF)); }
int16_t s16(std::string const& text) { return static_cast<int16_t>(number(text, -32768, 32767)); }
// Negative values are accepted for their bit pattern: -1 is stored as 0xFFFFFFFF.
uint32_t u32(std::string const& text) { return static_cast<uint32_t>(number(text, -0x80000000LL, 0xFFFFFFFFLL)); }

std::string quoted(std::string const& text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') fail("expected a quoted text: " + text);
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    // The bound of i + 2 keeps the closing quote from being taken as the escaped character. Apart
    // from \n, an escape stands for the character itself.
    if (text[i] == '\\' && i + 2 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];  // "\n" is a line break
      continue;
    }
    out += text[i];
  }
  // The writer stores a text's length in one byte. The count is made after decoding, so \n is one
  // byte here.
  if (out.size() > 255) fail("text longer than 255 bytes");
  return out;
}

// N comes from the array passed in, so rect and inset each demand exactly four numbers.
template <std::size_t N>
void numbers(std::string const& value, int16_t (&out)[N]) {
  std::vector<std::string> parts = split(value, ',');
  if (parts.size() != N) fail("expected " + std::to_string(N) + " numbers: " + value);
  for (std::size_t i = 0; i < N; ++i) out[i] = s16(parts[i]);
}

// Examples: own:3 gives {1, 3}, table:3 gives {2, 3}, kind:5:7 gives {5, 7} and none gives {0, 0}.
pictureRef reference(std::string const& value) {
  if (value == "none") return {};
  std::size_t colon = value.find(':');
  if (colon == std::string::npos) fail("expected own:N, table:N or none: " + value);
  std::string where = value.substr(0, colon);
  if (where == "own") return {1, u16(value.substr(colon + 1))};
  if (where == "table") return {2, u16(value.substr(colon + 1))};
  if (where == "kind") {
    std::vector<std::string> parts = split(value.substr(colon + 1), ':');
    if (parts.size() != 2) fail("expected kind:K:N: " + value);
    return {u16(parts[0]), u16(parts[1])};
  }
  fail("expected own:N, table:N or none: " + value);
}

uint16_t theme(std::string const& value) {
  static const std::map<std::string, uint16_t> kNamed = {
      {"standard", 0xFFFF}, {"image", 0xFFFE}, {"default", 0xFFFD}, {"none", 0x8000}};
  auto named = kNamed.find(value);
  return named != kNamed.end() ? named->second : u16(value);
}

// A standard font is held as fontKind 0 with its number in stdFont, so std:21 sets stdFont to 21;
// a reference sets fontKind and fontIndex instead.
void setFont(record& r, std::string const& value) {
  if (value == "none") {
    r.fontKind = 0;
    r.stdFont = 0xFFFF;
  } else if (value.rfind("std:", 0) == 0) {
    r.fontKind = 0;
    r.stdFont = u16(value.substr(4));
  } else {
    pictureRef ref = reference(value);
    r.fontKind = ref.kind;
    r.fontIndex = ref.index;
  }
}

// Applies one word of a dialog, control or menu item line. The split is at the first '=', so
// text="a=b" keeps its second one. hidden and disabled are tested ahead of the check for '='
// because they stand alone.
void setKey(record& r, std::string const& word, int version) {
  std::size_t equals = word.find('=');
  std::string key = word.substr(0, equals);
  std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
  if (key == "hidden") r.visible = false;
  else if (key == "disabled") r.enabled = false;
  else if (equals == std::string::npos) fail("expected KEY=VALUE: " + word);
  else if (key == "id") r.id = u16(value);
  else if (key == "kind") r.kind = u16(value);
  else if (key == "priority") r.priority = s16(value);
  else if (key == "rect") numbers(value, r.rect);
  else if (key == "text") r.text = quoted(value);
  else if (key == "attrib") r.attrib = u32(value);
  else if (key == "colour" || key == "color") r.colour = u32(value);
  else if (key == "theme") r.theme = theme(value);
  else if (key == "font") setFont(r, value);
  else if (key == "picture") r.picture = reference(value);
  else if (key == "inset") {
    if (version < 4) fail("insets need version 4 or later");
    numbers(value, r.inset);
  } else if (key == "pictures") {
    // A repeated key replaces the earlier list instead of adding to it; values and tabs do the
    // same. Three is the limit for every version here, and writer::control applies the tighter one
    // for old buttons.
    r.pictures.clear();
    for (std::string const& part : split(value, ',')) r.pictures.push_back(reference(part));
    if (r.pictures.size() > 3) fail("at most three pictures");
  } else if (key == "values") {
    r.values.clear();
    for (std::string const& part : split(value, ','))
      r.values.push_back(static_cast<int32_t>(number(part, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max())));
    if (r.values.size() != 5) fail("expected five values");
  } else if (key == "tabs") {
    r.tabs.clear();
    for (std::string const& part : split(value, ',')) {
      std::size_t colon = part.find(':');
      if (colon == std::string::npos) fail("expected ID:\"TEXT\": " + part);
      r.tabs.emplace_back(u16(part.substr(0, colon)), quoted(part.substr(colon + 1)));
    }
  } else {
    fail("unknown key: " + key);
  }
}

// Handles the lines ahead of the dialog; parse sends it each word it does not know as a control.
// Entries are written in the order they are read, so moving a line changes its position in the
// table.
void tableLine(definition& def, std::vector<std::string> const& w) {
  // n counts the keywords too: font archive "FILE" ITEM is four words.
  auto need = [&w](std::size_t n) {
    if (w.size() != n) fail("expected " + std::to_string(n - 1) + " values after " + w[0]);
  };
  if (def.haveDialog) fail(w[0] + " must come before the dialog");
  if (w[0] == "version") {
    need(2);
    // Later lines are checked against the version as they are read, so changing it after a table
    // entry would leave that entry checked against the wrong one.
    if (!def.fonts.empty() || !def.pictures.empty() || !def.themes.empty()) fail("version must come first");
    def.version = int(number(w[1], kMinVersion, kMaxVersion));
  } else if (w[0] == "font" && w.size() > 1 && w[1] == "archive") {
    need(4);
    def.fonts.push_back({0, quoted(w[2]), u16(w[3]), {}});
  } else if (w[0] == "font" && w.size() > 1 && w[1] == "truetype") {
    need(6);
    if (def.version < 11) fail("TrueType font entries need version 11");
    fontEntry e;
    e.kind = 1;
    // Both signed and unsigned 16-bit values are accepted; -12 is stored as 0xFFF4.
    for (int i = 0; i < 4; ++i) e.trueType[i] = static_cast<uint16_t>(number(w[2 + i], -32768, 0xFFFF));
    def.fonts.push_back(e);
  } else if (w[0] == "font" && w.size() > 1 && w[1] == "kind") {
    need(3);
    if (def.version < 11) fail("font entry kinds need version 11");
    fontEntry e;
    // Kinds 0 and 1 have their own line forms above. Any other kind is written as its kind byte
    // alone.
    e.kind = static_cast<uint8_t>(number(w[2], 2, 255));
    def.fonts.push_back(e);
  } else if (w[0] == "picture") {
    need(3);
    def.pictures.push_back({quoted(w[1]), u16(w[2])});
  } else if (w[0] == "theme" && w.size() > 1 && w[1] == "plugin") {
    need(4);
    def.themes.push_back({true, quoted(w[2]), quoted(w[3])});
  } else if (w[0] == "theme" && w.size() > 1 && w[1] == "archive") {
    need(3);
    def.themes.push_back({false, quoted(w[2]), ""});
  } else {
    fail("unknown line: " + w[0]);
  }
}

// Inside a menu: "item id=N text=\"...\"" or "separator".
void menuLine(definition& def, std::vector<std::string> const& w) {
  if (w[0] == "separator" && w.size() == 1) {
    def.items.emplace_back(0, "");
    return;
  }
  if (w[0] != "item") fail("a menu holds items and separators: " + w[0]);
  // Goes through setKey to share its checks, but only the id and the text are kept.
  record item;
  for (std::size_t i = 1; i < w.size(); ++i) setKey(item, w[i], def.version);
  // In the output an empty text is what marks a separator, so an item without one could not be
  // told apart.
  if (item.text.empty()) fail("an item needs a text (a separator has none)");
  def.items.emplace_back(item.id, item.text);
}

// Sorts each line by its first word, and the order of the tests matters: a closing brace, then the
// dialog or menu line, then everything inside a menu, then controls, and last the table lines.
definition parse(std::string const& text) {
  definition def;
  // The pointers lead into children vectors, which move their records when they grow. This holds
  // because a control is added only to the innermost open record: a parent's vector cannot grow
  // while one of its children is still open.
  std::vector<record*> open;  // the dialog, then each control whose children follow
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  try {
    while (std::getline(in, line)) {
      ++lineNumber;
      std::vector<std::string> w = words(line);
      if (w.empty()) continue;
      if (w[0] == "}") {
        // The dialog stays at the bottom of the list and has no brace of its own, so with only one
        // record open there is nothing to close.
        if (w.size() != 1 || open.size() < 2) fail("unexpected }");
        open.pop_back();
        continue;
      }
      if (w[0] == "dialog" || w[0] == "menu") {
        if (def.haveDialog) fail("a second dialog or menu");
        def.haveDialog = true;
        def.isMenu = w[0] == "menu";
        // Set before the keys are read so that kind=18 can replace it; the check after the loop
        // refuses other kinds.
        if (def.isMenu) def.dialog.kind = kMenuKind;
        for (std::size_t i = 1; i < w.size(); ++i) setKey(def.dialog, w[i], def.version);
        if (def.isMenu && def.dialog.kind != kMenuKind && def.dialog.kind != kMenuKind2)
          fail("a menu is of kind 9 or 18");
        open.push_back(&def.dialog);
        continue;
      }
      if (def.isMenu) {
        menuLine(def, w);
        continue;
      }
      auto kind = kKinds.find(w[0]);
      if (kind == kKinds.end() && w[0] != "control") {
        tableLine(def, w);
        continue;
      }
      if (!def.haveDialog) fail("controls must follow the dialog");
      bool opens = w.back() == "{";
      if (opens) w.pop_back();
      record r;
      // A plain "control" starts with kind 0 and must bring a kind= key, which the check below
      // enforces.
      r.kind = kind != kKinds.end() ? kind->second : 0;
      for (std::size_t i = 1; i < w.size(); ++i) setKey(r, w[i], def.version);
      if (r.kind == 0) fail("a control needs a kind");
      open.back()->children.push_back(std::move(r));
      if (opens) open.push_back(&open.back()->children.back());
    }
    if (!def.haveDialog) fail("no dialog or menu");
    // Only the dialog or menu may remain open at the end. This error carries the number of the
    // last line read, not that of the opening brace.
    if (open.size() != 1) fail("a { is not closed");
  } catch (lineError const& e) {
    throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + e.what());
  }
  return def;
}

// ------------------------------------------------------------ writing

class writer {
 public:
  // Collects the output in memory, low byte first: u16(0x0102) appends 02 and then 01. The version
  // decides which optional fields are written.
  explicit writer(int version) : version_(version) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  // The length is cut to one byte, so s must not exceed 255 bytes; quoted() sees to that for texts
  // from a definition.
  void text(std::string const& s) {
    u8(static_cast<uint8_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void font(fontEntry const& f) {
    // Older versions have no kind byte. That loses nothing, since tableLine admits kinds other
    // than 0 only in version 11.
    if (version_ >= 11) u8(f.kind);
    if (f.kind == 1) {
      for (uint16_t v : f.trueType) u16(v);
    } else if (f.kind == 0) {
      text(f.file);
      u16(f.item);
      u16(0);
    }
  }
  void theme(themeEntry const& t) {
    u16(0);
    u8(t.plugIn ? 1 : 0);
    text(t.name);
    text(t.argument);
  }
  void picture(pictureRef const& p) {
    u16(p.kind);
    u16(p.index);
    u16(0);
  }

  // The fields a dialog, a menu and every control have in common. Order and widths are the format
  // itself, so a field added or moved here shifts everything after it.
  void shared(record const& r) {
    u16(r.id);
    u16(0);
    u16(static_cast<uint16_t>(r.priority));
    for (int16_t v : r.rect) u16(static_cast<uint16_t>(v));
    u16(r.theme);
    u16(0);
    u16(r.fontKind);
    u16(r.fontIndex);
    u16(r.stdFont);
    u16(r.picture.kind);
    u16(r.picture.index);
    u16(0);
    // setKey refuses insets below version 4, so no inset given in a definition is dropped here.
    if (version_ >= 4)
      for (int16_t v : r.inset) u16(static_cast<uint16_t>(v));
    u32(r.attrib);
    u32(r.colour);
    u8(r.visible);
    u8(r.enabled);
    // text() cannot be used, because from version 2 on another byte stands between the length and
    // the characters.
    u8(static_cast<uint8_t>(r.text.size()));
    if (version_ >= 2) u8(0);
    out_.insert(out_.end(), r.text.begin(), r.text.end());
  }

  // Writes the kind, the fields special to it, the shared fields and then the children, which come
  // back here through children(). A control without children still writes a count of 0.
  void control(record const& r) {
    u16(r.kind);
    switch (r.kind) {
      case 1: case 2: case 4: {
        // The number of pictures is fixed by the version, not by a count in the output, so missing
        // ones are filled with empty references: a version 5 button with one picture writes two
        // empty ones after it.
        std::size_t count = version_ >= 5 ? 3 : 2;
        if (r.pictures.size() > count)
          throw std::runtime_error("buttons take a third picture only in version 5 and later");
        for (std::size_t i = 0; i < count; ++i) picture(i < r.pictures.size() ? r.pictures[i] : pictureRef{});
        break;
      }
      case 7: case 12: case 13: case 14:
        // Always three pictures and five values, with zeros for those not given. setKey accepts a
        // values list only with five numbers, so the filling concerns a list left out altogether.
        for (std::size_t i = 0; i < 3; ++i) picture(i < r.pictures.size() ? r.pictures[i] : pictureRef{});
        for (std::size_t i = 0; i < 5; ++i) u32(static_cast<uint32_t>(i < r.values.size() ? r.values[i] : 0));
        break;
      case 19:
        u16(static_cast<uint16_t>(r.tabs.size()));
        for (auto const& [id, label] : r.tabs) {
          u16(id);
          u16(0);
          text(label);
        }
        break;
      default:
        break;
    }
    shared(r);
    children(r);
  }

  void children(record const& r) {
    u16(static_cast<uint16_t>(r.children.size()));
    for (record const& child : r.children) control(child);
  }

  // Moves the bytes out, so this is the last call on a writer.
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  int version_;
  std::vector<uint8_t> out_;
};

// A menu: its kind and version, the optional font and theme records of
// its header, its own record, then its items.
std::vector<uint8_t> compileMenu(definition const& def) {
  // These limits are checked here because the table lines come before the menu line, when parse
  // cannot know yet that a menu follows.
  if (!def.pictures.empty()) throw std::runtime_error("a menu has no picture table");
  if (def.fonts.size() > 1 || def.themes.size() > 1) throw std::runtime_error("a menu has one font and one theme at most");
  writer out(def.version);
  out.u16(def.dialog.kind);
  out.u16(static_cast<uint16_t>(def.version));
  out.u16(static_cast<uint16_t>(def.fonts.size()));
  for (fontEntry const& f : def.fonts) out.font(f);
  out.u16(static_cast<uint16_t>(def.themes.size()));
  for (themeEntry const& t : def.themes) out.theme(t);
  out.shared(def.dialog);
  out.u16(0);
  out.u16(static_cast<uint16_t>(def.items.size()));
  // A separator comes out as id 0 with a length byte of 0.
  for (auto const& [id, label] : def.items) {
    out.u16(0);
    out.u16(id);
    out.text(label);
  }
  return out.take();
}

}  // namespace

std::vector<uint8_t> compile(std::string const& text) {
  definition def = parse(text);
  if (def.isMenu) return compileMenu(def);
  writer out(def.version);
  // A dialog begins with 0 where a menu has its kind. For the same reason the dialog goes through
  // shared and children below rather than control, which would write a kind.
  out.u16(0);
  out.u16(static_cast<uint16_t>(def.version));
  out.u16(static_cast<uint16_t>(def.fonts.size()));
  for (fontEntry const& f : def.fonts) out.font(f);
  out.u16(static_cast<uint16_t>(def.pictures.size()));
  for (pictureEntry const& p : def.pictures) {
    out.text(p.file);
    out.u16(p.item);
    out.u16(0);
  }
  out.u16(static_cast<uint16_t>(def.themes.size()));
  for (themeEntry const& t : def.themes) out.theme(t);
  out.shared(def.dialog);
  out.children(def.dialog);
  return out.take();
}

namespace {

std::string readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(std::string const& path, std::vector<uint8_t> const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// The text is read and compiled before writeFile opens the output, so a faulty definition leaves
// an existing output file as it was.
void compileFile(std::string const& inputPath, std::string const& outputPath) {
  writeFile(outputPath, compile(readFile(inputPath)));
}

std::vector<uint8_t> packArchive(std::vector<archiveItem> const& items) {
  constexpr std::size_t kTocStart = 10, kTocEntry = 12;
  // Only the plain number calls are used in this function, so the version given to these writers
  // has no effect on the bytes.
  writer out(kMaxVersion);
  out.u8('S');
  out.u8('u');
  out.u8('I');
  out.u8('t');
  out.u32(0x00010001);
  out.u16(static_cast<uint16_t>(items.size()));
  std::vector<uint8_t> archive = out.take();
  // Leaves room for the table after the 10-byte header. With two items the first one starts at 10
  // + 12 * 2 = 34.
  archive.resize(kTocStart + kTocEntry * items.size());
  writer toc(kMaxVersion);
  for (archiveItem const& item : items) {
    // Taken before the item is appended, so it is the item's offset from the start of the archive.
    toc.u32(static_cast<uint32_t>(archive.size()));
    toc.u16(item.type);
    toc.u16(0);  // no alpha entry
    toc.u32(0);  // no picture size
    // Stored uncompressed: unpacked and stored lengths, method 0, then the
    // item's length word and its body.
    auto payload = static_cast<uint32_t>(item.body.size() + 4);
    writer stored(kMaxVersion);
    // Both lengths include the item's length word: a body of 100 bytes gives 104 here, and with
    // its 16 bytes of head the item takes 116.
    stored.u32(payload);
    stored.u32(payload);
    stored.u32(0);
    stored.u32(static_cast<uint32_t>(item.body.size()));
    std::vector<uint8_t> head = stored.take();
    archive.insert(archive.end(), head.begin(), head.end());
    archive.insert(archive.end(), item.body.begin(), item.body.end());
  }
  std::vector<uint8_t> entries = toc.take();
  std::copy(entries.begin(), entries.end(), archive.begin() + kTocStart);
  return archive;
}

// Each entry is TYPE=FILE, and the order given becomes the order in the archive. The output is
// written only after all entries have been read and compiled.
void packFiles(std::string const& outputPath, std::vector<std::string> const& entries) {
  static const std::map<std::string, uint16_t> kTypes = {
      {"data", kDataItem}, {"identifiers", kIdentifiersItem}, {"dialog", kDialogItem}, {"menu", kMenuItem}};
  std::vector<archiveItem> items;
  for (std::string const& entry : entries) {
    std::size_t equals = entry.find('=');
    auto type = kTypes.find(entry.substr(0, equals));
    // Must come before the path is cut out: without '=' the lookup above used the whole entry, and
    // equals + 1 would wrap round to 0.
    if (equals == std::string::npos || type == kTypes.end())
      throw std::runtime_error("expected data=, identifiers=, dialog= or menu=FILE: " + entry);
    std::string path = entry.substr(equals + 1);
    std::string content = readFile(path);
    try {
      bool compiled = type->second == kDialogItem || type->second == kMenuItem;
      items.push_back({type->second, compiled ? compile(content) : std::vector<uint8_t>(content.begin(), content.end())});
    } catch (std::exception const& e) {
      throw std::runtime_error(path + ": " + e.what());
    }
  }
  writeFile(outputPath, packArchive(items));
}

}  // namespace dialogc
