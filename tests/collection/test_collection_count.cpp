/*
 * Feeds a table of count lines to convertCountChecked and convertCount, one test per row. A row
 * whose number fits must give the same value from both functions; for the others, the test asks
 * just that the checked form reports the misfit.
 */
#include "collection/CountConversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using havenlist::convertCount;
using havenlist::convertCountChecked;

namespace {

struct CountCase {
    std::string line;
    std::int32_t value;
    // When this is false the row's value is not compared and convertCount is not called.
    bool fits = true;
};

class CountConversion : public testing::TestWithParam<CountCase> {};

TEST_P(CountConversion, GivesTheValueOfTheLine)
{
    const CountCase& c = GetParam();
    const auto result = convertCountChecked(c.line);
    EXPECT_EQ(result.fits, c.fits) << '"' << c.line << '"';
    if (c.fits) {
        EXPECT_EQ(result.value, c.value) << '"' << c.line << '"';
        EXPECT_EQ(convertCount(c.line), c.value);
    }
}

// A '$' switches to base 16: "$1F" is 1 * 16 + 15 = 31, and "$1G" stops at the G with 1. The
// digits are range-checked before a sign counts, so "-2147483648" fits when read to its end, but
// with an x behind it 2147483648 stays positive and is one above INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Lines, CountConversion,
    testing::Values(CountCase{"12", 12}, CountCase{" 12", 12}, CountCase{"+12", 12},
                    CountCase{"12abc", 12}, CountCase{"12 ", 12}, CountCase{" 007", 7},
                    CountCase{"-3", -3},
                    CountCase{"-3x", 3}, // stopped early: the sign is not applied
                    CountCase{"abc", 0}, CountCase{"", 0}, CountCase{"   ", 0}, CountCase{"-", 0},
                    CountCase{"+", 0}, CountCase{"\t12", 0}, // only byte 32 is a blank
                    CountCase{"- 5", 0}, CountCase{"$1F", 31}, CountCase{"$1f", 31},
                    CountCase{"  $ff", 255}, CountCase{"$1G", 1}, CountCase{"$", 0},
                    CountCase{"-$1F", 0}, // a '$' after a sign is no digit
                    CountCase{"1$", 1},
                    CountCase{"12\n", 12}, // a lone LF belongs to the line and stops the digits
                    CountCase{"2147483647", INT_MAX}, CountCase{"-2147483648", INT_MIN},
                    CountCase{"0000000000000000000042", 42}, CountCase{"$7FFFFFFF", INT_MAX},
                    CountCase{"2147483648", 0, false}, CountCase{"-2147483649", 0, false},
                    CountCase{"-2147483648x", 0, false}, // the unsigned digits do not fit
                    CountCase{"99999999999999999999999999", 0, false},
                    CountCase{"$80000000", 0, false},
                    CountCase{"$FFFFFFFFFFFFFFFFFFFF", 0, false}));

} // namespace
