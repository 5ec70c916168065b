// Start-up of the real executable: finding Config.cfg, opening the files it
// names, and the errors for everything that can be missing or too long.
#include <gtest/gtest.h>

#include <string>

#include "run_dir.hh"

namespace {

const std::string data = VRP_TEST_DATA;

const char* tiny_config =
    "General\n2\n30\n10\n10\n1\n0\n"
    "Selections\n1 2\n4 0\n"
    "Intra-Operators\n0 0.8\n1 0.2\n"
    "Inter-Operators\n0 5 1 1 2 5 1\n"
    "LAN-configuration\n5\n0\n1\n";

// A run directory with the program, a configuration and the tiny instance.
class Startup : public ::testing::Test {
protected:
    RunDir run;
    void SetUp() override {
        run.install_program();
        run.write("Ske.cfg", tiny_config);
        run.copy_in(data + "/tiny.txt", "tiny.txt");
    }
};

const std::string message2 = "Error: It's imposible find Configuration file !!";
const std::string message9 = "Error: It is imposible find the Maxcut file (Maxcut.txt) !!";

TEST_F(Startup, MissingConfigCfgEndsWithMessage2) {
    EXPECT_EQ(run.run("./vrp"), 255);
    EXPECT_EQ(run.out(), "\n" + message2 + "\n\n \n");
}

struct BadConfigCase {
    const char* name;
    const char* config_cfg;
    int status;
    const char* expected; // in standard output, or in the error stream when status is 255 without a message
};

class BadConfigCfg : public Startup, public ::testing::WithParamInterface<BadConfigCase> {};

TEST_P(BadConfigCfg, EndsWithStatus255AndSaysWhy) {
    const BadConfigCase& c = GetParam();
    run.write("Config.cfg", c.config_cfg);
    EXPECT_EQ(run.run("./vrp"), c.status);
    EXPECT_NE((run.out() + run.err()).find(c.expected), std::string::npos)
        << "out: " << run.out() << "\nerr: " << run.err();
}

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
        BadConfigCase{"LineTooLong", "Ske.cfg\ntiny.txt\nresults-of-a-very-long-name-"
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                      "xxxxxxxxxxxxxxxxxxxxx.txt\n", 255, "does not fit in 199 characters"}),
    [](const ::testing::TestParamInfo<BadConfigCase>& info) { return info.param.name; });

TEST_F(Startup, ExecutableDirectoryTooLongIsReported) {
    std::string deep;
    while (deep.size() < 210)
        deep += "a-long-directory-name/";
    run.install_program(deep);
    EXPECT_EQ(run.run("./" + deep + "vrp"), 255);
    EXPECT_NE(run.err().find("directory of the executable does not fit"), std::string::npos)
        << run.err();
}

TEST_F(Startup, ConfigCfgIsFoundBesideTheExecutableNotInTheWorkingDirectory) {
    run.install_program("bin");
    run.write("bin/Config.cfg", "Ske.cfg\nnothere.txt\nres.txt\n");
    run.copy_in(data + "/tiny.txt", "bin/Ske.cfg");
    // Started through PATH from another directory: argv[0] holds no '/'.
    EXPECT_EQ(run.run("env PATH=\"$PWD/bin:$PATH\" vrp"), 255);
    EXPECT_NE(run.out().find(message9), std::string::npos) << run.out();
}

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

TEST_F(Startup, CrLfConfigCfgIsAccepted) {
    run.write("Config.cfg", "Ske.cfg\r\ntiny.txt\r\nres.txt\r\n");
    EXPECT_EQ(run.run("./vrp"), 0) << run.out() << run.err();
    EXPECT_NE(run.read("res.txt").find("STATISTICS OF TRIALS"), std::string::npos);
}

TEST_F(Startup, UnwritableResultsFileEndsWithMessage2AfterTheReport) {
    run.write("Config.cfg", "Ske.cfg\ntiny.txt\nno-such-dir/res.txt\n");
    EXPECT_EQ(run.run("./vrp"), 255);
    const std::string out = run.out();
    const std::size_t solution = out.find("Solucion: ");
    ASSERT_NE(solution, std::string::npos) << out;
    EXPECT_NE(out.find(message2, solution), std::string::npos);
}

} // namespace

namespace {

TEST_F(Startup, MalformedInstanceNamesTheFileAndTheLine) {
    run.copy_in(data + "/instance-short-customer.txt", "broken.txt");
    run.write("Config.cfg", "Ske.cfg\nbroken.txt\nres.txt\n");
    EXPECT_EQ(run.run("./vrp"), 255);
    EXPECT_NE(run.err().find("broken.txt: line "), std::string::npos) << run.err();
    EXPECT_EQ(run.out().find("Solucion"), std::string::npos);
}

} // namespace
