/*
 * Checks how Line_Rest reads a setup line token by token as a positive integer, a real or a 0/1
 * flag, with the return value telling whether the token fits. The first test gives the same text
 * to all three reads; the second follows one object along a line, where a successful read moves
 * on.
 */
#include <gtest/gtest.h>

#include "req/Line_Rest.hh"

using namespace Varlo;

namespace {

// What each read of one token takes; the rest of the line must then be as
// the case says (at its end or not).
struct TokenCase {
    const char* rest;
    bool positive_ok;
    // Compared only when positive_ok is true; real and flag depend on their own _ok in the same
    // way.
    int positive;
    bool real_ok;
    double real;
    bool flag_ok;
    bool flag;
};

} // namespace

TEST(LineRest, EachReadTakesOnlyTheTokenItAsksFor) {
    // 2147483648 is one past the largest 32-bit int, so it fails as an integer but reads as a
    // real. "01" is the integer 1 yet no flag, and "+5" is accepted only as a real.
    const TokenCase cases[] = {
        {" 20", true, 20, true, 20.0, false, false},
        {"\t7 1", true, 7, true, 7.0, false, false},
        {" 20//comment", true, 20, true, 20.0, false, false},
        {" 0", false, 0, true, 0.0, true, false},
        {" 1", true, 1, true, 1.0, true, true},
        {" 01", true, 1, true, 1.0, false, false},
        {" 2147483647", true, 2147483647, true, 2147483647.0, false, false},
        {" 2147483648", false, 0, true, 2147483648.0, false, false},
        {" +5", false, 0, true, 5.0, false, false},
        {" 20x", false, 0, false, 0.0, false, false},
        {" 0.3", false, 0, true, 0.3, false, false},
        {" .5", false, 0, true, 0.5, false, false},
        {" abc", false, 0, false, 0.0, false, false},
        {"", false, 0, false, 0.0, false, false},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.rest);
        int i = -1;
        // A new Line_Rest for each read, because a successful one uses up the token.
        EXPECT_EQ(Line_Rest(c.rest).positive(i), c.positive_ok);
        if (c.positive_ok) {
            EXPECT_EQ(i, c.positive);
        }
        double d = -1.0;
        EXPECT_EQ(Line_Rest(c.rest).real(d), c.real_ok);
        if (c.real_ok) {
            EXPECT_DOUBLE_EQ(d, c.real);
        }
        bool f = false;
        EXPECT_EQ(Line_Rest(c.rest).flag(f), c.flag_ok);
        if (c.flag_ok) {
            EXPECT_EQ(f, c.flag);
        }
    }
}

TEST(LineRest, EndsAtTheLineEndOrAComment) {
    EXPECT_TRUE(Line_Rest("").at_end());
    EXPECT_TRUE(Line_Rest(" \t ").at_end());
    EXPECT_TRUE(Line_Rest("  // the rest is a comment 5").at_end());
    // A single slash doesn't start a comment.
    EXPECT_FALSE(Line_Rest(" / 5").at_end());
    Line_Rest rest(" 20 1 // swap");
    int neighbours = 0;
    bool flag = false;
    ASSERT_TRUE(rest.positive(neighbours));
    EXPECT_FALSE(rest.at_end());
    EXPECT_TRUE(rest.starts_number());
    ASSERT_TRUE(rest.flag(flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(rest.at_end());
    // A failed read takes nothing.
    Line_Rest bad(" x 5");
    EXPECT_FALSE(bad.positive(neighbours));
    // Had the failed read passed over the x, the 5 would make this true.
    EXPECT_FALSE(bad.starts_number());
    EXPECT_FALSE(bad.at_end());
}
