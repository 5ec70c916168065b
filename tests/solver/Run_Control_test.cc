// A driver's control over the solvers: stop requests, time limits, feasible
// targets, the observer, and the best feasible plans kept beside the
// penalised best.
#include <gtest/gtest.h>

#include <vector>

#include "Quorra/random.hh"
#include "pro/Feasible_Best.hh"
#include "pro/Run_Control.hh"
#include "pro/Solver_Seq.hh"
#include "solver_fixture.hh"

namespace {

using solver_test::Config;
using solver_test::Setting;
using Varlo::Feasible_Best;
using Varlo::Run_Control;
using Varlo::Solution;
using Varlo::Solver_Seq;

// Records reports in two parallel vectors: entry i of both comes from the same call. The solver
// argument is ignored, so the record shows only when, and for which island, the control's observer
// was called.
struct Counting_Observer : Varlo::Run_Observer {
    std::vector<Varlo::uint32> generations;
    std::vector<int> islands;
    void reported(const Varlo::Solver&, int island, Varlo::uint32 generation) override {
        islands.push_back(island);
        generations.push_back(generation);
    }
};

// A stop request is static state of Run_Control, seen by every control. Without the clearing in
// TearDown, a request made in one test would cut short the trials of the next, also when the first
// test failed half way.
class RunControl : public testing::Test {
protected:
    void TearDown() override { Run_Control::clear_stop(); }
};

// A trial far too long to finish by its count, so in practice a rule of the control has to end it.
// The tests pass 4000000000 to run() itself, which is above the field's limit but still fits 32
// unsigned bits.
Config long_trial() {
    Config c;
    c.generations = 2000000000u; // a configuration field holds at most 2^31 - 1
    c.population = 10;
    c.offspring = 10;
    return c;
}

TEST_F(RunControl, EqualOffersGiveTheSameRecordInEitherOrder) {
    Setting setting("CMT01.txt", Config());
    Solution a(setting.pbm), b(setting.pbm);
    // b differs from a fresh plan in its first two places, so pos(0) tells below which of the two
    // the record kept.
    b.pos(0) = 2;
    b.pos(1) = 1;
    Feasible_Best first(setting.pbm), second(setting.pbm);
    // Both offers have fitness 7.0, so the tie falls to the lower generation: b with 20 beats a
    // with 30, although b's time and island number are higher. Without such a rule the record
    // would depend on the order in which offers arrive.
    first.offer(a, 7.0, 1, 30, 1.0f, 2, maximize);
    first.offer(b, 7.0, 1, 20, 2.0f, 3, maximize);
    second.offer(b, 7.0, 1, 20, 2.0f, 3, maximize);
    second.offer(a, 7.0, 1, 30, 1.0f, 2, maximize);
    for (const Feasible_Best* r : {&first, &second}) {
        EXPECT_EQ(r->generation(), 20u);
        EXPECT_EQ(r->island(), 3);
        EXPECT_EQ(r->solution().pos(0), 2);
    }
    // offer() returns whether the record was replaced. Fitness is compared before the generation:
    // 6.0 loses to 7.0 when maximizing, even from generation 1, and wins when minimizing.
    EXPECT_FALSE(first.offer(a, 6.0, 1, 1, 0.0f, 1, maximize));
    EXPECT_TRUE(first.offer(a, 6.0, 1, 1, 0.0f, 1, minimize));
}

TEST_F(RunControl, TrialMustEndOnRequestTimeOrTarget) {
    Setting setting("CMT01.txt", Config());
    Feasible_Best none(setting.pbm), good(setting.pbm);
    good.offer(Solution(setting.pbm), 100.0, 1, 0, 0.0f, 0, maximize);
    Run_Control control;
    // With no limit and no target set, neither a huge elapsed time nor a feasible plan ends the
    // trial.
    EXPECT_FALSE(control.trial_must_end(1e9f, good, maximize));
    // The limit is given in seconds, the elapsed time in microseconds: 2.0 becomes 2.0e6, so 1.9e6
    // goes on and exactly 2.0e6 ends.
    control.time_limit(2.0);
    EXPECT_FALSE(control.trial_must_end(1.9e6f, none, maximize));
    EXPECT_TRUE(control.trial_must_end(2.0e6f, none, maximize));
    Run_Control target;
    target.feasible_target(100.0);
    // An empty record meets no target. Once a plan is there, equality is enough: 100.0 reaches
    // 100.0.
    EXPECT_FALSE(target.trial_must_end(0.0f, none, maximize));
    EXPECT_TRUE(target.trial_must_end(0.0f, good, maximize));
    // The direction decides what reaching means: 100.0 falls short of 100.5 when maximizing but is
    // already past it when minimizing.
    target.feasible_target(100.5);
    EXPECT_FALSE(target.trial_must_end(0.0f, good, maximize));
    EXPECT_TRUE(target.trial_must_end(0.0f, good, minimize));
    // The first request is kept: a later 2 does not overwrite 15.
    Run_Control::request_stop(15);
    Run_Control::request_stop(2);
    EXPECT_EQ(Run_Control::stop_signal(), 15);
    // A control built after the request, with no rule of its own, still ends the trial, as the
    // request belongs to the class and not to an object.
    EXPECT_TRUE(Run_Control().trial_must_end(0.0f, none, maximize));
}

// The reason a trial must end: a signal before the clock, the clock before
// the target, the target before stagnation.
TEST_F(RunControl, EndReasonNamesTheFirstRuleThatHolds) {
    using Varlo::Trial_End;
    Setting setting("CMT01.txt", Config());
    Feasible_Best none(setting.pbm), good(setting.pbm);
    // The record dates from generation 5, and stagnation is counted from there.
    good.offer(Solution(setting.pbm), 100.0, 1, 5, 0.0f, 0, maximize);
    Run_Control control;
    EXPECT_EQ(control.end_reason(1e9f, good, 1000000, maximize), Trial_End::running);
    // With a stretch of 10, generation 14 is 9 past the record and runs on, while 15 is 10 past it
    // and ends. With no feasible plan the count starts at generation 0, so 10 is enough.
    control.stagnation(10);
    EXPECT_EQ(control.end_reason(0.0f, good, 14, maximize), Trial_End::running);
    EXPECT_EQ(control.end_reason(0.0f, good, 15, maximize), Trial_End::stagnation);
    EXPECT_EQ(control.end_reason(0.0f, none, 10, maximize), Trial_End::stagnation);
    // From here each step adds a stronger rule while the weaker ones still hold, so each answer
    // shows which rule takes precedence and not merely which one applies.
    control.feasible_target(100.0);
    EXPECT_EQ(control.end_reason(0.0f, good, 15, maximize), Trial_End::best_known);
    control.time_limit(1.0);
    EXPECT_EQ(control.end_reason(1.0e6f, good, 15, maximize), Trial_End::time_limit);
    Run_Control::request_stop(2);
    EXPECT_EQ(control.end_reason(1.0e6f, good, 15, maximize), Trial_End::signal);
    EXPECT_STREQ(Varlo::trial_end_name(Trial_End::best_known), "best_known");
    EXPECT_STREQ(Varlo::trial_end_name(Trial_End::time_limit), "time_limit");
}

// A solver notes the rule it ended a trial on, and forgets it when the
// next trial starts; a trial that runs to its generation count notes none.
TEST_F(RunControl, SolverNotesWhyItCutATrialShort) {
    using Varlo::Trial_End;
    Setting setting("CMT06.txt", long_trial());
    Solver_Seq solver(setting.pbm, *setting.params);
    Run_Control control;
    // The solver is handed the control's address, so rules changed on the object afterwards apply
    // to its next run. The control has to stay alive as long as the solver runs with it.
    solver.control(&control);
    control.stagnation(5);
    solver.run(4000000000u);
    EXPECT_EQ(control.ended(), Trial_End::stagnation);
    // The stagnation rule is set back to zero before the target is tried, so that the next reason
    // can only come from the target.
    control.stagnation(0);
    control.feasible_target(0.0);
    solver.run(4000000000u);
    EXPECT_EQ(control.ended(), Trial_End::best_known);
    Run_Control fresh;
    solver.control(&fresh);
    // 0.05 seconds, or 50000 microseconds.
    fresh.time_limit(0.05);
    solver.run(4000000000u);
    EXPECT_EQ(fresh.ended(), Trial_End::time_limit);
    // A limit of zero means no limit: the three generations run to their count, and the reason
    // left by the trial before is gone.
    fresh.time_limit(0.0);
    solver.run(3);
    EXPECT_EQ(fresh.ended(), Trial_End::running);
    Run_Control::request_stop(15);
    solver.run(4000000000u);
    EXPECT_EQ(fresh.ended(), Trial_End::signal);
}

// The control reads no random numbers: a run with one draws as a run without.
TEST_F(RunControl, ControlledRunDrawsAsAnUncontrolledOne) {
    Config c;
    c.generations = 40;
    c.population = 10;
    c.offspring = 10;
    Setting setting("CMT01.txt", c);
    Solver_Seq plain(setting.pbm, *setting.params);
    Solver_Seq controlled(setting.pbm, *setting.params);
    Run_Control control;
    controlled.control(&control);
    // Both solvers draw from one shared generator, so it is seeded again before each run, and the
    // runs follow one another instead of alternating. A single extra draw in the controlled run
    // would shift all later ones.
    random_seed(11);
    plain.run(40);
    random_seed(11);
    controlled.run(40);
    EXPECT_EQ(plain.global_best_cost(), controlled.global_best_cost());
    EXPECT_EQ(controlled.current_iteration(), 40u);
    // Without a control the solver keeps no feasible record at all.
    EXPECT_FALSE(plain.feasible_best_global().found());
}

TEST_F(RunControl, FeasibleBestIsFeasibleAndNoFeasibleParentBeatsIt) {
    Config c;
    c.generations = 60;
    c.population = 10;
    c.offspring = 10;
    Setting setting("CMT06.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    Run_Control control;
    solver.control(&control);
    random_seed(5);
    solver.run(60);
    const Feasible_Best& best = solver.feasible_best_trial();
    ASSERT_TRUE(best.found());
    EXPECT_TRUE(best.solution().feasible());
    // The fitness stored with the offer must match what the kept plan yields when evaluated again,
    // so plan and figure belong together.
    EXPECT_EQ(best.solution().fitness(), best.fitness());
    EXPECT_LE(best.generation(), 60u);
    EXPECT_EQ(best.trial(), 1u);
    // The overall best also counts infeasible plans at their penalised cost, so when maximizing it
    // can equal the feasible best or lie above it, but never below.
    EXPECT_GE(solver.global_best_cost(), best.fitness());
    const Varlo::Population& pop = solver.population();
    for (unsigned int i = 0; i < static_cast<unsigned int>(pop.parents().size()); i++) {
        if (pop.solution(i).feasible()) {
            EXPECT_LE(pop.fitness(i), best.fitness());
        }
    }
    // After a single trial the record over all trials and that of the trial must agree.
    EXPECT_EQ(solver.feasible_best_global().fitness(), best.fitness());
}

TEST_F(RunControl, StopRequestEndsTheTrialBeforeItsFirstGeneration) {
    Setting setting("CMT01.txt", long_trial());
    Solver_Seq solver(setting.pbm, *setting.params);
    Run_Control control;
    solver.control(&control);
    // The request comes before run(), so the rules have to be checked ahead of the first
    // generation for the count to stay at 0.
    Run_Control::request_stop(15);
    solver.run(4000000000u);
    EXPECT_EQ(solver.current_iteration(), 0u);
}

TEST_F(RunControl, TimeLimitEndsTheTrial) {
    Setting setting("CMT01.txt", long_trial());
    Solver_Seq solver(setting.pbm, *setting.params);
    Run_Control control;
    control.time_limit(0.2);
    solver.control(&control);
    solver.run(4000000000u);
    EXPECT_GT(solver.current_iteration(), 0u);
    // The last figure is measured inside the last generation, just before the limit.
    EXPECT_GE(solver.time_spent_trial(), 0.1e6f);
}

TEST_F(RunControl, ReachedTargetEndsTheTrialAtTheGenerationThatFoundIt) {
    Setting setting("CMT06.txt", long_trial());
    Solver_Seq solver(setting.pbm, *setting.params);
    Run_Control control;
    control.feasible_target(0.0); // any feasible plan
    Counting_Observer observer;
    control.observer(&observer);
    solver.control(&control);
    solver.run(4000000000u);
    ASSERT_TRUE(solver.feasible_best_trial().found());
    // The target is checked after every generation, so the trial stops at the one that set the
    // record. If that is generation 3, the observer has four reports, numbered 0 to 3.
    EXPECT_EQ(solver.current_iteration(), solver.feasible_best_trial().generation());
    // Once after the first evaluation, then after every generation.
    ASSERT_EQ(observer.generations.size(), solver.current_iteration() + 1u);
    // Generation numbers must run without gaps or repeats from 0, and the sequential solver
    // reports itself as island 0.
    for (std::size_t g = 0; g < observer.generations.size(); g++) {
        EXPECT_EQ(observer.generations[g], g);
        EXPECT_EQ(observer.islands[g], 0);
    }
}

} // namespace
