// The stop condition: a trial ends once its best plan's travel distance
// (fitness turned back into cost, service times taken off) reaches the
// instance's best known cost, to within the rounding of published figures.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "req/StopCondition_1.hh"
#include "solver_fixture.hh"

namespace {

using solver_test::BookkeepingSolver;
using solver_test::Config;
using solver_test::Setting;

struct StopCase {
    const char* what;
    double travel; // distance without service times; the fitness is built from it
    bool stops;
};

// With n customers and 16 closed routes a plan's cost holds (n + 16) service times.
double fitness_of(double travel, int customers, int service) {
    return 10000000.0 - (travel + (customers + 16) * service);
}

void expect_cases(const char* instance_text, double best_known, const StopCase* cases,
                  std::size_t count) {
    std::istringstream instance(instance_text);
    Config config;
    config.population = 2;
    config.offspring = 2;
    Setting setting(instance, config);
    ASSERT_EQ(setting.pbm.best_cost(), best_known);
    BookkeepingSolver solver(setting.pbm, *setting.params);
    for (std::size_t i = 0; i < count; i++) {
        const StopCase& c = cases[i];
        solver.best_cost_trial(
            fitness_of(c.travel, setting.pbm.nCustomers(), setting.pbm.service_time()));
        EXPECT_EQ(Varlo::terminateQ(setting.pbm, solver, *setting.params), c.stops) << c.what;
        Varlo::StopCondition_1 stop;
        EXPECT_EQ(stop.EvaluateCondition(setting.pbm, solver, *setting.params), c.stops) << c.what;
    }
}

TEST(StopCondition, WithoutServiceTimeComparesTheFitnessAsADistance) {
    const StopCase cases[] = {
        {"exactly the published cost", 40.02, true},
        {"the unrounded optimum", 40.0228, true},
        {"just inside the rounding", 40.0249, true},
        {"just outside the rounding", 40.0251, false},
        {"one unit worse", 41.02, false},
        {"better than the published cost", 39.5, true},
    };
    expect_cases("6 10 999999 0 40.02\n5 5\n1 1 4\n2 8 3\n8 9 5\n9 2 2\n5 0 3\n9 6 4\n", 40.02,
                 cases, sizeof cases / sizeof cases[0]);
}

TEST(StopCondition, TakesOneServiceTimePerLegOffTheCost) {
    // 2 customers, service time 5: every plan's cost holds 18 x 5 = 90.
    const StopCase cases[] = {
        {"exactly the published cost", 20.5, true},
        {"just inside the rounding", 20.504, true},
        {"just outside the rounding", 20.506, false},
        {"the service times counted as travel", 110.5, false},
        {"better than the published cost", 19.0, true},
    };
    expect_cases("2 10 100 5 20.5\n0 0\n3 4 1\n6 8 1\n", 20.5, cases,
                 sizeof cases / sizeof cases[0]);
}

TEST(StopCondition, CountsTheServiceTimesOfTheProblemsRouteSlots) {
    // 2 customers, service time 5 and 4 route slots: the cost holds 6 x 5 = 30.
    std::istringstream instance("2 10 100 5 20.5\n0 0\n3 4 1\n6 8 1\n");
    Config config;
    config.population = 2;
    config.offspring = 2;
    Setting setting(instance, config);
    setting.pbm.route_slots(4);
    BookkeepingSolver solver(setting.pbm, *setting.params);
    const struct {
        double cost;
        bool stops;
    } cases[] = {{20.5 + 30, true}, {20.506 + 30, false}, {20.5 + 90, false}};
    for (const auto& c : cases) {
        solver.best_cost_trial(10000000.0 - c.cost);
        EXPECT_EQ(Varlo::terminateQ(setting.pbm, solver, *setting.params), c.stops) << c.cost;
    }
}

TEST(StopCondition, NeverHoldsAtTheStartOfATrial) {
    Config config;
    config.population = 2;
    config.offspring = 2;
    Setting setting("tiny.txt", config);
    BookkeepingSolver solver(setting.pbm, *setting.params);
    ASSERT_EQ(solver.best_cost_trial(), -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(Varlo::terminateQ(setting.pbm, solver, *setting.params));
    solver.best_cost_trial(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(Varlo::terminateQ(setting.pbm, solver, *setting.params));
}

} // namespace
