// The client's restricted formatter and its money texts: formats from the
// server or a script are copied, never interpreted beyond numbers.

#include <gtest/gtest.h>

#include "clientFormat.h"

namespace client_format_test {

using namespace reelfaceNS;

namespace {

// One row of the table below. The length of numbers decides which call the test makes, so a row
// may hold fewer values than its format has conversions.
struct FormatCase {
  char const* name;
  char const* format;
  std::vector<int64_t> numbers;
  char const* expected;
};
// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(FormatCase const& c, std::ostream* out) { *out << c.name; }

class SafeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SafeFormat, FormatsNumbersAndCopiesTheRest) {
  auto const& c = GetParam();
  std::string text;
  // A braced list has its length fixed in the source, so the vector's size picks the call. Rows
  // carry at most two numbers; the default branch would drop a third.
  switch (c.numbers.size()) {
    case 0: text = safeFormat(c.format, {}); break;
    case 1: text = safeFormat(c.format, {c.numbers[0]}); break;
    default: text = safeFormat(c.format, {c.numbers[0], c.numbers[1]}); break;
  }
  EXPECT_EQ(text, c.expected);
}

// A conversion that is copied uses up no value: in "%p %n %f %d" the single 5 still reaches %d.
INSTANTIATE_TEST_SUITE_P(Table, SafeFormat, ::testing::Values(
    FormatCase{"decimal", "Unexpected packet received from server: %i", {-7}, "Unexpected packet received from server: -7"},
    FormatCase{"flags_and_width", "[%5d|%-4u|%04x|%+d]", {42, 7}, "[   42|7   |%04x|%+d]"},
    FormatCase{"hex_and_zero_pad", "%08X %x", {0xBEEF, 255}, "0000BEEF ff"},
    FormatCase{"unsigned_wraps_to_32_bits", "%u", {-1}, "4294967295"},
    FormatCase{"percent", "100%% of %d", {3}, "100% of 3"},
    FormatCase{"text_without_a_client_text", "%s and %s", {1, 2}, "%s and %s"},
    FormatCase{"pointer_and_write_conversions_are_copied", "%p %n %f %d", {5}, "%p %n %f 5"},
    FormatCase{"missing_values", "%d %d %d", {1}, "1 %d %d"},
    FormatCase{"huge_width_is_refused", "%99999d", {1}, "%99999d"},
    FormatCase{"trailing_percent", "50%", {}, "50%"}));

TEST(SafeFormat, TakesClientTextsForStringsOnly) {
  EXPECT_EQ(safeFormat("You won %s in %d spins", {FormatValue::clientText("$1.00"), 3}), "You won $1.00 in 3 spins");
  // A number where a text is expected stays unformatted, and the value is not used up.
  EXPECT_EQ(safeFormat("%s", {5}), "%s");
  // Precision cuts "abcdef" to three characters; width pads "xy" with four blanks on the left.
  EXPECT_EQ(safeFormat("%.3s|%6s", {FormatValue::clientText("abcdef"), FormatValue::clientText("xy")}), "abc|    xy");
}

TEST(SafeFormat, CutsAtTheLimit) {
  std::string format(2000, 'a');
  EXPECT_EQ(safeFormat(format, {}).size(), 511u);
  // The third argument replaces the default limit of 511. Width 60 puts 59 blanks before the 1, so
  // the first ten characters are all blanks.
  EXPECT_EQ(safeFormat("%60d", {1}, 10), std::string(10, ' '));
}

struct MoneyCase {
  uint32_t high, low;
  char const* text;
};

TEST(FormatMoney, WritesDollarsWithGroupsAndCents) {
  // The high word counts units of 1,000,000,000 cents: {2, 99} is 2,000,000,099 cents, or
  // $20,000,000.99.
  for (MoneyCase c : {MoneyCase{0, 0, "$0.00"}, MoneyCase{0, 5, "$0.05"}, MoneyCase{0, 123456789, "$1,234,567.89"},
                      MoneyCase{0, 1000000000, "$10,000,000.00"}, MoneyCase{2, 99, "$20,000,000.99"},
                      MoneyCase{0xFFFFFFFF, 999999999, "$42,949,672,959,999,999.99"}, MoneyCase{0, 100000, "$1,000.00"}})
    EXPECT_EQ(formatMoney(c.high, c.low), c.text) << c.high << " " << c.low;
}

}  // namespace

}  // namespace client_format_test
