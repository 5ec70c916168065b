// Messages, paths, random numbers and the stopwatch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "Quorra/Quorra.hh"
#include "Quorra/fatal.hh"

namespace {

// A message number and the text expected for it.
struct MessageCase {
    int number;
    const char* text;
};

TEST(ShowMessageDeathTest, PrintsTheTextAndEndsWithStatus255) {
    const MessageCase cases[] = {
        {0, "Unkown Error !!"},
        {-3, "Unkown Error !!"},
        {15, "Unkown Error !!"},
        {14, "Error: Index out of Range !!"},
        {7, "Error: No avalible memory for \"malloc\" operation !!"},
        {2, "Error: It's imposible find Configuration file !!"},
    };
    for (const MessageCase& c : cases) {
        EXPECT_STREQ(message_text(c.number), c.text);
        // The pattern is empty because a death test matches standard error, while the message goes
        // to standard output; the text is checked through message_text() instead.
        EXPECT_EXIT(show_message(c.number), ::testing::ExitedWithCode(255), "");
    }
}

TEST(ShowMessage, OutputIsEmptyLineMessageEmptyLineAndABlank) {
    // Run in a child so the parent survives; compare what it wrote.
    testing::internal::CaptureStdout();
    // The child inherits the captured standard output, so what it writes can be read by the
    // parent.
    pid_t child = fork();
    if (child == 0) {
        show_message(9);
    }
    int status = 0;
    // Waiting comes before reading the capture: the child's text is sure to be complete once it
    // has ended.
    waitpid(child, &status, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(out, "\nError: It is imposible find the Maxcut file (Maxcut.txt) !!\n\n \n");
}

struct PathCase {
    const char* source;
    const char* directory;
};

TEST(GetPath, KeepsEverythingUpToTheLastSlash) {
    // The slash itself is kept. A name without a slash gives an empty directory, and a path ending
    // in a slash is kept whole.
    const PathCase cases[] = {
        {"/a/b/prog", "/a/b/"}, {"./prog", "./"}, {"/prog", "/"}, {"prog", ""}, {"a/", "a/"},
    };
    for (const PathCase& c : cases) {
        char target[32];
        ASSERT_TRUE(get_path(c.source, target, sizeof target));
        EXPECT_STREQ(target, c.directory) << c.source;
    }
}

TEST(GetPath, RefusesADirectoryThatDoesNotFit) {
    // "/abcdefgh/" needs 10 characters and a terminating zero, too many for 8 bytes; "/abcde/"
    // needs 7 and the zero, an exact fit. A refusal also empties the target, so no old text
    // remains.
    char target[8] = "garbage";
    EXPECT_FALSE(get_path("/abcdefgh/prog", target, sizeof target));
    EXPECT_STREQ(target, "");
    EXPECT_TRUE(get_path("/abcde/prog", target, sizeof target));
    EXPECT_STREQ(target, "/abcde/");
}

TEST(FatalConditionDeathTest, PrintsOneLineAndExitsWithStatus1) {
    // The pattern is anchored at both ends, so nothing else may appear on standard error.
    EXPECT_EXIT(fatal_condition("Varlo.pro", "op()", "x>0"), ::testing::ExitedWithCode(1),
                "^vrp: Varlo\\.pro: op\\(\\): check \"x>0\" failed\n$");
}

TEST(FatalConditionDeathTest, InstalledHandlerTakesOverAndNullRestoresTheDefault) {
    struct Rejected {
        std::string condition;
    };
    // Throwing is how this handler gets control back to the test, since fatal_condition()
    // otherwise ends the process. The handler being replaced is kept and put back at the end, so
    // other tests are unaffected.
    const FatalHandler previous = set_fatal_handler(
        [](const char*, const char*, const char* condition) { throw Rejected{condition}; });
    try {
        fatal_condition("Varlo.pro", "op()", "x>0");
        ADD_FAILURE() << "the handler did not take over";
    } catch (const Rejected& r) {
        EXPECT_EQ(r.condition, "x>0");
    }
    // A handler that returns still ends the process the default way.
    set_fatal_handler([](const char*, const char*, const char*) {});
    EXPECT_EXIT(fatal_condition("s", "o", "c"), ::testing::ExitedWithCode(1), "check \"c\" failed");
    set_fatal_handler(nullptr);
    EXPECT_EXIT(fatal_condition("s", "o", "c"), ::testing::ExitedWithCode(1), "check \"c\" failed");
    set_fatal_handler(previous);
}

TEST(Random, IntegersStayInsideTheirBounds) {
    random_seed(12345);
    for (int i = 0; i < 10000; i++) {
        // Both bounds of rand_int() are inclusive, so equal bounds leave one possible result.
        // rand01() may give 0 but not 1.
        EXPECT_EQ(rand_int(0, 0), 0);
        EXPECT_EQ(rand_int(1, 1), 1);
        int r = rand_int(0, 6);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 6);
        double d = rand01();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
}

TEST(Random, TheSameSeedGivesTheSameSequences) {
    random_seed(99);
    double a1 = rand01();
    int b1 = rand_int(0, 1000);
    // Reseeding restarts both kinds of draw, provided they are made in the same order as before.
    random_seed(99);
    EXPECT_EQ(rand01(), a1);
    EXPECT_EQ(rand_int(0, 1000), b1);
}

TEST(Random, BatchDrawsAreTheLibrarysDrawsAndHandTheStateBack) {
    random_seed(2024);
    // Seventy draws cover one full 64-bit batch and a partial one of 6.
    double expected[70];
    for (double& e : expected)
        e = rand01();
    const double after = rand01();

    random_seed(2024);
    {
        Rand01Batch batch;
        // The probability 0.5 is scaled to a 48-bit threshold, 2 to the power 47. Bit k of a batch
        // is 1 when draw k falls below it, the same outcome as comparing that rand01() value with
        // 0.5.
        const std::uint64_t limit = static_cast<std::uint64_t>(0.5 * 0x1p48);
        std::uint64_t bits = batch.below(64, limit);
        for (int k = 0; k < 64; k++)
            EXPECT_EQ((bits >> k) & 1u, expected[k] < 0.5 ? 1u : 0u) << k;
        bits = batch.below(6, limit);
        for (int k = 0; k < 6; k++)
            EXPECT_EQ((bits >> k) & 1u, expected[64 + k] < 0.5 ? 1u : 0u) << k;
    }
    // The batch hands the generator state back when its scope ends, so the next ordinary draw is
    // the 71st of the sequence, as it was without a batch.
    EXPECT_EQ(rand01(), after);
}

TEST(Infinity, IsPositiveInfinity) {
    EXPECT_TRUE(std::isinf(infinity()));
    EXPECT_GT(infinity(), 0);
    // This equality holds only while maximize is positive: zero would give NaN and a negative
    // value would flip the sign.
    EXPECT_EQ(-1 * infinity() * maximize, -infinity());
}

TEST(UsedTime, FirstReadingIsInsideItsSecondAndReadingsGrow) {
    float first = _used_time();
    EXPECT_LT(first, 1000000.0f);
    float second = _used_time();
    EXPECT_GE(second, first);
    // With an argument the function gives the time elapsed since that reading. A starting point
    // still ahead of the clock gives 0, not a negative time.
    EXPECT_EQ(_used_time(second + 1.0e7f), 0.0f);
    EXPECT_GE(_used_time(first), 0.0f);
}

} // namespace
