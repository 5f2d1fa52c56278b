/*
 * Cuts source text into tokens, one for each call of next(), which skips blanks and comments,
 * notes where the token starts and lets its first character choose the way to read it. Everything
 * is consumed through advance(), so the read position and the line and column in error messages
 * stay in step. peek() gives a zero character past the end, so loops that a zero would not stop
 * test the position too.
 */
#include "scriptLexer.h"

#include <cctype>

namespace scriptc {

// The place only points at the file's name, so that string must still exist here; a null pointer
// gives "<input>:3:7: reason".
std::string CompileError::text() const {
  return (place.file ? *place.file : std::string("<input>")) + ":" + std::to_string(place.line) + ":" +
         std::to_string(place.column) + ": " + message;
}

// The newline has to be tested before the position moves on. Columns count bytes, so a tab is one
// and a two-byte UTF-8 letter two.
void Lexer::advance() {
  if (peek() == '\n') {
    ++place_.line;
    place_.column = 1;
  } else {
    ++place_.column;
  }
  ++position_;
}

void Lexer::skipSpaceAndComments() {
  for (;;) {
    if (std::isspace(static_cast<unsigned char>(peek()))) {
      advance();
    } else if (peek() == '/' && peek(1) == '/') {
      while (position_ < source_.size() && peek() != '\n') advance();
    } else if (peek() == '/' && peek(1) == '*') {
      SourcePlace start = place_;
      advance(), advance();
      while (!(peek() == '*' && peek(1) == '/')) {
        if (position_ >= source_.size()) throw CompileError{start, "the comment is not closed"};
        advance();
      }
      advance(), advance();
    } else {
      return;
    }
  }
}

Token Lexer::next() {
  skipSpaceAndComments();
  Token token;
  token.place = place_;
  // The position decides, not the zero from peek(), so a zero byte inside the source is refused
  // below as an unexpected character.
  if (position_ >= source_.size()) return token;
  char c = peek();
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    token.kind = TokenKind::Name;
    while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_') token.text += peek(), advance();
    return token;
  }
  if (std::isdigit(static_cast<unsigned char>(c))) return number(token);
  if (c == '"' || c == '\'') return quoted(token, c);
  static constexpr std::string_view kTwoCharacter[] = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>",
                                                       "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
  token.kind = TokenKind::Punct;
  // Pairs are tried before single characters, or "<=" would split in two. "<<=" is not in the
  // table and gives "<<", then "=".
  for (std::string_view pair : kTwoCharacter) {
    if (peek() == pair[0] && peek(1) == pair[1]) {
      token.text = pair;
      advance(), advance();
      return token;
    }
  }
  if (std::string_view("+-*/%&|^~!<>=()[]{},;:").find(c) == std::string_view::npos)
    throw CompileError{place_, "unexpected character '" + std::string(1, c) + "'"};
  token.text = std::string(1, c);
  advance();
  return token;
}

Token Lexer::number(Token token) {
  token.kind = TokenKind::Number;
  uint64_t value = 0;
  int base = 10;
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
    base = 16;
    advance(), advance();
    if (!std::isxdigit(static_cast<unsigned char>(peek()))) throw CompileError{token.place, "a hex number needs digits"};
  }
  // Letters and underscores are taken too, so "12ab" is an error at the "a" and not a number
  // followed by a name. A leading zero does not mean octal: 010 is ten.
  while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_') {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (digit >= base) throw CompileError{place_, "'" + std::string(1, peek()) + "' is not a digit of the number"};
    value = value * base + digit;
    // Testing after each digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit sum cannot overflow however long the number is.
    if (value > 0xFFFFFFFFull) throw CompileError{token.place, "the number does not fit in 32 bits"};
    advance();
  }
  token.number = static_cast<int32_t>(static_cast<uint32_t>(value));
  return token;
}

char Lexer::escape() {
  advance();  // the backslash
  char c = peek();
  if (position_ >= source_.size()) throw CompileError{place_, "the text ends inside an escape"};
  advance();
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    case '\\': return '\\';
    case '\'': return '\'';
    case '"': return '"';
    case 'x': {
      int value = 0;
      // Exactly two digits belong to the escape: "\x414" is the byte 65 followed by the character
      // "4".
      for (int i = 0; i < 2; ++i) {
        char h = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
        if (!std::isxdigit(static_cast<unsigned char>(h))) throw CompileError{place_, "\\x needs two hex digits"};
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'a' + 10);
        advance();
      }
      return static_cast<char>(value);
    }
    default:
      throw CompileError{place_, "unknown escape '\\" + std::string(1, c) + "'"};
  }
}

Token Lexer::quoted(Token token, char quote) {
  advance();
  std::string bytes;
  while (peek() != quote) {
    if (position_ >= source_.size() || peek() == '\n')
      throw CompileError{token.place, quote == '"' ? "the string is not closed" : "the character is not closed"};
    if (peek() == '\\') {
      bytes += escape();
    } else {
      bytes += peek();
      advance();
    }
  }
  advance();
  if (quote == '"') {
    token.kind = TokenKind::String;
    token.text = bytes;
    return token;
  }
  // Counts bytes after the escapes are decoded: '\n' passes, while '' and a letter of two UTF-8
  // bytes are refused.
  if (bytes.size() != 1) throw CompileError{token.place, "a character literal holds one character"};
  token.kind = TokenKind::Number;
  // Going through unsigned char makes '\xFF' 255 and not -1 where char is signed.
  token.number = static_cast<unsigned char>(bytes[0]);
  return token;
}

}  // namespace scriptc
