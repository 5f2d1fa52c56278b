#pragma once
// Text formatting for the game client. Formats come from the client's own
// code, and also from scripts and the server (reasons, labels, money
// lines); none of them ever reaches a C format function. The restricted
// formatter understands only integer conversions and %s, and takes %s only
// from texts the client made itself (its money texts): a conversion it does
// not know, or one without a value of the right kind, is copied as it
// stands.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace reelfaceNS {

// A value for the formatter: a number, or a text the client made itself.
class FormatValue {
 public:
  FormatValue(int64_t value) : value_(value) {}
  FormatValue(int32_t value) : value_(int64_t(value)) {}
  FormatValue(uint32_t value) : value_(int64_t(value)) {}
  // Client texts only: a money text, a name the client chose.
  static FormatValue clientText(std::string text) { return FormatValue(std::move(text)); }

  bool isNumber() const { return std::holds_alternative<int64_t>(value_); }
  int64_t number() const { return std::get<int64_t>(value_); }
  std::string const& text() const { return std::get<std::string>(value_); }

 private:
  explicit FormatValue(std::string text) : value_(std::move(text)) {}
  std::variant<int64_t, std::string> value_;
};

// Formats with %d %i %u %x %X %c %s %% and the flags "-0+ ", a width and
// a precision (digits only, at most 64). The result is cut to limit bytes.
std::string safeFormat(std::string_view format, std::initializer_list<FormatValue> values,
                       std::size_t limit = 511);

// Money in cents held as two halves, as a dollar text: "$1,234,567.89".
// A low half of 1,000,000,000 cents or more is carried into the high half.
std::string formatMoney(uint32_t high, uint32_t low);

}  // namespace reelfaceNS
