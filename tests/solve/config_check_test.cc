// What vrp-solve takes for a configuration file: every shipped one, and none
// of the files a user may give by mistake (an instance, a README, a file with
// values the reader would pass over).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "solve/Config_Check.hh"
#include "solve/Default_Config.hh"

namespace {

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that.
std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parameter is a path relative to VRP_SOURCE_DIR.
class ShippedConfig : public testing::TestWithParam<const char*> {};

TEST_P(ShippedConfig, Fits) {
    const std::string path = std::string(VRP_SOURCE_DIR) + "/" + GetParam();
    const std::string text = read(path);
    // Empty text counts as a configuration that fits (the "Empty" row below), so without this
    // check a moved or misspelled path would pass unnoticed.
    ASSERT_FALSE(text.empty()) << path;
    std::string error;
    EXPECT_TRUE(Varlo::check_config_text(text, path, error)) << error;
}

// No name generator here: the paths hold slashes and dots, which a gtest name may not, so the
// tests go by their index. The list is kept by hand, and a new configuration file is checked only
// once its path is added.
INSTANTIATE_TEST_SUITE_P(Files, ShippedConfig,
                         testing::Values("run/Varlo.cfg", "run/strong.cfg", "run/hgs.cfg",
                                         "run/large.cfg", "run/regions.cfg", "run/islands.cfg",
                                         "rep/Varlo/vrp1/solve/default.cfg",
                                         "tests/tools/data/bench.cfg",
                                         "tests/tools/data/bench-no-generations.cfg",
                                         "fuzz/corpus/setup_reader/tiny.cfg",
                                         "fuzz/corpus/setup_reader/crlf-no-final-break.cfg",
                                         "fuzz/corpus/setup_reader/diversity-and-penalties.cfg"));

TEST(BuiltInConfig, EveryOneFits) {
    int count = 0;
    // The call fills in count, so it has to come before the loop.
    const Varlo::Builtin_Config* configs = Varlo::builtin_configs(count);
    for (int i = 0; i < count; i++) {
        std::string error;
        EXPECT_TRUE(Varlo::check_config_text(configs[i].text, configs[i].name, error)) << error;
    }
}

// The text is a C string and ends at its first zero byte, so a row cannot test what follows one.
// When line is 0, why is not looked at.
struct Case {
    const char* name;
    const char* text;
    int line; // the first line that does not fit; 0: the text fits
    const char* why;
};

// gtest calls this to show a failing parameter; without it the struct would be printed as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char kVrplib[] = "NAME : X-n101-k25\nTYPE : CVRP\nDIMENSION : 3\nEDGE_WEIGHT_TYPE : "
                       "EUC_2D\nCAPACITY : 10\nNODE_COORD_SECTION\n1 0 0\n2 1 1\n3 2 2\n";

const Case cases[] = {
    {"Empty", "", 0, ""},
    {"SixValuesWithoutKeyword", "1\n2\n3\n4\n1\n0\n", 0, ""},
    {"CommentsBlankLinesAndKeywordText",
     "// mine\n# also a comment\n\nGeneral settings follow\n1 // trials\n  2\t# gens\n", 0, ""},
    {"OperatorLinesCarryTheirNumbers",
     "Intra-Operators\n3 1.0\n7 1.0 20 1\n8 1.0 300 20\nInter-Operators\n0 10 1 4 0 5 1\n"
     "0 10 1 4 0 5 1\n",
     0, ""},
    {"IslandsSectionLinesCarrySeveralNumbers", "Islands\n1 20 30 15 // neighbours\n6 500 1000\n",
     0, ""},
    {"CrLfAndCrEndings", "General\r\n1\r\n2\r3\rSelections\r\n1 2\r\n4 0", 0, ""},
    {"NumberRightBeforeAComment", "General\n1//trials\n", 0, ""},
    {"VrplibInstance", kVrplib, 1, "is not a section name, a number or a comment"},
    {"ProgramsInstance", "50 160 999999 0 524.61\n40 40\n37 52 7\n", 1,
     "has more than one number (a General line holds one)"},
    {"TwoNumbersOnAGeneralLine", "General\n1\n2 10\n", 3, "has more than one number"},
    {"TwoNumbersOnALanLine", "LAN-configuration\n10 0\n", 2,
     "(a LAN-configuration line holds one)"},
    {"SeventhGeneralValue", "General\n1\n2\n3\n4\n1\n0\n9\n", 8,
     "is a seventh General value (the section holds six)"},
    {"GeneralKeywordAgainDoesNotRestart", "General\n1\n2\n3\n4\n1\n0\nGeneral\n1\n", 9,
     "seventh General value"},
    {"FourthLanValue", "LAN-configuration\n1\n0\n1\n5\n", 5,
     "is a fourth LAN-configuration value (the section holds three)"},
    {"ThirdSelectionsLine", "Selections\n1 2\n4 0\n5 1\n", 4, "is a third Selections line"},
    {"NegativeNumber", "General\n-4\n", 2, "starts with a negative number"},
    {"SignedNumber", "General\n+4\n", 2, "starts with a sign"},
    {"RealWhereAWholeNumberGoes", "General\n0.8\n", 2, "does not start with a whole number"},
    {"LowerCaseKeyword", "general\n1\n", 1, "is not a section name"},
    {"FreeText", "General\n1\nthe population follows\n", 3, "is not a section name"},
    {"ByteOrderMark", "\xEF\xBB\xBFSelections\n1 2\n", 1, "starts with a byte-order mark"},
    {"BinaryBytes",
     "\x7f"
     "ELF\x02\x01\n",
     1, "is not a section name"},
    {"LineLongerThanTheReaderTakes",
     "General\n1 // "
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxx\n",
     2, "is longer than 199 characters"},
    {"LineNumbersCountCrEndings", "General\r1\r2\rSelections\rfoo\r", 5, "'foo'"},
};

class ConfigText : public testing::TestWithParam<Case> {};

TEST_P(ConfigText, FitsOrNamesTheFirstLineThatDoesNot) {
    const Case& c = GetParam();
    std::string error;
    const bool fits = Varlo::check_config_text(c.text, "my.cfg", error);
    if (c.line == 0) {
        EXPECT_TRUE(fits) << error;
        return;
    }
    ASSERT_FALSE(fits);
    const std::string where =
        "my.cfg: not a configuration file: line " + std::to_string(c.line) + " '";
    // rfind from position 0 can only match at the start, so this is a "starts with" test.
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    // Searched in the whole message, since the offending text is quoted ahead of the reason; for
    // LineNumbersCountCrEndings the fragment is that quoted text, 'foo', itself.
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    // The message quotes the offending line, whose line break must not come along with it.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConfigText, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

} // namespace
