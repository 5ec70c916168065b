// The command line of vrp-solve: every option, good and bad values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "solve/Options.hh"

namespace {

using Varlo::Parse_Outcome;
using Varlo::Problem;
using Varlo::Solve_Options;

// Feeds argument lists to parse_options and checks the outcome, the options filled in and the text
// returned. Two tables drive most of it: good cases carry a predicate over the parsed options, bad
// cases a fragment their message must contain. Both go through this helper, which puts the program
// name in front and builds the argv array. The last test asks for the help text and looks for each
// option in it.
Parse_Outcome parse(std::vector<std::string> args, Solve_Options& o, std::string& text) {
    args.insert(args.begin(), "vrp-solve");
    std::vector<const char*> argv;
    // The loop variable has to be a reference: argv keeps pointers into the strings of args, and a
    // copy would be gone after each round. For the same reason the program name is inserted before
    // the first pointer is taken, since an insertion can move the strings.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // The array has no terminating null pointer, so the count is what bounds it.
    return Varlo::parse_options(static_cast<int>(argv.size()), argv.data(), o, text);
}

// One accepted command line. The name becomes part of the test's name, so it must be unique in the
// table and made of letters and digits.
struct Good {
    const char* name;
    std::vector<std::string> args;
    // Looks at the fields the case is about; the Defaults case is the one that covers the
    // untouched ones.
    std::function<bool(const Solve_Options&)> holds;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Good& c, std::ostream* os) { *os << c.name; }

// Integer limits are tried at their largest accepted value: 18446744073709551615 is 2^64 - 1 for
// the seed and 4294967295 is 2^32 - 1 for generations and stagnation. The bad cases hold the next
// number up. Zero is a legal seed and a legal number of generations, which is why has_seed and
// has_generations exist beside the values.
std::vector<Good> good_cases() {
    return {
        {"Defaults",
         {"a.vrp"},
         [](const Solve_Options& o) {
             return o.instance == "a.vrp" && o.config.empty() && !o.has_seed &&
                    o.time_limit == 0.0 && !o.has_generations && o.trials == 1 && o.vehicles == 0 &&
                    o.rounding == Problem::Rounding::none && !o.has_best_known && o.sol.empty() &&
                    o.csv.empty() && o.json.empty() && o.initial.empty() && o.stagnation == 0 &&
                    o.progress == 1.0 && !o.quiet;
         }},
        {"LargestSeed",
         {"a.vrp", "--seed", "18446744073709551615"},
         [](const Solve_Options& o) { return o.has_seed && o.seed == 18446744073709551615ull; }},
        {"SeedZeroWithEquals",
         {"--seed=0", "a.vrp"},
         [](const Solve_Options& o) { return o.has_seed && o.seed == 0; }},
        {"TimeLimit",
         {"a.vrp", "--time-limit", "0.25"},
         [](const Solve_Options& o) { return o.time_limit == 0.25; }},
        {"ZeroGenerations",
         {"a.vrp", "--generations", "0"},
         [](const Solve_Options& o) { return o.has_generations && o.generations == 0; }},
        {"LargestGenerations",
         {"a.vrp", "--generations", "4294967295"},
         [](const Solve_Options& o) { return o.generations == 4294967295u; }},
        {"FilesAndStagnation",
         {"a.vrp", "--json", "r.json", "--initial", "p.sol", "--stagnation", "4294967295"},
         [](const Solve_Options& o) {
             return o.json == "r.json" && o.initial == "p.sol" && o.stagnation == 4294967295u;
         }},
        {"Trials",
         {"a.vrp", "--trials", "7"},
         [](const Solve_Options& o) { return o.trials == 7; }},
        {"Vehicles",
         {"a.vrp", "--vehicles", "18"},
         [](const Solve_Options& o) { return o.vehicles == 18; }},
        {"RoundNint",
         {"a.vrp", "--round", "nint"},
         [](const Solve_Options& o) { return o.rounding == Problem::Rounding::nearest_integer; }},
        {"RoundNone",
         {"a.vrp", "--round", "none"},
         [](const Solve_Options& o) { return o.rounding == Problem::Rounding::none; }},
        {"RoundTrunc",
         {"a.vrp", "--round", "trunc"},
         [](const Solve_Options& o) { return o.rounding == Problem::Rounding::truncate; }},
        {"RoundOneDecimal",
         {"a.vrp", "--round", "one-decimal"},
         [](const Solve_Options& o) { return o.rounding == Problem::Rounding::one_decimal; }},
        {"BestKnown",
         {"a.vrp", "--best-known", "524.61"},
         [](const Solve_Options& o) { return o.has_best_known && o.best_known == 524.61; }},
        {"Files",
         {"a.vrp", "--config", "c.cfg", "--sol", "a.sol", "--csv", "a.csv"},
         [](const Solve_Options& o) {
             return o.config == "c.cfg" && o.sol == "a.sol" && o.csv == "a.csv";
         }},
        {"ProgressAndQuiet",
         {"a.vrp", "--progress", "0.5", "--quiet"},
         [](const Solve_Options& o) { return o.progress == 0.5 && o.quiet; }},
        // A flag given twice means the same thing twice.
        {"QuietTwice",
         {"a.vrp", "--quiet", "--quiet"},
         [](const Solve_Options& o) { return o.quiet; }},
    };
}

class OptionsGood : public testing::TestWithParam<Good> {};

// The outcome is asserted first, because the predicate means little on options whose parsing
// stopped halfway. The parser's text is shown when it does.
TEST_P(OptionsGood, Parsed) {
    Solve_Options o;
    std::string text;
    ASSERT_EQ(parse(GetParam().args, o, text), Parse_Outcome::run) << text;
    EXPECT_TRUE(GetParam().holds(o));
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsGood, testing::ValuesIn(good_cases()),
                         [](const testing::TestParamInfo<Good>& i) { return i.param.name; });

// One refused command line, named under the same constraints as a good one.
struct Bad {
    const char* name;
    std::vector<std::string> args;
    const char* fragment; // the message names the option or what is wrong
};

void PrintTo(const Bad& c, std::ostream* os) { *os << c.name; }

// Where the fragment quotes the value, as in --seed: '-1', the message has to show both option and
// value; where it is the bare option, the rest of the wording is free. Values just past a limit,
// such as 4294967296 for 32 bits, must be refused and not wrapped to 0. A repeated option is an
// error even when both values agree, and the two spellings --sol b and --sol=b count together.
std::vector<Bad> bad_cases() {
    return {
        {"NoInstance", {}, "INSTANCE"},
        {"EmptyInstance", {""}, "INSTANCE"},
        {"TwoInstances", {"a.vrp", "b.vrp"}, "one instance per run: 'b.vrp' is a second one"},
        {"UnknownOption", {"a.vrp", "--fast"}, "unknown option '--fast'"},
        {"MissingValue", {"a.vrp", "--seed"}, "--seed"},
        // Which of two values was meant cannot be known.
        {"OptionTwice", {"a.vrp", "--trials", "1", "--trials", "2"},
         "--trials is given 2 times; give it once"},
        {"SameValueTwice", {"a.vrp", "--time-limit", "1", "--time-limit", "1"},
         "--time-limit is given 2 times"},
        {"FileOptionThrice", {"--sol", "a", "a.vrp", "--sol=b", "--sol", "c"},
         "--sol is given 3 times"},
        {"ConfigTwice", {"a.vrp", "--config", "a.cfg", "--config", "b.cfg"},
         "--config is given 2 times"},
        {"NegativeSeed", {"a.vrp", "--seed", "-1"}, "--seed: '-1'"},
        {"SeedBeyond64Bits", {"a.vrp", "--seed", "18446744073709551616"}, "--seed"},
        {"SeedWithText", {"a.vrp", "--seed", "12x"}, "--seed: '12x'"},
        {"ZeroTimeLimit", {"a.vrp", "--time-limit", "0"}, "--time-limit: '0'"},
        {"NegativeTimeLimit", {"a.vrp", "--time-limit", "-5"}, "--time-limit"},
        {"InfiniteTimeLimit", {"a.vrp", "--time-limit", "inf"}, "--time-limit: 'inf'"},
        {"TextTimeLimit", {"a.vrp", "--time-limit", "ten"}, "--time-limit: 'ten'"},
        {"GenerationsBeyond32Bits", {"a.vrp", "--generations", "4294967296"}, "--generations"},
        {"FractionalGenerations", {"a.vrp", "--generations", "2.5"}, "--generations: '2.5'"},
        {"ZeroTrials", {"a.vrp", "--trials", "0"}, "--trials: '0'"},
        {"ZeroVehicles", {"a.vrp", "--vehicles", "0"}, "--vehicles: '0'"},
        {"UnknownRounding", {"a.vrp", "--round", "up"}, "--round: 'up'"},
        {"VehiclesBeyondTheMostRouteSlots", {"a.vrp", "--vehicles", "1000001"}, "--vehicles"},
        {"ZeroBestKnown", {"a.vrp", "--best-known", "0"}, "--best-known: '0'"},
        {"NanBestKnown", {"a.vrp", "--best-known", "nan"}, "--best-known: 'nan'"},
        {"ZeroProgress", {"a.vrp", "--progress", "0"}, "--progress: '0'"},
        {"ZeroStagnation", {"a.vrp", "--stagnation", "0"}, "--stagnation: '0'"},
        {"StagnationBeyond32Bits", {"a.vrp", "--stagnation", "4294967296"}, "--stagnation"},
        {"InitialWithoutFile", {"a.vrp", "--initial"}, "--initial"},
    };
}

class OptionsBad : public testing::TestWithParam<Bad> {};

// The message must fit on one line, so a newline anywhere in it, a trailing one included, fails
// the case.
TEST_P(OptionsBad, OneLineNamingIt) {
    Solve_Options o;
    std::string text;
    ASSERT_EQ(parse(GetParam().args, o, text), Parse_Outcome::error);
    EXPECT_NE(text.find(GetParam().fragment), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

// The generator names each test after its case, so a failure reads as
// Table/OptionsBad.OneLineNamingIt/ZeroTrials and can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(Table, OptionsBad, testing::ValuesIn(bad_cases()),
                         [](const testing::TestParamInfo<Bad>& i) { return i.param.name; });

TEST(Options, HelpNamesEveryOptionAndTheExitStatus) {
    Solve_Options o;
    std::string text;
    ASSERT_EQ(parse({"--help"}, o, text), Parse_Outcome::help);
    // A new option has to be added here by hand, since the list is not derived from the parser.
    // The last entry is no option but the heading of the exit status section.
    for (const char* option :
         {"--config", "--seed", "--time-limit", "--generations", "--trials", "--vehicles",
          "--round", "--best-known", "--sol", "--csv", "--json", "--initial", "--stagnation",
          "--progress", "--quiet", "Exit status"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
