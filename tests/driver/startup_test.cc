// Start-up of the real executable: finding Config.cfg, opening the files it
// names, and the errors for everything that can be missing or too long.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <string>

#include "req/Intra_Operator.hh"
#include "run_dir.hh"

namespace {

// VRP_TEST_DATA is a string literal set by the build: the directory that holds the sample
// instances the tests copy in.
const std::string data = VRP_TEST_DATA;

// A skeleton is a list of headed sections with numbers below them. The first four under General
// are the trials, the generations, the population and the offspring: here 2 trials of 30
// generations with 10 and 10. The two trials are why later tests look for two rows in the results.
const char* tiny_config =
    "General\n2\n30\n10\n10\n1\n0\n"
    "Selections\n1 2\n4 0\n"
    "Intra-Operators\n0 0.8\n1 0.2\n"
    "Inter-Operators\n0 5 1 1 2 5 1\n"
    "LAN-configuration\n5\n0\n1\n";

// A run directory with the program, a configuration and the tiny instance.
class Startup : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each test has its own directory,
    // and it is removed when the test ends.
    RunDir run;
    // Leaves out Config.cfg on purpose. Each test writes the one it needs, and the test for a
    // missing Config.cfg depends on there being none.
    void SetUp() override {
        run.install_program();
        run.write("Ske.cfg", tiny_config);
        run.copy_in(data + "/tiny.txt", "tiny.txt");
    }
};

// The texts are written out here instead of being taken from the program, so that a changed
// wording makes the tests fail. The misspellings are part of what is compared.
const std::string message2 = "Error: It's imposible find Configuration file !!";
const std::string message9 = "Error: It is imposible find the Maxcut file (Maxcut.txt) !!";

// The whole of standard output is compared, blank lines and the lone space included, so anything
// printed before the message fails the test as well.
TEST_F(Startup, MissingConfigCfgEndsWithMessage2) {
    EXPECT_EQ(run.run("./vrp"), 255);
    EXPECT_EQ(run.out(), "\n" + message2 + "\n\n \n");
}

// The members are plain pointers, so what they point at must outlive the tests. Literals do, and
// so do message2 and message9, which are constants at namespace scope; the c_str() of a temporary
// string would not.
struct BadConfigCase {
    const char* name;
    const char* config_cfg;
    int status;
    const char* expected; // in standard output, or in the error stream when status is 255 without a message
};

class BadConfigCfg : public Startup, public ::testing::WithParamInterface<BadConfigCase> {};

// Both streams are searched together because the numbered messages go to standard output, while
// the errors that name a line of Config.cfg go to the error stream.
TEST_P(BadConfigCfg, EndsWithStatus255AndSaysWhy) {
    const BadConfigCase& c = GetParam();
    run.write("Config.cfg", c.config_cfg);
    EXPECT_EQ(run.run("./vrp"), c.status);
    EXPECT_NE((run.out() + run.err()).find(c.expected), std::string::npos)
        << "out: " << run.out() << "\nerr: " << run.err();
}

// Config.cfg holds three names, one to a line: skeleton, instance and results. The cases break
// them in turn, by a missing file, a directory in place of a file, a missing line, an empty line
// and an overlong line. A missing skeleton gives message 2, the same text as a missing Config.cfg,
// whereas a missing instance gives message 9. The lambda makes the case name part of the test
// name, so names must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfigCfg,
    ::testing::Values(
        BadConfigCase{"MissingSkeletonFile", "nothere.cfg\ntiny.txt\nres.txt\n", 255,
                      message2.c_str()},
        BadConfigCase{"SkeletonFileIsADirectory", ".\ntiny.txt\nres.txt\n", 255,
                      message2.c_str()},
        BadConfigCase{"MissingInstance", "Ske.cfg\nnothere.txt\nres.txt\n", 255,
                      message9.c_str()},
        BadConfigCase{"EmptyConfigCfg", "", 255, "Config.cfg has no line 1"},
        BadConfigCase{"OneLineOnly", "Ske.cfg\n", 255, "Config.cfg has no line 2"},
        BadConfigCase{"NoResultsLine", "Ske.cfg\ntiny.txt\n", 255, "Config.cfg has no line 3"},
        BadConfigCase{"EmptyInstanceLine", "Ske.cfg\n\nres.txt\n", 255, "line 2 of Config.cfg"},
        BadConfigCase{"InstanceIsADirectory", "Ske.cfg\n.\nres.txt\n", 255, message9.c_str()},
        BadConfigCase{"LineTooLong", "Ske.cfg\ntiny.txt\nresults-of-a-very-long-name-"
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                      "xxxxxxxxxxxxxxxxxxxxx.txt\n", 255, "does not fit in 199 characters"}),
    [](const ::testing::TestParamInfo<BadConfigCase>& info) { return info.param.name; });

// The explicit length is needed: built from the pointer alone, the string would stop at the zero
// byte at offset 12, and the file would end after "tiny". The error has to name the line and its
// role, and it is looked for in the error stream.
TEST_F(Startup, ZeroByteInAConfigCfgLineIsReported) {
    run.write("Config.cfg", std::string("Ske.cfg\ntiny\0.txt\nres.txt\n", 24));
    EXPECT_EQ(run.run("./vrp"), 255);
    EXPECT_NE(run.err().find("line 2 of Config.cfg (instance file) holds a zero byte"),
              std::string::npos)
        << run.err();
}

// On Linux a directory can be opened for reading and fails at the first read, so a program that
// tests just the opening would take it for an empty file. The answer has to be the same as for no
// file at all.
TEST_F(Startup, ConfigCfgThatIsADirectoryEndsWithMessage2) {
    RunDir::sh("mkdir '" + run.file("Config.cfg") + "'");
    EXPECT_EQ(run.run("./vrp"), 255);
    EXPECT_EQ(run.out(), "\n" + message2 + "\n\n \n");
}

// The path is built from many short names because a single name may not exceed 255 bytes on common
// file systems. One part is 22 characters long, so nine give 198 and the loop stops after ten, at
// 220. The directory is then too long whatever the length of the path in front of it.
TEST_F(Startup, ExecutableDirectoryTooLongIsReported) {
    std::string deep;
    while (deep.size() < 210)
        deep += "a-long-directory-name/";
    run.install_program(deep);
    EXPECT_EQ(run.run("./" + deep + "vrp"), 255);
    EXPECT_NE(run.err().find("directory of the executable does not fit"), std::string::npos)
        << run.err();
}

// The working directory has no Config.cfg, so looking there would end with message 2. Message 9
// proves that bin/Config.cfg was read, since that is the file naming the missing instance. PATH is
// set through env because run() puts timeout in front of the command, and $PWD is expanded after
// the cd, so it is the run directory.
TEST_F(Startup, ConfigCfgIsFoundBesideTheExecutableNotInTheWorkingDirectory) {
    run.install_program("bin");
    run.write("bin/Config.cfg", "Ske.cfg\nnothere.txt\nres.txt\n");
    run.copy_in(data + "/tiny.txt", "bin/Ske.cfg");
    // Started through PATH from another directory: argv[0] holds no '/'.
    EXPECT_EQ(run.run("env PATH=\"$PWD/bin:$PATH\" vrp"), 255);
    EXPECT_NE(run.out().find(message9), std::string::npos) << run.out();
}

// The good case that gives the refusals their meaning: it shows that "Solucion" does appear when a
// run completes, so its absence elsewhere says something. The searches for "\n1\t" and "\n2\t"
// match the starts of the rows of the two trials in tiny_config.
TEST_F(Startup, SingleProcessRunWritesTheFinalReportAndTheResults) {
    run.write("Config.cfg", "Ske.cfg\ntiny.txt\nres.txt\n");
    ASSERT_EQ(run.run("./vrp"), 0) << run.out() << run.err();
    const std::string out = run.out();
    EXPECT_NE(out.find("Solucion: "), std::string::npos);
    EXPECT_NE(out.find("\n\n :( ---------------------- THE END --------------- :) \n"),
              std::string::npos);
    const std::string results = run.read("res.txt");
    EXPECT_NE(results.find("STATISTICS OF TRIALS"), std::string::npos);
    EXPECT_NE(results.find("\n1\t"), std::string::npos);
    EXPECT_NE(results.find("\n2\t"), std::string::npos);
}

// The two instances differ by one unit of demand: 9 + 8 = 17 is over the 16 routes of capacity 1,
// and 9 + 7 = 16 just fits. Two processes run the first, and the error stream is compared whole,
// so a second copy of the warning from the other process would fail the test. The second must
// leave the error stream empty.
TEST_F(Startup, DemandBeyondSixteenVehiclesIsAWarningOnce) {
    // 17 units for 16 vehicles of capacity 1: the run goes on, warned once.
    run.write("over.txt", "2 1 100 0 0\n0 0\n3 4 9\n6 8 8\n");
    run.write("Config.cfg", "Ske.cfg\nover.txt\nres.txt\n");
    ASSERT_EQ(run.run("mpiexec -n 2 ./vrp"), 0) << run.out() << run.err();
    const std::string warning =
        "vrp: warning: total demand 17 exceeds 16 routes of capacity 1; no plan found can be "
        "feasible\n";
    EXPECT_EQ(run.err(), warning);
    run.write("ok.txt", "2 1 100 0 0\n0 0\n3 4 9\n6 8 7\n");
    run.write("Config.cfg", "Ske.cfg\nok.txt\nres.txt\n");
    ASSERT_EQ(run.run("./vrp"), 0) << run.err();
    EXPECT_EQ(run.err(), "");
}

// A carriage return left on a line would become part of the name, and "Ske.cfg\r" does not exist.
// Reading res.txt afterwards checks the third line too: with the return kept, the table would be
// in a file of another name.
TEST_F(Startup, CrLfConfigCfgIsAccepted) {
    run.write("Config.cfg", "Ske.cfg\r\ntiny.txt\r\nres.txt\r\n");
    EXPECT_EQ(run.run("./vrp"), 0) << run.out() << run.err();
    EXPECT_NE(run.read("res.txt").find("STATISTICS OF TRIALS"), std::string::npos);
}

// Found when the run starts, not after it: nothing but message 2, and no
// trial is run for results that could not be kept.
TEST_F(Startup, ResultsFileThatCannotBeOpenedEndsWithMessage2BeforeTheFirstTrial) {
    // Two ways for the opening to fail: the parent directory does not exist, or the name is itself
    // a directory. Both run in the same run directory, and SCOPED_TRACE tells which one a failure
    // belongs to.
    for (const char* results : {"no-such-dir/res.txt", "."}) {
        SCOPED_TRACE(results);
        run.write("Config.cfg", std::string("Ske.cfg\ntiny.txt\n") + results + "\n");
        EXPECT_EQ(run.run("./vrp"), 255);
        EXPECT_EQ(run.out(), "\n" + message2 + "\n\n \n");
    }
}

} // namespace

namespace {

// Uses a broken instance from the data directory and checks for the file name and a line number,
// not for the particular complaint; the BadInput cases below compare those in detail.
TEST_F(Startup, MalformedInstanceNamesTheFileAndTheLine) {
    run.copy_in(data + "/instance-short-customer.txt", "broken.txt");
    run.write("Config.cfg", "Ske.cfg\nbroken.txt\nres.txt\n");
    EXPECT_EQ(run.run("./vrp"), 255);
    EXPECT_NE(run.err().find("broken.txt: line "), std::string::npos) << run.err();
    EXPECT_EQ(run.out().find("Solucion"), std::string::npos);
}

} // namespace

// Every kind of bad input that the program meets after Config.cfg, run through
// the real executable: what it says and the status it ends with.
namespace {

// A complete General section: 2 trials, 30 generations, a population of 4 and 4 offspring. Cases
// append one section to it, so the appended text is the one thing that can be refused.
const char* runnable_general = "General\n2\n30\n4\n4\n1\n0\n";

// The first intra-operator number the family does not hold.
std::string past_the_table() { return std::to_string(Varlo::intra_operator_count()); }
// tests/data/tiny.txt
const std::string tiny_instance =
    "6 10 999999 0 40.02\n5 5\n1 1 4\n2 8 3\n8 9 5\n9 2 2\n5 0 3\n9 6 4\n";

// Holds std::string where BadConfigCase holds pointers, because some texts are put together at run
// time and one instance contains zero bytes, which a pointer to characters would cut short.
struct BadInputCase {
    const char* name;
    std::string skeleton; // contents of Ske.cfg
    std::string instance; // contents of inst.txt
    int status;
    std::string expected; // in standard output or in the error stream
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. Without it
// the struct would be shown as a dump of its bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public Startup, public ::testing::WithParamInterface<BadInputCase> {};

// Replaces the skeleton that SetUp wrote and puts the instance in inst.txt, so a case has full
// control of both files. Besides the status and the text, it checks that no solution was reported,
// which a program that complains but carries on would do.
TEST_P(BadInput, EndsWithItsStatusAndSaysWhy) {
    const BadInputCase& c = GetParam();
    run.write("Ske.cfg", c.skeleton);
    run.write("inst.txt", c.instance);
    run.write("Config.cfg", "Ske.cfg\ninst.txt\nres.txt\n");
    EXPECT_EQ(run.run("./vrp"), c.status) << "out: " << run.out() << "\nerr: " << run.err();
    EXPECT_NE((run.out() + run.err()).find(c.expected), std::string::npos)
        << "out: " << run.out() << "\nerr: " << run.err();
    EXPECT_EQ(run.out().find("Solucion"), std::string::npos) << "a refused run reported";
}

std::string instance_error(int line, const std::string& what) {
    return "vrp: error: ./inst.txt: line " + std::to_string(line) + ": " + what;
}

// The text that a failed check prints, without the source position in front of it, so moving a
// check within the program's code does not break the tests. Values the check reports, such as "
// (op=3000000000)", belong to the condition and stand inside the quotes.
std::string fatal_check(const std::string& condition) {
    return ": check \"" + condition + "\" failed";
}

const std::string message7 = "Error: No avalible memory for \"malloc\" operation !!";

INSTANTIATE_TEST_SUITE_P(
    Instance, BadInput,
    ::testing::Values(
        BadInputCase{"EmptyInstance", tiny_config, "", 255, instance_error(1, "missing header")},
        BadInputCase{"ShortHeader", tiny_config, "6 10 999999\n5 5\n", 255,
                     instance_error(1, "the header needs five numbers")},
        BadInputCase{"NonNumericHeader", tiny_config, "six 10 999999 0 40\n5 5\n", 255,
                     instance_error(1, "the header needs five numbers")},
        BadInputCase{"NegativeCustomerCount", tiny_config, "-3 10 100 0 0\n0 0\n", 255,
                     instance_error(1, "negative number of customers (-3)")},
        BadInputCase{"CustomerCountBeyondInt", tiny_config, "99999999999 10 100 0 0\n0 0\n", 255,
                     instance_error(1,
                                    "the header needs five numbers: customers, capacity, maximum "
                                    "route time, service time, best known cost (a value is "
                                    "out of range)")},
        BadInputCase{"CustomerCountTooLargeToHold", tiny_config, "2000000000 10 100 0 0\n0 0\n",
                     255, message7},
        BadInputCase{"MissingDepot", tiny_config, "2 10 100 0 0\n", 255,
                     instance_error(2, "missing depot line")},
        BadInputCase{"ShortDepot", tiny_config, "2 10 100 0 0\n30\n1 1 1\n2 2 2\n", 255,
                     instance_error(2, "the depot line needs two integers")},
        BadInputCase{"ShortCustomerLine", tiny_config, "2 10 100 0 0\n0 0\n1 1\n2 2 2\n", 255,
                     instance_error(3, "the line of customer 1 needs three integers")},
        BadInputCase{"NonNumericCustomerField", tiny_config, "2 10 100 0 0\n0 0\n1 1 1\n2 two 2\n",
                     255, instance_error(4, "the line of customer 2 needs three integers")},
        BadInputCase{"CoordinateBeyondInt", tiny_config, "1 10 100 0 0\n0 0\n1 99999999999 1\n",
                     255,
                     instance_error(3, "the line of customer 1 needs three integers: x, y and "
                                       "demand (a value is out of range)")},
        BadInputCase{"FewerCustomersThanAnnounced", tiny_config,
                     "3 10 100 0 0\n0 0\n1 1 1\n2 2 2\n", 255,
                     instance_error(5, "missing line of customer 3 (the header announces 3")},
        BadInputCase{"LineOf200Characters", tiny_config,
                     "1 10 100 0 0\n0 0\n1 1 1" + std::string(195, ' ') + "\n", 255,
                     instance_error(3, "line longer than 199 characters")},
        BadInputCase{"BinaryGarbage", tiny_config,
                     std::string{'\x7f', 'E', 'L', 'F', '\x02', '\x01', '\0', '\0'}, 255,
                     instance_error(1, "the header needs five numbers")}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

// A failed check ends with status 1; sizes that cannot be held end with 255 and message 7. The
// expected condition shows which check has to fire, not merely that one did. 4294967296 is 2 to
// the power 32 and would become 0 if cut to 32 bits, so the case asks for the upper limit and not
// for "new_migration_size>0". A NaN fails "probability[0]>=0" because a comparison with NaN is
// false. UnknownIntraOperator takes its number and its limit from intra_operator_count(), so it
// stays right when operators are added.
INSTANTIATE_TEST_SUITE_P(
    Skeleton, BadInput,
    ::testing::Values(
        BadInputCase{"ZeroPopulation", "General\n2\n30\n0\n4\n", tiny_instance, 1,
                     fatal_check("population_size>=1")},
        BadInputCase{"ZeroOffspring", "General\n2\n30\n4\n0\n", tiny_instance, 1,
                     fatal_check("population_additional_size>=1")},
        BadInputCase{"PopulationTooLargeToHold", "General\n2\n30\n2000000000\n4\n", tiny_instance,
                     255, message7},
        BadInputCase{"OffspringTooLargeToHold", "General\n2\n30\n4\n2000000000\n", tiny_instance,
                     255, message7},
        BadInputCase{"ZeroRefreshInterval",
                     std::string(runnable_general) + "LAN-configuration\n0\n", tiny_instance, 1,
                     fatal_check("refresh_global_state>=1")},
        BadInputCase{"ZeroCheckInterval",
                     std::string(runnable_general) + "LAN-configuration\n5\n0\n0\n", tiny_instance,
                     1, fatal_check("op>0")},
        BadInputCase{"NegativeSelectionParameter",
                     std::string(runnable_general) + "Selections\n1 -2\n", tiny_instance, 1,
                     fatal_check("parameter>=0")},
        BadInputCase{"UnknownParentSelection", std::string(runnable_general) + "Selections\n10 0\n",
                     tiny_instance, 1, fatal_check("index < _selectors.size()")},
        BadInputCase{"UnknownOffspringSelection",
                     std::string(runnable_general) + "Selections\n1 2\n9 0\n", tiny_instance, 1,
                     fatal_check("index < _selectors.size()")},
        BadInputCase{"UnknownIntraOperator",
                     std::string(runnable_general) + "Intra-Operators\n" + past_the_table() +
                         " 0.5\n",
                     tiny_instance, 1,
                     fatal_check("op<=" + std::to_string(Varlo::intra_operator_count() - 1) +
                                 " (op=" + past_the_table() + ")")},
        BadInputCase{"IntraOperatorWithoutProbability",
                     std::string(runnable_general) + "Intra-Operators\n3\n", tiny_instance, 1,
                     fatal_check("a probability follows the operator number")},
        BadInputCase{"NonNumericProbability",
                     std::string(runnable_general) + "Intra-Operators\n1 high\n", tiny_instance, 1,
                     fatal_check("a probability follows the operator number")},
        BadInputCase{"NegativeProbability",
                     std::string(runnable_general) + "Intra-Operators\n1 -0.5\n", tiny_instance, 1,
                     fatal_check("probability[0]>=0")},
        BadInputCase{"NaNProbability", std::string(runnable_general) + "Intra-Operators\n0 nan\n",
                     tiny_instance, 1, fatal_check("probability[0]>=0")},
        BadInputCase{"UnknownInterOperator",
                     std::string(runnable_general) + "Inter-Operators\n2 5 1 1 2 5 1\n",
                     tiny_instance, 1, fatal_check("index < _inter_operators.size()")},
        // A migration's figures on plan sharing's number.
        BadInputCase{"PlanSharingWithMigrationFigures",
                     std::string(runnable_general) + "Inter-Operators\n1 5 1 1 2 5 1\n",
                     tiny_instance, 1,
                     fatal_check("after the number come a period in seconds (above 0) and, "
                                 "optionally, the least customers of a part (above 0) and the "
                                 "search (0 or 1), then nothing or a comment")},
        BadInputCase{"ZeroMigrationRate",
                     std::string(runnable_general) + "Inter-Operators\n0 0 1 1 2 5 1\n",
                     tiny_instance, 1, fatal_check("new_migration_rate>0")},
        BadInputCase{"ZeroMigrationSize",
                     std::string(runnable_general) + "Inter-Operators\n0 5 0 1 2 5 1\n",
                     tiny_instance, 1, fatal_check("new_migration_size>0")},
        BadInputCase{"NegativeMigrationSelection",
                     std::string(runnable_general) + "Inter-Operators\n0 5 1 -1 2 5 1\n",
                     tiny_instance, 1, fatal_check("new_migration_selection_1>=0")},
        BadInputCase{"NegativeMigrationParameter",
                     std::string(runnable_general) + "Inter-Operators\n0 5 1 1 2 5 -1\n",
                     tiny_instance, 1, fatal_check("new_migration_selection_conf_2>=0")},
        BadInputCase{"LineOf200Characters", std::string(runnable_general) + std::string(200, '1'),
                     tiny_instance, 1, fatal_check("line length<200")},
        BadInputCase{"GenerationsBeyond32Bits", "General\n2\n3000000000\n4\n4\n", tiny_instance, 1,
                     fatal_check("op<=2147483647 (op=3000000000)")},
        BadInputCase{
            "MigrationSizeBeyond32Bits",
            std::string(runnable_general) + "Inter-Operators\n0 5 4294967296 1 2 5 1\n",
            tiny_instance, 1,
            fatal_check("new_migration_size<=2147483647 (new_migration_size=4294967296)")}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

// Input that looks wrong but is taken as it comes: the run completes.
struct AcceptedCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and free of
    // spaces and punctuation.
    const char* name;
    std::string skeleton;
    std::string instance;
    int trials; // rows of the results table
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class OddInput : public Startup, public ::testing::WithParamInterface<AcceptedCase> {};

// Counts the lines that begin with a digit and hold a tab, such as "1\t1\t\t1". The rules of
// dashes do not begin with a digit, and the title line has a tab but begins with a space, so
// neither counts. A last line without a line break does count, so a row that is still being
// written may be included. The cast is there because isdigit is undefined for negative characters.
int result_rows(const std::string& results) {
    int rows = 0;
    std::istringstream in(results);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
            line.find('\t') != std::string::npos)
            rows++;
    return rows;
}

// The closing line shows that the program reached its normal end, and the row count shows how the
// odd skeleton was understood: a number skipped or taken wrongly at the start of General changes
// the number of trials.
TEST_P(OddInput, RunCompletesWithOneRowPerTrial) {
    const AcceptedCase& c = GetParam();
    run.write("Ske.cfg", c.skeleton);
    run.write("inst.txt", c.instance);
    run.write("Config.cfg", "Ske.cfg\ninst.txt\nres.txt\n");
    ASSERT_EQ(run.run("./vrp"), 0) << "out: " << run.out() << "\nerr: " << run.err();
    EXPECT_NE(run.out().find(" :( ---------------------- THE END"), std::string::npos);
    EXPECT_EQ(result_rows(run.read("res.txt")), c.trials) << run.read("res.txt");
}

// In the case with comments and surplus numbers, -5 is skipped, so 2 is the number of trials, and
// the 99 after the section's values is ignored; two rows are expected. The file with bare carriage
// returns asks for 3 trials, unlike the 2 used elsewhere, so its count can come neither from the
// default of none nor from a leftover skeleton. MigrationLargerThanThePopulationAlone names
// selection 9, which several processes refuse in a later test.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddInput,
    ::testing::Values(
        // Defaults throughout: no trial at all.
        AcceptedCase{"EmptySkeletonFile", "", tiny_instance, 0},
        AcceptedCase{"ZeroTrials", "General\n0\n30\n4\n4\n", tiny_instance, 0},
        AcceptedCase{"ZeroGenerations", "General\n2\n0\n4\n4\n", tiny_instance, 2},
        AcceptedCase{"CrOnlyLineEnds", "General\r3\r30\r4\r4\r1\r0\rSelections\r1 2\r4 0\r",
                     tiny_instance, 3},
        AcceptedCase{"SingleParentAndOffspring",
                     "General\n2\n30\n1\n1\nIntra-Operators\n0 1\n1 1\n", tiny_instance, 2},
        AcceptedCase{"CommentsNegativeAndSurplusNumbersSkipped",
                     "# trials first\n\nGeneral\n-5\n2\n30\n4\n4\n1\n0\n99\nSelections\n1 2\n4 0\n"
                     "7 -1\nLAN-configuration\n-1\n5\n0\n1\n8\n",
                     tiny_instance, 2},
        AcceptedCase{"ProbabilityAboveOne",
                     std::string(runnable_general) + "Intra-Operators\n1 5\n", tiny_instance, 2},
        AcceptedCase{"TournamentLargerThanThePopulation",
                     std::string(runnable_general) + "Selections\n1 100\n1 100\n", tiny_instance,
                     2},
        // Migration does not run in a single process, so its selections are not used.
        AcceptedCase{"MigrationLargerThanThePopulationAlone",
                     std::string(runnable_general) + "Inter-Operators\n0 1 100 9 0 9 0\n",
                     tiny_instance, 2},
        AcceptedCase{"ZeroCustomers", tiny_config, "0 10 100 0 0\n0 0\n", 2},
        AcceptedCase{"NonFiniteHeaderValues", tiny_config, "2 10 nan 0 inf\n0 0\n3 4 5\n6 8 7\n",
                     2},
        AcceptedCase{"ZeroCapacityAndNegativeDemand", tiny_config,
                     "2 0 100 0 0\n0 0 99\n3 4 -5\n6 8 7\n", 2}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

} // namespace

namespace {

// The table is written while the run goes on: a run killed after some trials
// keeps the rows of those trials whole, and an older table is gone.
TEST_F(Startup, RunKilledAfterSomeTrialsKeepsTheirRows) {
    run.copy_in(data + "/CMT01.txt", "inst.txt");
    // 1000 trials on this instance are meant to outlast the wait below, so that the kill lands in
    // the middle of the run. The last check on the trial count confirms that it did.
    run.write("Ske.cfg", "General\n1000\n200\n30\n30\n1\n0\nSelections\n1 2\n4 0\n"
                         "Intra-Operators\n0 0.8\n1 0.2\n");
    run.write("Config.cfg", "Ske.cfg\ninst.txt\nres.txt\n");
    // Fifty rows in the new table's own form, six fields each. If the program left the old table
    // in place, counting rows alone would succeed at once, which is why the wait below also
    // compares the heading.
    std::string old_table;
    for (int trial = 1; trial <= 50; trial++)
        old_table += "\n" + std::to_string(trial) + "\t1\t\t1\t\t\t1\t\t\t1\t\t1";
    run.write("res.txt", old_table);
    // The program runs in the background, so sh() returns at once and reports just the start.
    // setsid puts it in a session of its own. Started this way it becomes the program without a
    // further fork, so $! is the number of the process to kill.
    ASSERT_EQ(RunDir::sh("cd '" + run.dir() +
                         "' && (setsid ./vrp > out.txt 2> err.txt & echo $! > pid.txt)"),
              0);
    // echo ends the number with a line break, which would split the kill command in two.
    const std::string pid = run.read("pid.txt").substr(0, run.read("pid.txt").find('\n'));
    const std::string head = "\n" + std::string(63, '-') +
                             "\n                   STATISTICS OF TRIALS                   \t \n" +
                             std::string(66, '-') + "\n";
    std::string table;
    // Looks every 100 ms, 600 times at most, so for about 60 seconds. Running out of time is not
    // reported here: the loop just ends, and the assertions after the kill fail.
    for (int wait = 0; wait < 600; wait++) {
        usleep(100000);
        table = run.read("res.txt");
        if (table.compare(0, head.size(), head) == 0 && result_rows(table) >= 3)
            break;
    }
    // KILL cannot be caught, so the program gets no chance to flush or tidy up, and what is found
    // was written during the run. kill -0 sends nothing and just asks whether the process exists;
    // waiting for it to go means the file no longer changes when it is read.
    RunDir::sh("kill -KILL " + pid + " 2>/dev/null; while kill -0 " + pid +
               " 2>/dev/null; do sleep 0.1; done");
    // Read again, because rows may have been added between the last look and the kill.
    table = run.read("res.txt");
    ASSERT_EQ(table.compare(0, head.size(), head), 0) << table;
    ASSERT_GE(result_rows(table), 3) << table;
    // Each row is whole (six fields) and numbered in order; no footer yet.
    std::istringstream lines(table.substr(head.size()));
    std::string line;
    int trial = 0;
    while (std::getline(lines, line)) {
        // A row is preceded by a line break, so the text after the heading can begin with an empty
        // line; it must not count as a trial.
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string field;
        int count = 0;
        // Extraction skips any run of white space, so the double and triple tabs between columns
        // do not add empty fields.
        while (fields >> field)
            count++;
        trial++;
        EXPECT_EQ(line.substr(0, line.find('\t')), std::to_string(trial)) << table;
        EXPECT_EQ(count, 6) << line;
    }
    // Had all 1000 trials finished, the kill would have come too late and the test would have
    // shown nothing about an interrupted run.
    EXPECT_LT(trial, 1000);
    // The heading itself ends with a rule of 66 dashes, so the search starts after it; another
    // such rule would belong to the footer.
    EXPECT_EQ(table.find(std::string(66, '-'), head.size()), std::string::npos) << table;
}

// One process runs the trials itself; two or more form a coordinator and islands.
class ProcessCount : public Startup, public ::testing::WithParamInterface<int> {};

// The table must have the two rows of tiny_config whatever the number of processes. Islands that
// each wrote their own rows, or a coordinator that lost one, would change the count.
TEST_P(ProcessCount, RunCompletesWithEveryTrial) {
    run.write("Config.cfg", "Ske.cfg\ntiny.txt\nres.txt\n");
    ASSERT_EQ(run.run("mpiexec -n " + std::to_string(GetParam()) + " ./vrp"), 0)
        << "out: " << run.out() << "\nerr: " << run.err();
    EXPECT_NE(run.out().find(" :( ---------------------- THE END"), std::string::npos);
    EXPECT_EQ(result_rows(run.read("res.txt")), 2);
}

INSTANTIATE_TEST_SUITE_P(UnderTheLauncher, ProcessCount, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives names such as "2processes", since a bare value says little in
                             // a test report.
                             return std::to_string(info.param) + "processes";
                         });

// The first selection of the migration is 9, which is not in the table. The number is looked up
// when a migration takes place, not when the skeleton is read, so a single process accepts the
// same number in the OddInput cases. Three processes are needed to have two islands beside the
// coordinator.
TEST_F(Startup, UnknownMigrationSelectionFailsOnTheIslandsAtTheFirstMigration) {
    run.copy_in(data + "/CMT01.txt", "inst.txt");
    run.write("Ske.cfg", std::string(runnable_general) + "Inter-Operators\n0 1 1 9 0 5 0\n");
    run.write("Config.cfg", "Ske.cfg\ninst.txt\nres.txt\n");
    // The islands end with status 1; the launcher reports 1, or 9 when it
    // had to kill the processes still running.
    const int status = run.run("mpiexec -n 3 ./vrp");
    EXPECT_TRUE(status == 1 || status == 9)
        << status << "\nout: " << run.out() << "\nerr: " << run.err();
    EXPECT_NE(run.err().find(fatal_check("index < _selectors.size()")), std::string::npos)
        << run.err();
    EXPECT_EQ(run.out().find("Solucion"), std::string::npos);
}

} // namespace

// Under an address-space limit (`ulimit -v`, in kilobytes), sizes that the
// machine could hold but the process cannot end with message 7 and status 255
// on every process: the up-front check counts the limit, and a request that
// fails even so ends the same way, never with an exception.
namespace {

// The population figure is text because it is pasted into the skeleton, where it serves as both
// the population and the number of offspring.
struct MemoryLimitCase {
    const char* name;
    const char* launch; // run under the limit
    const char* population;
    bool launcher; // three processes under the launcher, which has a say in the status
};

void PrintTo(const MemoryLimitCase& c, std::ostream* os) { *os << c.name; }

class MemoryLimit : public Startup, public ::testing::WithParamInterface<MemoryLimitCase> {};

// ulimit is a shell builtin, hence the sh -c, and exec lets the program replace that shell. The
// limit is inherited by child processes, so it also holds for those the launcher starts. It is
// 1000000 kB, or 1024000000 bytes: a population of 20000000 leaves about 51 bytes for each member,
// and one of 1200000 about 853.
TEST_P(MemoryLimit, EndsWithMessage7OnEveryProcess) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not live under an address limit";
#endif
    const MemoryLimitCase& c = GetParam();
    run.write("Ske.cfg", std::string("General\n1\n2\n") + c.population + "\n" + c.population +
                             "\n1\n0\nLAN-configuration\n1\n0\n1\n");
    run.write("Config.cfg", "Ske.cfg\ntiny.txt\nres.txt\n");
    const int status = run.run(std::string("sh -c 'ulimit -v 1000000 && exec ") + c.launch + "'");
    const std::string out = run.out();
    if (c.launcher) {
        // 255 when every process has ended alike, 1 or 9 when the launcher
        // had to end the others; an abort would be 6.
        EXPECT_TRUE(status == 255 || status == 1 || status == 9) << status << "\n" << out;
    } else {
        EXPECT_EQ(status, 255) << out << run.err();
    }
    int messages = 0;
    // Counts the copies of message 7. Each process prints its own, so three processes must give
    // exactly three; fewer means that one ended in another way or was stopped before it could
    // speak.
    for (std::size_t at = out.find(message7); at != std::string::npos;
         at = out.find(message7, at + 1))
        messages++;
    const int processes = c.launcher ? 3 : 1;
    EXPECT_EQ(messages, processes) << out;
    // An uncaught std::bad_alloc is normally named in the error stream when the program aborts, so
    // this catches a request for storage that went past the handling of message 7.
    EXPECT_EQ(run.err().find("bad_alloc"), std::string::npos) << run.err();
    EXPECT_EQ(out.find("Solucion"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryLimit,
    ::testing::Values(
        // Refused before anything is built.
        MemoryLimitCase{"PopulationBeyondTheLimit", "./vrp", "20000000", false},
        // The solver's own population fits, the first trial's second one does not.
        MemoryLimitCase{"SecondPopulationBeyondTheLimit", "./vrp", "1200000", false},
        MemoryLimitCase{"EveryProcessBeyondTheLimit", "mpiexec -n 3 ./vrp", "20000000", true}),
    [](const ::testing::TestParamInfo<MemoryLimitCase>& info) { return info.param.name; });

} // namespace
