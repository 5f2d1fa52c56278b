#pragma once
// What one chat line may hold. A chat record's text could carry up to the
// codec's 65,534 bytes, and markup nested thousands deep costs every
// listening lobby seconds to lay out; these caps keep a line to what a
// player types. The lobby's message line takes 128 characters, which in
// UTF-8 are at most 512 bytes, so no line typed in a lobby is over the
// length cap; nesting more than a few bold, italic, font or link tags shows
// nothing a player could want.

#include <cstddef>
#include <string_view>

namespace chatCaps {

inline constexpr std::size_t kLineBytes = 512;
inline constexpr int kMarkupDepth = 8;

// The tags a chat pane accepts as markup, and the ones of them that have
// no attributes: their text after '<', and whether they open or close.
enum class tagKind { b, i, font, a };
struct simpleTag {
  std::string_view text;
  tagKind kind;
  bool opens;
};
inline constexpr simpleTag kSimpleTags[] = {{"b>", tagKind::b, true},         {"i>", tagKind::i, true},
                                            {"/b>", tagKind::b, false},       {"/i>", tagKind::i, false},
                                            {"/font>", tagKind::font, false}, {"/a>", tagKind::a, false}};

// The longest start of the text of at most maxBytes bytes that does not
// end inside a UTF-8 character; the text itself when it fits.
std::string_view cutAtCharacter(std::string_view text, std::size_t maxBytes);

// How deep the markup a chat pane accepts (b, i, font and link tags)
// nests at its deepest, counted as the panes count it: a closing tag only
// while its kind is open (it closes the tags opened inside it too), a font
// or link tag only when its '>' comes before the next '<', and no link
// inside another.
int markupDepth(std::string_view text);

// Whether the line is within both caps.
inline bool fits(std::string_view text) { return text.size() <= kLineBytes && markupDepth(text) <= kMarkupDepth; }

}  // namespace chatCaps
