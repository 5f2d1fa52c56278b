/*
 * Checks a money amount kept as two 32-bit parts: how it is built and normalised, its arithmetic,
 * range limits, comparison, formatting and parsing. The amount in cents is high * 1,000,000,000 +
 * low, and expectParts reads the stored pair back, so a correct total split wrongly still fails.
 * The cases share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "bigAmt.h"
#include "qError.h"

namespace bigamt_test {

using namespace qSh;

namespace {

void expectParts(bigAmt const& amount, int32_t low, int32_t high) {
  int32_t pair[2];
  // The pair holds the low part first, in the same order as the arrays the amount is built and
  // assigned from.
  amount.getValues(pair);
  EXPECT_EQ(pair[0], low);
  EXPECT_EQ(pair[1], high);
}

}  // namespace

// Both parts must agree in sign, with the low one short of a whole unit: -5 beside high 1 becomes
// 999'999'995 beside 0.
TEST(BigAmt, NormalisesParts) {
  expectParts(bigAmt(1'500'000'000, 0), 500'000'000, 1);
  expectParts(bigAmt(-5, 1), 999'999'995, 0);
  expectParts(bigAmt(5, -1), -999'999'995, 0);
  expectParts(bigAmt(-1'500'000'000, 0), -500'000'000, -1);
  // INT32_MAX holds two whole units and 147'483'647 over, so the high part rises by 2 and still
  // fits.
  int32_t stored[2] = {INT32_MAX, INT32_MAX - 3};
  bigAmt fromPair(stored);
  expectParts(fromPair, 147'483'647, INT32_MAX - 1);
  bigAmt assigned;
  assigned = stored;
  EXPECT_EQ(assigned, fromPair);
}

TEST(BigAmt, ArithmeticCarriesEveryCent) {
  // One carry: the low parts' sum passes the unit once.
  expectParts(bigAmt(999'999'999, 0) + bigAmt(999'999'999, 0), 999'999'998, 1);
  // A sum of a long operand that itself spans several units.
  bigAmt a(999'999'999, 5);
  // 5'999'999'999 + 3'000'000'001 is exactly nine units. The subtraction below then crosses zero,
  // where the sign has to sit in the low part.
  a += int64_t{3'000'000'001};
  expectParts(a, 0, 9);
  a -= int64_t{9'000'000'001};
  EXPECT_EQ(a.getCents(), -1);
  expectParts(a, -1, 0);
  expectParts(-bigAmt(7, 2), -7, -2);
  expectParts(bigAmt() - bigAmt(1, 1), -1, -1);
  EXPECT_EQ((bigAmt::fromCents(250) + 50 - 300).getCents(), 0);
}

TEST(BigAmt, LeavingTheTwoPartRangeThrows) {
  bigAmt top = bigAmt::fromCents(bigAmt::maxCents);
  expectParts(top, 999'999'999, INT32_MAX);
  // A refused addition must leave the amount as it was, which the next line checks.
  EXPECT_THROW(top += 1, qShellError);
  EXPECT_EQ(top.getCents(), bigAmt::maxCents);
  EXPECT_THROW(bigAmt::fromCents(bigAmt::minCents) - 1, qShellError);
  // The negative end reaches further than the positive one, so the negated minimum does not fit.
  EXPECT_THROW(-bigAmt::fromCents(bigAmt::minCents), qShellError);
  EXPECT_THROW(bigAmt(INT32_MIN, INT32_MIN), qShellError);
  // This sum would pass the int64_t limit too, so the range test cannot rely on a wrapped result.
  EXPECT_THROW(top + INT64_MAX, qShellError);
}

TEST(BigAmt, TruncateValueIsExactOrLimited) {
  EXPECT_EQ(bigAmt::fromCents(1'999'999'999).truncateValue(), 1'999'999'999);
  EXPECT_EQ(bigAmt::fromCents(-2'147'483'648).truncateValue(), INT32_MIN);
  EXPECT_EQ(bigAmt(0, 3).truncateValue(), INT32_MAX);
  EXPECT_EQ(bigAmt(0, -3).truncateValue(), INT32_MIN);
}

TEST(BigAmt, ComparesByAmount) {
  bigAmt a = bigAmt::fromCents(-5);
  // The low parts, -5 and -3, order the other way round; the high part has to decide.
  bigAmt b = bigAmt::fromCents(-1'000'000'003);
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(b < a);
  EXPECT_TRUE(a == -5);
  EXPECT_TRUE(a != 5);
  EXPECT_TRUE(bigAmt(0, 1) > 999'999'999);
  EXPECT_TRUE(bigAmt(0, 1) >= bigAmt(1'000'000'000, 0));
  EXPECT_TRUE(bigAmt(1, 0) <= 1);
}

TEST(BigAmt, Formats) {
  struct Case {
    int64_t cents;
    char const* withCents;
    char const* dollars;
    char const* value;
    char const* millions;
  };
  // Dropped digits are cut, not rounded: $12,345,678.90 gives $12.345 M, and -5 cents gives ($0),
  // still in parentheses.
  Case const cases[] = {
      {0, "$0.00", "$0", "$0", "$0"},
      {100, "$1.00", "$1", "$1", "$1"},
      {150, "$1.50", "$1", "$1.50", "$1.50"},
      {123'456, "$1,234.56", "$1,234", "$1,234.56", "$1,234.56"},
      {-5, "($0.05)", "($0)", "($0.05)", "($0.05)"},
      {999'999'999, "$9,999,999.99", "$9,999,999", "$9,999,999.99", "$9,999,999.99"},
      {1'234'567'890, "$12,345,678.90", "$12,345,678", "$12,345,678.90", "$12.345 M"},
      {-1'234'567'890, "($12,345,678.90)", "($12,345,678)", "($12,345,678.90)", "($12.345 M)"},
      {100'000'000'000, "$1,000,000,000.00", "$1,000,000,000", "$1,000,000,000", "$1.000 B"},
      {1'234'567'890'123'456, "$12,345,678,901,234.56", "$12,345,678,901,234",
       "$12,345,678,901,234.56", "$12.345 T"},
      {bigAmt::maxCents, "$21,474,836,479,999,999.99", "$21,474,836,479,999,999",
       "$21,474,836,479,999,999.99", "$21.474 Q"},
  };
  for (Case const& c : cases) {
    bigAmt amount = bigAmt::fromCents(c.cents);
    EXPECT_EQ(amount.format(true), c.withCents) << c.cents;
    EXPECT_EQ(amount.formatDollars(), c.dollars) << c.cents;
    EXPECT_EQ(amount.formatValue(true), c.value) << c.cents;
    EXPECT_EQ(amount.formatMillions(), c.millions) << c.cents;
  }
  EXPECT_EQ(bigAmt::fromCents(100).formatValue(false), "$1.00");
}

TEST(BigAmt, ParsesTheNotation) {
  struct Case {
    char const* text;
    int64_t cents;
  };
  Case const accepted[] = {
      {"$9,999,999.99", 999'999'999},
      {"$12,345,678.90", 1'234'567'890},
      {" ( $1,234.56 ) ", -123'456},
      {"-$5", -500},
      {"+ $ 7.05", 705},
      {"1234", 123'400},
      {"(12", -1'200},
      {"", 0},
      {"$", 0},
      {"-", 0},
      {"\t$0.01\t", 1},
      {"$21,474,836,479,999,999.99", bigAmt::maxCents},
  };
  for (Case const& c : accepted) {
    // The starting 42 shows that empty text really stores zero, and that refused text below leaves
    // the result alone.
    bigAmt out = bigAmt::fromCents(42);
    EXPECT_TRUE(bigAmt::parseString(c.text, out)) << '"' << c.text << '"';
    EXPECT_EQ(out.getCents(), c.cents) << '"' << c.text << '"';
  }
  // Cents need two digits, commas need groups of three, and a sign goes before the dollar mark.
  // The first amount in the last row is one cent above maxCents.
  char const* refused[] = {"1.5",   "1,23",   "12,3456", "$-5",  "1234,567", "5)",
                           "$$5",   "1.234",  "5 x",     ".50",  "- -5",     "( )",
                           "$21,474,836,480,000,000.00", "99999999999999999999999999"};
  for (char const* text : refused) {
    bigAmt out = bigAmt::fromCents(42);
    EXPECT_FALSE(bigAmt::parseString(text, out)) << '"' << text << '"';
    EXPECT_EQ(out.getCents(), 42) << '"' << text << '"';
  }
}

}  // namespace bigamt_test
