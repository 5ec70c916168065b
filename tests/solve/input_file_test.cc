// Every file vrp-solve reads is read whole only when it is a regular file
// of at most the size given; a quoted token stays short whatever its length.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <istream>
#include <string>

#include "solve/Input_File.hh"

namespace {

// Exercises the input helpers on real files and in memory: the whole-file reader with its size
// limit and refusals, the shortening of long tokens for messages, and the stream buffer over a
// string. The reader's cases share one scratch directory and run through one loop, which checks
// the result, the text left behind and the reason given.
TEST(InputFile, ReadsRegularFilesWithinTheirSizeAndRefusesTheRest) {
    char tmpl[] = "/tmp/vrp-input-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/plan.sol") << "Route #1: 1\n";
    // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so a
    // reader that did not refuse it would hang the test.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::size_t most;
        bool ok;
        std::string why;
    } cases[] = {
        {dir + "/plan.sol", 12, true, ""},
        {dir + "/plan.sol", 11, false, "12 bytes, more than the 11 it can take"},
        {dir + "/missing", 100, false, "no such file"},
        {dir, 100, false, "it is a directory"},
        {dir + "/fifo", 100, false, "not a regular file: a FIFO"},
        {"/dev/zero", 100, false, "not a regular file: a device"},
    };
    // The plan is 12 bytes with its newline: a limit of 12 takes it, a limit of 11 does not.
    for (const auto& c : cases) {
        // The text starts out non-empty to show that a refused read clears it instead of leaving
        // old content.
        std::string text = "old", why;
        EXPECT_EQ(Varlo::read_input_file(c.path, c.most, text, why), c.ok) << c.path;
        EXPECT_EQ(text, c.ok ? "Route #1: 1\n" : "") << c.path;
        if (!c.ok) {
            EXPECT_EQ(why, c.why) << c.path;
        }
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(InputFile, LongTokensAreShortenedWithTheirLength) {
    EXPECT_EQ(Varlo::quoted("0x10"), "'0x10'");
    EXPECT_EQ(Varlo::shown("0x10"), "0x10");
    const std::string forty(40, 'a');
    EXPECT_EQ(Varlo::quoted(forty), "'" + forty + "'");
    // Forty characters are still shown whole; the forty-first brings the dots and the full length.
    EXPECT_EQ(Varlo::quoted(forty + "b"), "'" + forty + "...' (41 bytes)");
    EXPECT_EQ(Varlo::shown(std::string(100000000, '7')),
              std::string(40, '7') + "... (100000000 bytes)");
}

TEST(InputFile, StringViewSeeksLikeAFileStream) {
    const std::string text = "NAME : x\nTYPE : CVRP\n";
    Varlo::String_View_Buffer view(text);
    std::istream in(&view);
    std::string word;
    const std::streampos start = in.tellg();
    in >> word;
    EXPECT_EQ(word, "NAME");
    // The extraction stopped after NAME, so only a working seek lets getline return the line from
    // its beginning.
    in.seekg(start);
    std::getline(in, word);
    EXPECT_EQ(word, "NAME : x");
    in.seekg(0, std::ios_base::end);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), text.size());
}

} // namespace
