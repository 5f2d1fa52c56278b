/*
 * Holds a money amount as one signed 64-bit count of cents and converts it to and from a low and
 * high pair of 32-bit parts and display text. New values pass through checked, which throws
 * outside minCents to maxCents, and the arithmetic and formatting rely on that range. formatValue
 * and formatMillions build on the text from format; parseString reads that plain form back, but
 * not the scaled one with a letter.
 */
#include "bigAmt.h"

#include <array>
#include <cstdio>

#include "qError.h"

namespace qSh {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(char const*& p) {
  while (isBlank(*p)) ++p;
}

// Decimal digits with "," between groups of three, counted from the right.
std::string groupedDigits(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 the remaining counts 6 and 3 put commas before the second and fifth digits,
    // giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

uint64_t magnitude(int64_t cents) {
  // Subtracting in unsigned arithmetic also handles INT64_MIN, whose signed negation would
  // overflow.
  return cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
}

// The largest number of whole dollars the two-part form can hold.
constexpr uint64_t kMaxDollars = static_cast<uint64_t>(bigAmt::maxCents) / 100;

// Appends one digit to a dollar count; false when it would leave the range.
bool addDigit(uint64_t& dollars, char digit) {
  // The count was within kMaxDollars before this step, so ten times it cannot wrap and testing
  // afterwards is enough.
  dollars = dollars * 10 + static_cast<uint64_t>(digit - '0');
  return dollars <= kMaxDollars;
}

}  // namespace

int64_t bigAmt::checked(int64_t cents) {
  if (cents > maxCents || cents < minCents)
    throw qShellError("Money amount out of range!", 0, "source/bigAmt", __LINE__, false);
  return cents;
}

bigAmt bigAmt::fromCents(int64_t cents) {
  bigAmt amount;
  amount.cents_ = checked(cents);
  return amount;
}

bigAmt& bigAmt::operator=(int64_t cents) {
  cents_ = checked(cents);
  return *this;
}

bigAmt& bigAmt::operator=(int32_t const* pair) {
  assign(pair);
  return *this;
}

void bigAmt::assign(int32_t low, int32_t high) {
  // Both parts fit in 32 bits, so this sum cannot overflow 64 bits.
  cents_ = checked(int64_t{high} * partUnit + low);
}

// The low part comes first, the same order getValues writes.
void bigAmt::assign(int32_t const* pair) { assign(pair[0], pair[1]); }

void bigAmt::getValues(int32_t* pair) const {
  pair[0] = getLow();
  pair[1] = getHigh();
}

int32_t bigAmt::truncateValue() const {
  // Amounts beyond 32 bits are clamped to the nearest limit instead of wrapping; the result is
  // still in cents.
  if (cents_ > INT32_MAX) return INT32_MAX;
  if (cents_ < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(cents_);
}

// Operands lie within the two-part range (about 2^61), so the sum or
// difference of two of them cannot overflow 64 bits before it is checked.
bigAmt& bigAmt::operator+=(int64_t cents) {
  // A throw from either check comes before the assignment, so the old amount survives.
  cents_ = checked(cents_ + checked(cents));
  return *this;
}

bigAmt& bigAmt::operator-=(int64_t cents) {
  cents_ = checked(cents_ - checked(cents));
  return *this;
}

bigAmt bigAmt::operator-() const { return fromCents(-cents_); }

std::string bigAmt::format(bool withCents) const {
  uint64_t total = magnitude(cents_);
  std::string text = "$" + groupedDigits(total / 100);
  if (withCents) {
    char cents[4];
    std::snprintf(cents, sizeof cents, ".%02u", static_cast<unsigned>(total % 100));
    text += cents;
  }
  // Negative amounts are shown in parentheses: -123456 cents becomes ($1,234.56).
  return cents_ < 0 ? "(" + text + ")" : text;
}

std::string bigAmt::formatValue(bool centsOnlyWhenPresent) const {
  bool wholeDollars = cents_ % 100 == 0;
  return format(!(centsOnlyWhenPresent && wholeDollars));
}

std::string bigAmt::formatMillions() const {
  std::string text = formatValue(true);
  if (getHigh() == 0) return text;

  // One letter per count of digit groups after the leading one.
  static constexpr std::array<char const*, 4> kScale = {" M", " B", " T", " Q"};
  // With a nonzero high part, $12,345,678.90 has two commas: the first becomes a point, the text
  // from the second on is dropped, and index 0 gives $12.345 M. Fewer than two commas would break
  // both the cut and the index.
  std::size_t groups = 0;
  for (char c : text) groups += c == ',';

  std::size_t firstComma = text.find(',');
  text[firstComma] = '.';
  std::size_t cut = text.find(',', firstComma);
  // Stopping before the last character of a negative amount keeps its closing parenthesis.
  std::size_t end = cents_ < 0 ? text.size() - 1 : text.size();
  text.erase(cut, end - cut);
  std::size_t letterAt = cents_ < 0 ? text.size() - 1 : text.size();
  text.insert(letterAt, kScale.at(groups - 2));
  return text;
}

// On failure out is left untouched. Blank text, or a sign or dollar sign alone, gives zero.
bool bigAmt::parseString(char const* text, bigAmt& out) {
  if (!text) return false;
  char const* p = text;
  skipBlanks(p);

  bool negative = false;
  bool parenthesised = false;
  if (*p == '-' || *p == '(') {
    negative = true;
    parenthesised = *p == '(';
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  skipBlanks(p);
  if (*p == '$') ++p;
  skipBlanks(p);

  uint64_t dollars = 0;
  uint64_t cents = 0;
  if (isDigit(*p)) {
    int groupLength = 0;
    while (groupLength < 3 && isDigit(*p)) {
      if (!addDigit(dollars, *p++)) return false;
      ++groupLength;
    }
    if (*p == ',') {
      // Each later group needs three digits, so 1,23 stops at the comma and fails the final end
      // test. The tests run left to right and stop at the terminator.
      while (p[0] == ',' && isDigit(p[1]) && isDigit(p[2]) && isDigit(p[3])) {
        for (int i = 1; i <= 3; ++i)
          if (!addDigit(dollars, p[i])) return false;
        p += 4;
      }
    } else {
      while (isDigit(*p))
        if (!addDigit(dollars, *p++)) return false;
    }
    // Cents need exactly two digits; 1.5 leaves its point unread and is rejected.
    if (p[0] == '.' && isDigit(p[1]) && isDigit(p[2])) {
      cents = static_cast<uint64_t>((p[1] - '0') * 10 + (p[2] - '0'));
      p += 3;
    }
  } else if (*p != '\0') {
    return false;
  }

  skipBlanks(p);
  if (parenthesised && *p == ')') ++p;
  skipBlanks(p);
  if (*p != '\0') return false;

  uint64_t total = dollars * 100 + cents;
  // The dollar limit is rounded down, so added cents can still pass maxCents.
  if (total > static_cast<uint64_t>(maxCents)) return false;
  int64_t amount = static_cast<int64_t>(total);
  out = fromCents(negative ? -amount : amount);
  return true;
}

}  // namespace qSh
