// Attributes of the node kinds, the style declarations, colours, link
// targets and list bullets.

#include "qHTMLNodes.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

namespace qSh {

namespace {

// Unlike std::isdigit, this depends on no locale and accepts negative char values.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string const& text) {
  // Empty text is no number, so a target ending in a separator is not read as item 0.
  if (text.empty()) return false;
  for (char c : text)
    if (!isDigit(c)) return false;
  return true;
}

bool endsWithPercent(char const* value) {
  size_t n = std::strlen(value);
  return n > 0 && value[n - 1] == '%';
}

std::string trim(std::string const& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// An archive named by markup must be a plain name found on the search
// path: no folders, no way up.
HTMLSource archiveItem(std::string const& file, std::string const& item) {
  HTMLSource source;
  // A refused name returns the source as constructed, with neither name nor item filled in.
  if (file.empty() || file == "." || file == ".." || file.find_first_of("/\\") != std::string::npos) return source;
  source.name = file;
  source.item = HTMLNumber(item.c_str());
  return source;
}

}  // namespace

// Null equals nothing, not even another null, so callers may pass missing values.
bool HTMLEquals(char const* a, char const* b) { return a && b && ::strcasecmp(a, b) == 0; }

// Reads leading digits only: "50%" gives 50, while "abc" and "-5" give 0. The result is never
// negative.
int HTMLNumber(char const* value) {
  if (!value) return 0;
  long long n = 0;
  for (char const* p = value; isDigit(*p); ++p) {
    n = n * 10 + (*p - '0');
    // Checked after each digit, so the sum never comes near the limit of long long; larger numbers
    // become INT_MAX.
    if (n > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(n);
}

// On failure the colour is left as it was, so callers can pass a stored colour directly and mark
// it as given only on success.
bool ParseColor(char const* text, qColorSpec& color) {
  if (!text) return false;
  if (text[0] == '#') {
    if (std::strlen(text) != 7) return false;
    // strtoul would also accept a sign or "0x" and stop quietly at a bad character, so all six
    // digits are checked first.
    for (int i = 1; i < 7; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // The top byte is set in addition to the parsed digits: "#102030" becomes 0xFF102030.
    color = qColorSpec(0xFF000000u | static_cast<uint32_t>(std::strtoul(text + 1, nullptr, 16)));
    return true;
  }
  static const struct {
    char const* name;
    uint32_t value;
  } kNames[] = {
      {"aqua", 0x00FFFF},   {"black", 0x000000}, {"blue", 0x0000FF},   {"fuchsia", 0xFF00FF},
      {"gray", 0x808080},   {"grey", 0x808080},  {"green", 0x008000},  {"lime", 0x00FF00},
      {"maroon", 0x800000}, {"navy", 0x000080},  {"olive", 0x808000},  {"purple", 0x800080},
      {"red", 0xFF0000},    {"silver", 0xC0C0C0}, {"teal", 0x008080}, {"white", 0xFFFFFF},
      {"yellow", 0xFFFF00},
  };
  for (auto const& named : kNames)
    if (HTMLEquals(text, named.name)) {
      color = qColorSpec(0xFF000000u | named.value);
      return true;
    }
  return false;
}

namespace {

// Link targets and picture sources split alike; only links read "N#name".
HTMLSource splitSource(char const* value, bool numberAndAnchor) {
  // "12" gives item 12. "3#top" gives a link item 3 with the name "#top", while a picture keeps
  // the whole text as its name. "#top" gives a link item 0 with that name, and "pages/7" gives
  // item 7 of the archive "pages". Other text becomes a name without an item.
  HTMLSource source;
  if (!value) return source;
  std::string text = value;
  if (allDigits(text)) {
    source.item = HTMLNumber(value);
    return source;
  }
  size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) ++digits;
  if (numberAndAnchor && digits > 0 && digits < text.size() && text[digits] == '#') {
    source.item = HTMLNumber(value);
    source.name = text.substr(digits);
    return source;
  }
  size_t separator = text.find_last_of("/\\");
  // Split at the last separator. In "a/b/7" the archive part is "a/b", which archiveItem refuses;
  // the result then stays unset and does not fall back to a plain name.
  if (separator != std::string::npos && allDigits(text.substr(separator + 1)))
    return archiveItem(text.substr(0, separator), text.substr(separator + 1));
  source.name = text;
  if (numberAndAnchor && text[0] == '#') source.item = 0;
  return source;
}

}  // namespace

HTMLSource ParseLinkTarget(char const* value) { return splitSource(value, true); }

HTMLSource ParseImageSource(char const* value) { return splitSource(value, false); }

// ---- style nodes ----

void QHTMLTextStyleNode::SetAttribute(char const* name, char const* value) {
  if (!value) return QHTMLNode::SetAttribute(name, value);
  if (HTMLEquals(name, "style")) {
    SetDeclarations(value);
  } else if (HTMLEquals(name, "color")) {
    // A colour that cannot be read leaves an earlier one in force.
    if (ParseColor(value, given_.textColor)) given_.color = true;
  } else if (HTMLEquals(name, "background-color") || HTMLEquals(name, "back")) {
    if (ParseColor(value, given_.backgroundColor)) given_.background = true;
  } else if (HTMLEquals(name, "size")) {
    SetSize(value);
  } else if (HTMLEquals(name, "face")) {
    given_.face = true;
    // Any face counts as given, so one other than "monotype" switches the fixed-width font off
    // inside a fixed-width stretch.
    given_.monospace = HTMLEquals(value, "monotype");
  } else if (HTMLEquals(name, "align")) {
    SetDeclaration("text-align", value);
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

// "4" is absolute, "+2" and "-1" are steps from the current size. A size of 0 or without digits is
// ignored and keeps the earlier setting.
void QHTMLTextStyleNode::SetSize(char const* value) {
  bool relative = value[0] == '+' || value[0] == '-';
  int number = HTMLNumber(relative ? value + 1 : value);
  if (number == 0) return;
  given_.size = true;
  given_.sizeRelative = relative;
  given_.size3 = value[0] == '-' ? -number : number;
}

void QHTMLTextStyleNode::SetDeclarations(char const* text) {
  // Declarations of 256 characters or more are not real styles; they are
  // skipped whole rather than cut.
  constexpr size_t kMaxDeclaration = 255;
  std::string all = text;
  size_t start = 0;
  // The comparison includes the end, so the text after the last semicolon is handled as well.
  // After that piece start is one past the end and the loop stops. Empty pieces have no colon and
  // drop out.
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string declaration = all.substr(start, end - start);
    // Advanced before the checks below, so that "continue" always goes on to the next declaration.
    start = end + 1;
    if (declaration.size() > kMaxDeclaration) continue;
    // Split at the first colon only; later ones stay in the value.
    size_t colon = declaration.find(':');
    if (colon == std::string::npos) continue;
    SetDeclaration(trim(declaration.substr(0, colon)), trim(declaration.substr(colon + 1)));
  }
}

void QHTMLTextStyleNode::SetDeclaration(std::string const& property, std::string const& value) {
  char const* p = property.c_str();
  char const* v = value.c_str();
  if (HTMLEquals(p, "color")) {
    if (ParseColor(v, given_.textColor)) given_.color = true;
  } else if (HTMLEquals(p, "background-color") || HTMLEquals(p, "back")) {
    if (ParseColor(v, given_.backgroundColor)) given_.background = true;
  } else if (HTMLEquals(p, "font-size")) {
    static char const* const kSizes[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"};
    for (int i = 0; i < 7; ++i)
      if (HTMLEquals(v, kSizes[i])) {
        given_.size = true;
        given_.sizeRelative = false;
        // Stored from 1 like the size attribute: "medium" is entry 3 and becomes 4, which
        // ApplyStyle turns into font index 3.
        given_.size3 = i + 1;
      }
    if (HTMLEquals(v, "larger") || HTMLEquals(v, "smaller")) {
      given_.size = true;
      given_.sizeRelative = true;
      given_.size3 = HTMLEquals(v, "larger") ? 1 : -1;
    }
  } else if (HTMLEquals(p, "font-style")) {
    if (HTMLEquals(v, "italic") || HTMLEquals(v, "oblique")) given_.italic = given_.italicOn = true;
    // "normal" counts as given, so it turns italics off inside italic text instead of leaving them
    // as they are.
    if (HTMLEquals(v, "normal")) given_.italic = true, given_.italicOn = false;
  } else if (HTMLEquals(p, "font-weight")) {
    if (isDigit(v[0])) {
      given_.bold = true;
      // Numeric weights become a plain yes or no: 700 is bold, 400 is not.
      given_.boldOn = HTMLNumber(v) > 400;
    } else if (HTMLEquals(v, "bold") || HTMLEquals(v, "bolder")) {
      given_.bold = given_.boldOn = true;
    } else if (HTMLEquals(v, "lighter") || HTMLEquals(v, "normal")) {
      given_.bold = true;
      given_.boldOn = false;
    }
  } else if (HTMLEquals(p, "text-align")) {
    // Unknown values align left. "justify" withdraws the mark, so the node leaves the surrounding
    // alignment alone even if an earlier declaration had set one.
    given_.align = true;
    if (HTMLEquals(v, "right"))
      hAlign_ = alignRight;
    else if (HTMLEquals(v, "center"))
      hAlign_ = alignCenter;
    else if (HTMLEquals(v, "justify"))
      given_.align = false;
    else
      hAlign_ = alignLeft;
  } else if (HTMLEquals(p, "text-decoration") || HTMLEquals(p, "font-decoration")) {
    // Separate declarations of underline and line-through add up; "none" clears both but still
    // counts as given, so it also switches off decoration from outside.
    if (HTMLEquals(v, "underline")) given_.decoration = given_.underlineOn = true;
    if (HTMLEquals(v, "line-through")) given_.decoration = given_.strikeOn = true;
    if (HTMLEquals(v, "none")) given_.decoration = true, given_.underlineOn = given_.strikeOn = false;
  }
}

// ---- anchors, rules, images ----

void QHTMLANode::SetAttribute(char const* name, char const* value) {
  if (HTMLEquals(name, "href") && value) {
    link_ = ParseLinkTarget(value);
    hasHref_ = true;
    // The look of a link goes into the same style node that a "style" attribute uses. Where both
    // set a property, the attribute that comes later wins.
    ForwardStyle("LinkStyle", "color:blue;text-decoration:underline");
  } else if (HTMLEquals(name, "name") && value) {
    // The name is kept as the node's id, so FindIDPosition can find it as a jump target.
    SetId(value);
  } else if (HTMLEquals(name, "style")) {
    ForwardStyle("LinkStyle", value);
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

void QHTMLHrNode::SetAttribute(char const* name, char const* value) {
  // Tested before the null check because this attribute counts even without a value.
  if (HTMLEquals(name, "noshade")) {
    shaded_ = false;
  } else if (!value) {
    QHTMLNode::SetAttribute(name, value);
  } else if (HTMLEquals(name, "align")) {
    if (HTMLEquals(value, "left")) hAlign_ = alignLeft;
    if (HTMLEquals(value, "center")) hAlign_ = alignCenter;
    if (HTMLEquals(value, "right")) hAlign_ = alignRight;
  } else if (HTMLEquals(name, "size")) {
    // At least 2, so the top and bottom edges of the shaded form fall on different rows.
    size_ = std::max(2, HTMLNumber(value));
  } else if (HTMLEquals(name, "width")) {
    width_ = HTMLNumber(value);
    widthIsPercent_ = endsWithPercent(value);
    widthGiven_ = true;
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

void QHTMLImgNode::SetAttribute(char const* name, char const* value) {
  if (!value) return QHTMLNode::SetAttribute(name, value);
  static const struct {
    char const* keyword;
    int vertical;
  } kVertical[] = {{"top", vTop},         {"texttop", vTextTop},   {"middle", vMiddle},
                   {"absmiddle", vAbsMiddle}, {"center", vCenter}, {"bottom", vBottom},
                   {"baseline", vBaseline}, {"absbottom", vAbsBottom}};
  // Read once for all the numeric attributes. Zero and text without leading digits are ignored
  // there, so the earlier value stays, and a dimension still comes from the picture.
  int number = HTMLNumber(value);
  if (HTMLEquals(name, "align")) {
    // The side and the vertical position are stored apart, so a later "middle" does not cancel an
    // earlier "left".
    if (HTMLEquals(value, "left")) hAlign_ = alignLeft;
    if (HTMLEquals(value, "right")) hAlign_ = alignRight;
    for (auto const& v : kVertical)
      if (HTMLEquals(value, v.keyword)) vAlign_ = v.vertical;
  } else if (HTMLEquals(name, "border")) {
    if (number > 0) border_ = number;
  } else if (HTMLEquals(name, "hspace")) {
    if (number > 0) hspace_ = number;
  } else if (HTMLEquals(name, "vspace")) {
    if (number > 0) vspace_ = number;
  } else if (HTMLEquals(name, "width")) {
    if (number > 0) {
      width_ = number;
      widthIsPercent_ = endsWithPercent(value);
      widthFromPicture_ = false;
    }
  } else if (HTMLEquals(name, "height")) {
    if (number > 0) {
      height_ = number;
      heightFromPicture_ = false;
    }
  } else if (HTMLEquals(name, "src")) {
    source_ = ParseImageSource(value);
  } else if (!HTMLEquals(name, "style")) {
    QHTMLNode::SetAttribute(name, value);
  }
}

// ---- lists ----

int HTMLBulletTypeOf(char const* value) {
  if (!value) return -1;
  // Case separates the upper and lower kinds, so these are compared exactly. "I" must come before
  // the test for "i", which ignores case and would match it too.
  if (std::strcmp(value, "A") == 0) return bulletUpperAlpha;
  if (std::strcmp(value, "a") == 0) return bulletLowerAlpha;
  if (std::strcmp(value, "I") == 0) return bulletUpperRoman;
  if (HTMLEquals(value, "i")) return bulletLowerRoman;
  if (HTMLEquals(value, "1")) return bulletDecimal;
  if (HTMLEquals(value, "disc")) return bulletDisc;
  if (HTMLEquals(value, "circle")) return bulletCircle;
  if (HTMLEquals(value, "square")) return bulletSquare;
  if (HTMLEquals(value, "none")) return bulletNone;
  return -1;
}

namespace {

std::string letters(int number, bool upper) {
  // Base 26 without a zero digit: 1 A .. 26 Z, 27 AA.
  std::string text;
  // Taking 1 off before each division makes up for the missing zero. For 28, 27 % 26 is 1, giving
  // B, and 27 / 26 leaves 1, giving A: "AB". For 52 the steps give Z and then A: "AZ".
  for (long long n = number; n > 0; n = (n - 1) / 26)
    text.insert(text.begin(), static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26));
  return text;
}

std::string roman(int number, bool upper) {
  // Three groups of one, five and ten for units, tens and hundreds; the loop starts with the last
  // group. 1994 gives one M, then 9, 9 and 4 as CM, XC and IV: "MCMXCIV".
  char const* table = upper ? "IVXXLCCDM" : "ivxxlccdm";
  // Thousands as repeated M; no page numbers a list that far, so the count
  // is bounded to keep a hostile "value" from making a huge bullet.
  std::string text(static_cast<size_t>(std::min(number / 1000, 100)), table[8]);
  int n = number % 1000;
  int digits[3] = {n / 100, n / 10 % 10, n % 10};
  for (int place = 0; place < 3; ++place) {
    char one = table[(2 - place) * 3], five = table[(2 - place) * 3 + 1], ten = table[(2 - place) * 3 + 2];
    if (place == 0) ten = table[8];
    int d = digits[place];
    if (d == 9) {
      text += one;
      text += ten;
    } else if (d >= 5) {
      text += five;
      text.append(static_cast<size_t>(d - 5), one);
    } else if (d == 4) {
      text += one;
      text += five;
    } else {
      text.append(static_cast<size_t>(d), one);
    }
  }
  return text;
}

}  // namespace

// Letters and Roman numerals cannot show numbers below 1 and give an empty text, for which a list
// item makes no bullet node. Decimal shows 0 as "0.".
std::string HTMLBulletText(int type, int number) {
  switch (type) {
    case bulletUpperAlpha:
    case bulletLowerAlpha:
      return number > 0 ? letters(number, type == bulletUpperAlpha) + "." : "";
    case bulletUpperRoman:
    case bulletLowerRoman:
      return number > 0 ? roman(number, type == bulletUpperRoman) + "." : "";
    case bulletDecimal:
      return std::to_string(number) + ".";
    case bulletDisc:
    case bulletCircle:
    case bulletSquare:
      return "*";
    default:
      return "";
  }
}

void QHTMLListNode::SetAttribute(char const* name, char const* value) {
  if (HTMLEquals(name, "type") && value) {
    // The maximum keeps the stored type from falling below bulletNone when an unknown word is
    // answered with -1.
    type_ = std::max(static_cast<int>(bulletNone), HTMLBulletTypeOf(value));
  } else if (HTMLEquals(name, "start") && value) {
    // HTMLNumber would read a negative start as 0, so it is turned into 1 here; a plain "0" stays
    // 0.
    start_ = value[0] == '-' ? 1 : HTMLNumber(value);
  } else if (HTMLEquals(name, "style")) {
    ForwardStyle("ParaStyle", value);
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

void QHTMLListItemNode::SetAttribute(char const* name, char const* value) {
  if (HTMLEquals(name, "type") && value) {
    int type = HTMLBulletTypeOf(value);
    // An unknown type counts as not given, and the item then follows its list.
    typeGiven_ = type != -1;
    if (typeGiven_) type_ = type;
  } else if (HTMLEquals(name, "value") && value) {
    // A value of 0 has no effect, since TakeNumber restarts only at positive numbers.
    value_ = HTMLNumber(value);
  } else if (HTMLEquals(name, "style")) {
    ForwardStyle("ParaStyle", value);
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

void QHTMLPNode::SetAttribute(char const* name, char const* value) {
  // Compared with exact case, unlike the other attributes, and valid without a value.
  if (std::strcmp(name, "AddSpace") == 0) {
    addSpace_ = true;
  } else if (HTMLEquals(name, "align") && value) {
    hAlign_ = HTMLEquals(value, "right") ? alignRight : HTMLEquals(value, "center") ? alignCenter : alignLeft;
    alignGiven_ = true;
  } else if (HTMLEquals(name, "style")) {
    // An insertion point that already exists receives the declarations, so that no further style
    // node is opened beside it.
    if (InsertionPoint())
      InsertionPoint()->SetAttribute("style", value);
    else
      ForwardStyle("ParaStyle", value);
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

}  // namespace qSh
