// The state report's one description: what an island packs from it, process
// 0 unpacks into it, field for field. Runs under mpiexec with two or more
// processes; process 1 sends, process 0 receives, the others look on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Quorra/netstream.hh"
#include "pro/Island_Link.hh"
#include "pro/State_Report.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"
#include "tiny_problem_main.hh"

using namespace Varlo;

namespace {

// Both tests build their Solutions from this pointer without a null check, so it must be set
// before they run.
Problem* g_problem = nullptr;

// Compares position by position, so the same cycle started elsewhere or run backwards counts as
// different: a tour has to arrive in exactly the order it was packed.
bool same_tour(const Solution& a, const Solution& b) {
    if (a.dimension() != b.dimension())
        return false;
    for (unsigned int i = 0; i < a.dimension(); i++)
        if (a.pos(static_cast<int>(i)) != b.pos(static_cast<int>(i)))
            return false;
    return true;
}

// Two tours that differ from each other and from a new solution's.
void distinct_tours(Solution& first, Solution& second) {
    const int n = static_cast<int>(first.dimension());
    // With n = 5 the first tour is 5 4 3 2 1 and the second 4 5 1 2 3. Both use each number of
    // 1..n once.
    for (int i = 0; i < n; i++) {
        first.pos(i) = n - i;
        second.pos(i) = (i + 3) % n + 1;
    }
}

TEST(StateReport, EveryFieldArrivesAsPacked) {
    NetStream stream;
    Island_Link link(stream); // collective: every process opens one
    const int pid = stream.my_pid();
    if (pid == 1) {
        Solution trial_best(*g_problem), current_best(*g_problem);
        distinct_tours(trial_best, current_best);
        int sender = -1;
        // The generation lies above 2147483647, the largest 32-bit signed int, so the upper half
        // of the unsigned range is covered too.
        unsigned int trial = 7, generation = 4000000000u, iteration_best = 13;
        microseconds time_best = 2.25f;
        // These are sums of powers of two, held exactly in binary, so the receiver can compare
        // with EXPECT_EQ and needs no tolerance. No two scalars of the state report are equal, so
        // two swapped fields would show.
        double best = 1.5, worst = -3.75, current = 4.125, current_worst = 5.5, average = 6.75,
               deviation = 7.875;
        // The list is matched by position, and neighbours such as worst and current share a type,
        // so swapping them would still compile.
        Outgoing_State_Report report{sender,         trial,     generation, best,    trial_best,
                                     iteration_best, time_best, worst,      current, current_best,
                                     current_worst,  average,   deviation};
        int reporter = 1, signal = 15, found = 1;
        double fitness = 9999.0625;
        unsigned int found_generation = 17;
        microseconds found_time = 8.5f;
        // The second tour travels again as the feasible solution, which is why found_solution is
        // checked against expected_current.
        Outgoing_Feasible_Report feasible{reporter,     signal,           found,     fitness,
                                          current_best, found_generation, found_time};
        // Both reports share one message, so the receiver has to unpack them in this order, state
        // report first.
        link.packets().begin();
        pack_fields(link.packets(), report);
        pack_fields(link.packets(), feasible);
        link.packets().send(0);
        link.pool().complete();
    }
    if (pid == 0) {
        // Every variable starts with something other than what process 1 sends, so a field that is
        // never unpacked fails its check.
        Solution trial_best(*g_problem), current_best(*g_problem);
        int sender = 0;
        unsigned int trial = 0, generation = 0, iteration_best = 0;
        microseconds time_best = 0.0f;
        double best = 0, worst = 0, current = 0, current_worst = 0, average = 0, deviation = 0;
        // The report refers to these locals: unpacking into it fills them, and the checks below
        // read them directly.
        State_Report report{sender,         trial,     generation, best,    trial_best,
                            iteration_best, time_best, worst,      current, current_best,
                            current_worst,  average,   deviation};
        int reporter = 0, signal = 0, found = 0;
        double fitness = 0;
        unsigned int found_generation = 0;
        microseconds found_time = 0.0f;
        Solution found_solution(*g_problem);
        Feasible_Report feasible{reporter,       signal,           found,     fitness,
                                 found_solution, found_generation, found_time};
        stream << set_source(1) << wait(packed) << pack_begin;
        unpack_fields(stream, report);
        unpack_fields(stream, feasible);
        stream << pack_end;

        // The expected tours are rebuilt here, not sent: distinct_tours depends only on the
        // dimension, so both processes get the same ones.
        Solution expected_trial(*g_problem), expected_current(*g_problem);
        distinct_tours(expected_trial, expected_current);
        EXPECT_EQ(sender, -1);
        EXPECT_EQ(trial, 7u);
        EXPECT_EQ(generation, 4000000000u);
        EXPECT_EQ(best, 1.5);
        EXPECT_TRUE(same_tour(trial_best, expected_trial));
        EXPECT_EQ(iteration_best, 13u);
        EXPECT_EQ(time_best, 2.25f);
        EXPECT_EQ(worst, -3.75);
        EXPECT_EQ(current, 4.125);
        EXPECT_TRUE(same_tour(current_best, expected_current));
        EXPECT_EQ(current_worst, 5.5);
        EXPECT_EQ(average, 6.75);
        EXPECT_EQ(deviation, 7.875);
        EXPECT_EQ(reporter, 1);
        EXPECT_EQ(signal, 15);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(fitness, 9999.0625);
        EXPECT_TRUE(same_tour(found_solution, expected_current));
        EXPECT_EQ(found_generation, 17u);
        EXPECT_EQ(found_time, 8.5f);
    }
    // Outside both branches, because a barrier returns only once every process has entered it, the
    // onlookers included.
    MPI_Barrier(MPI_COMM_WORLD);
}

// The description visits every field once, in wire order: thirteen and seven.
TEST(StateReport, DescriptionVisitsEachFieldOnce) {
    Solution a(*g_problem), b(*g_problem);
    int i1 = 0;
    unsigned int u1 = 0, u2 = 0, u3 = 0;
    microseconds f1 = 0;
    // Six doubles serve the state report and d[6] the feasible one, each with an address of its
    // own.
    double d[7] = {};
    State_Report report{i1, u1, u2, d[0], a, u3, f1, d[1], d[2], b, d[3], d[4], d[5]};
    std::vector<const void*> seen;
    // Fields are told apart by address, not value. The lambda must take a reference, as a by-value
    // parameter would give the address of a copy.
    report.each_field([&seen](const auto& field) { seen.push_back(&field); });
    const std::vector<const void*> order = {&i1,   &u1,   &u2, &d[0], &a,    &u3,  &f1,
                                            &d[1], &d[2], &b,  &d[3], &d[4], &d[5]};
    // Vector equality covers length and order, so a field skipped, visited twice or out of turn
    // fails.
    EXPECT_EQ(seen, order);

    int i2 = 0, i3 = 0;
    Feasible_Report feasible{i1, i2, i3, d[6], a, u1, f1};
    // Without this the thirteen addresses of the first report would stay in front of the seven
    // expected next.
    seen.clear();
    feasible.each_field([&seen](const auto& field) { seen.push_back(&field); });
    const std::vector<const void*> feasible_order = {&i1, &i2, &i3, &d[6], &a, &u1, &f1};
    EXPECT_EQ(seen, feasible_order);
}

} // namespace

int main(int argc, char** argv) { return run_with_tiny_problem(argc, argv, g_problem); }
