#pragma once
// A signed money amount in cents. Inside it is one 64-bit count of cents, so
// no carry or borrow between parts can be lost; outside it keeps the stored
// and shown form of two 32-bit parts: high units of 1,000,000,000 cents and a
// low part of the same sign below that unit. Every operation that would leave
// the range of that two-part form throws qShellError instead of wrapping.

#include <cstdint>
#include <string>

namespace qSh {

class bigAmt {
 public:
  static constexpr int64_t partUnit = 1'000'000'000;
  static constexpr int64_t maxCents = int64_t{INT32_MAX} * partUnit + (partUnit - 1);
  static constexpr int64_t minCents = int64_t{INT32_MIN} * partUnit - (partUnit - 1);

  bigAmt() = default;
  bigAmt(int32_t low, int32_t high) { assign(low, high); }
  // From a stored pair {low, high}.
  explicit bigAmt(int32_t const* pair) { assign(pair); }
  static bigAmt fromCents(int64_t cents);

  bigAmt& operator=(int64_t cents);
  bigAmt& operator=(int32_t const* pair);
  void assign(int32_t low, int32_t high);
  void assign(int32_t const* pair);
  // Writes the normalised pair {low, high}.
  void getValues(int32_t* pair) const;
  int32_t getLow() const { return static_cast<int32_t>(cents_ % partUnit); }
  int32_t getHigh() const { return static_cast<int32_t>(cents_ / partUnit); }
  int64_t getCents() const { return cents_; }
  // The amount as one 32-bit count of cents, limited to that range.
  int32_t truncateValue() const;

  bigAmt& operator+=(int64_t cents);
  bigAmt& operator-=(int64_t cents);
  bigAmt& operator+=(bigAmt const& other) { return *this += other.cents_; }
  bigAmt& operator-=(bigAmt const& other) { return *this -= other.cents_; }
  bigAmt operator+(int64_t cents) const { return bigAmt(*this) += cents; }
  bigAmt operator-(int64_t cents) const { return bigAmt(*this) -= cents; }
  bigAmt operator+(bigAmt const& other) const { return bigAmt(*this) += other; }
  bigAmt operator-(bigAmt const& other) const { return bigAmt(*this) -= other; }
  bigAmt operator-() const;

  // The two-part form orders like the amounts, so comparing cents is the
  // same as comparing high parts first and low parts second.
  friend bool operator==(bigAmt const& a, bigAmt const& b) = default;
  friend auto operator<=>(bigAmt const& a, bigAmt const& b) = default;
  friend bool operator==(bigAmt const& a, int64_t cents) { return a.cents_ == cents; }
  friend auto operator<=>(bigAmt const& a, int64_t cents) { return a.cents_ <=> cents; }

  // "$1,234.56"; negatives in parentheses: "($0.05)". Without cents they
  // are dropped, not rounded.
  std::string format(bool withCents) const;
  std::string formatDollars() const { return format(false); }
  // With centsOnlyWhenPresent, whole dollars are shown without cents.
  std::string formatValue(bool centsOnlyWhenPresent) const;
  // Amounts from $10,000,000 up are shortened: "$12.345 M", "$1.000 B".
  std::string formatMillions() const;

  // Reads the notation that format writes ("-", "+" or parentheses, "$",
  // thousands separators, two decimals); false leaves out unchanged.
  static bool parseString(char const* text, bigAmt& out);

 private:
  static int64_t checked(int64_t cents);

  int64_t cents_ = 0;
};

}  // namespace qSh
