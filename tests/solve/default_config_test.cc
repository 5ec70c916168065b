// The built-in configuration chosen by the instance's size: each entry up to
// its limit, the next one past it, the last for any size beyond; and every
// entry a configuration that reads and can run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "req/Problem.hh"
#include "solve/Default_Config.hh"

using namespace Varlo;

// Walks the table of built-in configurations and checks two things: which entry default_config_for
// picks at each limit, and that each entry's text parses into a SetUpParams that passes its own
// check. The first test works from the table's own limits, so it holds after entries are added;
// the second pins the shipped names and must change with the table.
TEST(DefaultConfig, ChosenByTheNumberOfCustomers) {
    int count = 0;
    const Builtin_Config* configs = builtin_configs(count);
    ASSERT_GE(count, 1);
    EXPECT_EQ(configs[count - 1].up_to, 0) << "the last takes any size";
    EXPECT_STREQ(default_config_for(1).name, configs[0].name);
    for (int i = 0; i + 1 < count; i++) {
        SCOPED_TRACE(configs[i].name);
        // A limit of 0 marks the open-ended last entry, so one found earlier would leave the
        // entries after it out of reach.
        ASSERT_GT(configs[i].up_to, 0);
        EXPECT_STREQ(default_config_for(configs[i].up_to).name, configs[i].name);
        EXPECT_STREQ(default_config_for(configs[i].up_to + 1).name, configs[i + 1].name);
    }
    EXPECT_STREQ(default_config_for(1000000).name, configs[count - 1].name);
}

TEST(DefaultConfig, TheShippedChoiceByNumberOfCustomers) {
    EXPECT_STREQ(default_config_for(100).name, "run/islands.cfg");
    // 600 and 601 sit on either side of the boundary between the two shipped entries.
    EXPECT_STREQ(default_config_for(600).name, "run/islands.cfg");
    EXPECT_STREQ(default_config_for(601).name, "run/regions.cfg");
    EXPECT_STREQ(default_config_for(3000).name, "run/regions.cfg");
    EXPECT_STREQ(default_config_for(100000).name, "run/regions.cfg");
}

TEST(DefaultConfig, EveryEntryReadsAndIsRunnable) {
    int count = 0;
    const Builtin_Config* configs = builtin_configs(count);
    Problem pbm;
    std::istringstream instance("2 10 1000 0 0\n0 0\n100 0 6\n100 1 6\n");
    instance >> pbm;
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(configs[i].name);
        Operator_Pool pool(pbm);
        SetUpParams setup(pool);
        std::istringstream text(configs[i].text);
        text >> setup;
        // Settings are resolved for ranks 0 to 15 before the check, so that a fault tied to one
        // island's rank shows up as well.
        for (int rank = 0; rank < 16; rank++)
            setup.for_island(rank);
        setup.check_runnable();
        EXPECT_GE(setup.intra_operators_size(), 1u);
    }
}
