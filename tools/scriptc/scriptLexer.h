#pragma once
// The tokens of the machine script language: names, numbers (decimal, hex
// and 'c' characters), "strings" with C escapes, and punctuation. Comments
// run from "//" to the end of the line or between "/*" and "*/".

#include <cstdint>
#include <string>
#include <string_view>

namespace scriptc {

// Where a token starts, for messages that name file:line:column.
struct SourcePlace {
  std::string const* file = nullptr;
  int line = 1;
  int column = 1;
};

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // the name, the punctuation or the string's bytes
  int32_t number = 0;  // numbers and characters, wrapped to 32 bits
  SourcePlace place;
};

// A fault in the source, with its place.
struct CompileError {
  SourcePlace place;
  std::string message;
  std::string text() const;
};

class Lexer {
 public:
  Lexer(std::string_view source, std::string const* file) : source_(source), place_{file, 1, 1} {}
  // The next token; throws CompileError on text that is no token.
  Token next();

 private:
  char peek(size_t ahead = 0) const { return position_ + ahead < source_.size() ? source_[position_ + ahead] : '\0'; }
  void advance();
  void skipSpaceAndComments();
  Token number(Token token);
  Token quoted(Token token, char quote);
  char escape();

  std::string_view source_;
  size_t position_ = 0;
  SourcePlace place_;
};

}  // namespace scriptc
