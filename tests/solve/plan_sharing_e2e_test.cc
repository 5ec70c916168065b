// Islands that share one plan, in a whole run of the real vrp-solve under
// mpiexec: the shipped configuration for regions with orders every 0.3 s,
// two trials on 1,800 customers, so that orders cross trial ends. The run
// ends well, and the plan it reports is a feasible plan of the instance
// whose cost, counted again by vrp-check, is the cost the summary gives.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/run_dir.hh"

namespace {

// The shipped configuration with the period of its plan sharing line set to
// `period` seconds; empty when it has no such line.
std::string with_period(const std::string& config, const std::string& period) {
    std::ostringstream out;
    bool inter = false, found = false;
    for (const std::string& line : lines_of(config)) {
        if (line.rfind("Inter-Operators", 0) == 0)
            inter = true;
        else if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0])))
            inter = false;
        if (inter && line.rfind("1 ", 0) == 0) {
            std::istringstream fields(line.substr(2));
            std::string old_period, least;
            fields >> old_period >> least;
            out << "1 " << period << " " << least << "\n";
            found = true;
            continue;
        }
        out << line << "\n";
    }
    return found ? out.str() : "";
}

// The number after `key` in the first line of `text` holding it; NaN if none.
double number_after(const std::string& text, const std::string& key) {
    for (const std::string& line : lines_of(text)) {
        const std::size_t at = line.find(key);
        if (at != std::string::npos)
            return std::strtod(line.c_str() + at + key.size(), nullptr);
    }
    return std::nan("");
}

TEST(PlanSharingRun, FeasiblePlanOfTheSummarysCostWithFourProcesses) {
    RunDir dir;
    dir.copy_in(VRP_TOOLS "/../run/regions.cfg", "regions.cfg");
    const std::string config = with_period(dir.read("regions.cfg"), "0.3");
    ASSERT_FALSE(config.empty()) << "run/regions.cfg has no plan sharing line";
    dir.write("share.cfg", config);
    ASSERT_EQ(RunDir::sh("'" VRP_TOOLS "/gen-large' 1800 -o '" + dir.dir() + "/L1800.vrp'"), 0);

    ASSERT_EQ(dir.run(VRP_MPIEXEC " -n 4 '" VRP_SOLVE "' L1800.vrp --config share.cfg "
                      "--trials 2 --time-limit 3 --seed 5 --sol best.sol --csv runs.csv",
                      150),
              0)
        << dir.err();

    ASSERT_EQ(RunDir::sh("cd '" + dir.dir() + "' && '" VRP_TOOLS
                         "/vrp-check' --strict L1800.vrp best.sol > check.txt 2>&1"),
              0)
        << dir.read("check.txt");
    const std::string check = dir.read("check.txt");
    EXPECT_NE(check.find("Feasible: yes"), std::string::npos) << check;
    const double checked = number_after(check, "Cost ");
    const double summary = number_after(dir.err(), "vrp-solve: best feasible plan: cost ");
    ASSERT_FALSE(std::isnan(checked)) << check;
    ASSERT_FALSE(std::isnan(summary)) << dir.err();
    // vrp-check prints two decimals.
    EXPECT_NEAR(checked, summary, 0.006) << dir.err();
    EXPECT_NEAR(number_after(dir.read("best.sol"), "Cost "), summary, 1e-6 * summary);
    EXPECT_NEAR(number_after(dir.out(), "Cost "), summary, 1e-6 * summary);

    // Both trials ran to their limit and found a feasible plan.
    const std::vector<std::string> rows = lines_of(dir.read("runs.csv"));
    ASSERT_EQ(rows.size(), 3u) << dir.read("runs.csv");
    for (std::size_t r = 1; r < rows.size(); r++)
        EXPECT_NE(rows[r].find(",finished,time_limit"), std::string::npos) << rows[r];
}

} // namespace
