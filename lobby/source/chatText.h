// What a chat line becomes in a chat pane. Chat text comes from other
// players, so it is hostile: only bold, italic, coloured text and web links
// pass as markup, each tag closed before the line ends; everything else is
// shown as the characters that were typed. Emoticons become pictures
// ("smiley0" to "smiley15") outside any tag or character entity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lobbyClientNS {

// One line of a chat pane as the pane keeps it: the sender, the sanitised
// text and the colour (24-bit RGB, 0 for none).
struct chatLine {
  std::string sender, text;
  uint32_t colour;
};

// The typed text as safe markup: "<b>", "<i>", "<font color=...>" and
// "<a href=...>" pass (their attributes reduced to a colour value and a web
// address of a safe form), and every one left open is closed at the end;
// "<html>" and "<body>" tags vanish; any other "<" or ">" becomes an
// entity, except ">" in the emoticon ">:o" (">:O" is written ">:o").
// Whatever a server sends, a line is cut to the chat line caps
// (chatLineCaps.h): past its first 512 bytes (at a character boundary)
// nothing is shown, and a tag that would nest deeper than 8 shows as text.
std::string sanitiseChatText(std::string_view text);

// One emoticon of the chat panes: its text and the picture it shows.
struct emoticon {
  std::string_view text;
  int picture;
};
inline constexpr int kEmoticonPictures = 16;
// The table the panes search, in order (the lower index wins a tie).
inline constexpr emoticon kEmoticons[32] = {
    {":-)", 0},  {"=-O", 1},  {":-$", 2},  {":-\\", 3}, {":-(", 4},  {":-*", 5},  {":-!", 6},  {":'(", 7},
    {";-)", 8},  {">:o", 9},  {":-[", 10}, {":-X", 11}, {":-P", 12}, {"8-)", 13}, {"O:-)", 14}, {":-D", 15},
    {":)", 0},   {"=-o", 1},  {":-$", 2},  {":-/", 3},  {":(", 4},   {":-*", 5},  {":-!", 6},  {":'(", 7},
    {";)", 8},   {">:o", 9},  {":-[", 10}, {":-x", 11}, {":-p", 12}, {"8-)", 13}, {"O:-)", 14}, {":-d", 15}};

// Sanitised markup with every emoticon outside tags and entities replaced
// by its picture tag.
std::string withEmoticonPictures(std::string_view markup);

// Text shown as text inside markup: '<', '>' and '&' as entities.
std::string escapeHtml(std::string_view text);

// A chat line as the pane shows it: the sender in the colour (blue when the
// line has none) followed by ": ", then the message in the colour, then a
// line break. colour is 24-bit RGB, 0 for none; text is already sanitised.
// The bytes 0x80 to 0x9F, no character of the framework's Latin-1 text,
// show as '?', and no more than 32 characters stand without a blank between
// them, counted as the pane draws them: a picture, an entity the pane knows
// and every other byte one each (an "&" the pane does not take for an entity
// is drawn as written, name and all).
std::string chatLineMarkup(std::string_view sender, std::string_view text, uint32_t colour);

}  // namespace lobbyClientNS
