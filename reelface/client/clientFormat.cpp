/*
 * Formats text in the manner of printf, but with typed values checked against the format, and
 * writes money amounts. safeFormat walks the format, parseSpec reads each conversion into a Spec,
 * digitsOf makes the digits and padded fills up to the width. A conversion that cannot be served
 * is copied as text and uses up no value, so a format asking for more values than it was given
 * does not read past them.
 */
#include "clientFormat.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace reelfaceNS {

namespace {

struct Spec {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
  char conversion = 0;
};

constexpr int kMaxField = 64;

// Reads the flags, width, precision and conversion after a '%'; the
// position after them, or npos when the conversion is not one the formatter takes.
std::size_t parseSpec(std::string_view format, std::size_t at, Spec& spec) {
  for (; at < format.size(); ++at) {
    char c = format[at];
    if (c == '-') spec.left = true;
    else if (c == '0') spec.zero = true;
    else if (c == '+') spec.plus = true;
    else if (c == ' ') spec.space = true;
    else break;
  }
  // Reading at most three digits keeps the sum from overflowing; values above kMaxField are
  // refused below. Precision starts at -1 for none, while a dot without digits makes it 0.
  auto number = [&](int& out) {
    std::size_t start = at;
    out = 0;
    while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at])) && at - start < 3)
      out = out * 10 + (format[at++] - '0');
    return at > start;
  };
  number(spec.width);
  if (at < format.size() && format[at] == '.') {
    ++at;
    number(spec.precision);
  }
  // Length modifiers change nothing: every number is taken 64 bits wide.
  while (at < format.size() && (format[at] == 'l' || format[at] == 'h')) ++at;
  if (at >= format.size() || spec.width > kMaxField || spec.precision > kMaxField) return std::string_view::npos;
  spec.conversion = format[at];
  if (std::string_view("diuxXcs").find(spec.conversion) == std::string_view::npos) return std::string_view::npos;
  return at + 1;
}

std::string digitsOf(Spec const& spec, int64_t value) {
  std::string body;
  bool negative = false;
  uint64_t magnitude;
  switch (spec.conversion) {
    // The unsigned and hexadecimal forms keep the low 32 bits: -1 prints as 4294967295 or
    // ffffffff.
    case 'u': magnitude = uint32_t(value); break;
    case 'x':
    case 'X': magnitude = uint32_t(value); break;
    default:
      negative = value < 0;
      // Negating as unsigned also works for the smallest int64_t, whose positive value does not
      // fit the signed type.
      magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  }
  unsigned base = (spec.conversion == 'x' || spec.conversion == 'X') ? 16 : 10;
  char const* digitSet = spec.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits are gathered lowest first and reversed at the end; the body runs once even for 0, which
  // gives "0".
  do {
    body.push_back(digitSet[magnitude % base]);
    magnitude /= base;
  } while (magnitude);
  while (int(body.size()) < spec.precision) body.push_back('0');
  std::string sign = negative ? "-" : (spec.conversion == 'd' || spec.conversion == 'i')
                                          ? (spec.plus ? "+" : spec.space ? " " : "")
                                          : "";
  // The sign counts towards the width: -42 under "%05d" gathers "2400" and comes out as "-0042". A
  // given precision turns zero filling off, as in printf.
  if (spec.zero && !spec.left && spec.precision < 0)
    while (int(body.size() + sign.size()) < spec.width) body.push_back('0');
  std::reverse(body.begin(), body.end());
  return sign + body;
}

std::string padded(Spec const& spec, std::string text) {
  if (int(text.size()) >= spec.width) return text;
  std::string fill(spec.width - text.size(), ' ');
  return spec.left ? text + fill : fill + text;
}

}  // namespace

std::string safeFormat(std::string_view format, std::initializer_list<FormatValue> values, std::size_t limit) {
  std::string out;
  auto next = values.begin();
  std::size_t at = 0;
  while (at < format.size() && out.size() < limit) {
    char c = format[at];
    if (c != '%') {
      out.push_back(c);
      ++at;
      continue;
    }
    if (at + 1 < format.size() && format[at + 1] == '%') {
      out.push_back('%');
      at += 2;
      continue;
    }
    Spec spec;
    std::size_t end = parseSpec(format, at + 1, spec);
    bool wantsText = spec.conversion == 's';
    // The end of the values is tested before next is read. Only the '%' is copied here and the
    // rest follows as plain text: "%d of %s" with the one value 7 gives "7 of %s".
    if (end == std::string_view::npos || next == values.end() || next->isNumber() == wantsText) {
      // Not a conversion the formatter takes, or no fitting value: the text stays as it is.
      out.push_back(c);
      ++at;
      continue;
    }
    if (wantsText) {
      std::string text = next->text();
      if (spec.precision >= 0 && int(text.size()) > spec.precision) text.resize(spec.precision);
      out += padded(spec, text);
    } else if (spec.conversion == 'c') {
      out += padded(spec, std::string(1, char(next->number())));
    } else {
      out += padded(spec, digitsOf(spec, next->number()));
    }
    ++next;
    at = end;
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string formatMoney(uint32_t high, uint32_t low) {
  constexpr uint64_t kUnit = 1'000'000'000;
  // high counts units of 1,000,000,000 cents: high 1 and low 234 make 1000000234 cents, shown as
  // $10,000,002.34. The largest high and low together still fit 64 bits.
  uint64_t cents = uint64_t(high) * kUnit + low;
  std::string dollars = std::to_string(cents / 100);
  for (int at = int(dollars.size()) - 3; at > 0; at -= 3) dollars.insert(std::size_t(at), 1, ',');
  unsigned rest = unsigned(cents % 100);
  return "$" + dollars + "." + char('0' + rest / 10) + char('0' + rest % 10);
}

}  // namespace reelfaceNS
