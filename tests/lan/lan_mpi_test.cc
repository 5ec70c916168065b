// The distributed solver and the migration step between real processes. Runs
// under mpiexec with two or more processes; every process runs every test and
// takes part in every exchange, and the checks use EXPECT only, so that a
// failure on one process never leaves the others waiting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Quorra/netstream.hh"
#include "Varlo.hh"
#include "pro/Island_Link.hh"
#include "pro/Ring.hh"
#include "req/Penalty_Policy.hh"

namespace {

// The island's weights, as its routing policy prices plans.
const Varlo::Penalty_Weights& weights_of(const Varlo::Population& pop) {
    return dynamic_cast<const Varlo::Penalty_Policy&>(pop.policy()).weights();
}
} // namespace

using namespace Varlo;

namespace {

const std::string data = VRP_TEST_DATA;

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The tiny instance with its best known cost replaced: 1.0 cannot be reached.
std::string tiny_with_best(const std::string& best) {
    std::string text = file_text(data + "/tiny.txt");
    std::istringstream lines(text);
    std::string header;
    std::getline(lines, header);
    std::istringstream fields(header);
    std::string n, capacity, max_time, service;
    fields >> n >> capacity >> max_time >> service;
    return n + " " + capacity + " " + max_time + " " + service + " " + best + "\n" +
           text.substr(header.size() + 1);
}

const char* config = "General\n1\n10\n10\n10\n1\n0\n"
                     "Selections\n1 2\n4 0\n"
                     "Intra-Operators\n0 0.8\n1 0.2\n"
                     "Inter-Operators\n0 1 2 1 2 5 1\n"
                     "LAN-configuration\n1\n0\n1\n";

// Without migration nothing moves the stream's default source away from
// process 0, so a section opened to write a report could fetch a stop order.
const char* config_without_migration = "General\n1\n10\n10\n10\n1\n0\n"
                                       "Selections\n1 2\n4 0\n"
                                       "Intra-Operators\n0 0.8\n1 0.2\n"
                                       "LAN-configuration\n1\n0\n1\n";
bool g_without_migration = false;

// Sees how an island's trial ended.
class Test_Solver : public Solver_Lan {
public:
    using Solver_Lan::Solver_Lan;
    bool stop_order_seen() const { return final_phase; }
};

Problem* g_problem = nullptr;
Operator_Pool* g_pool = nullptr;
SetUpParams* g_params = nullptr;
Test_Solver* g_solver = nullptr;
int g_argc = 0;
char** g_argv = nullptr;

void load(const std::string& instance) {
    std::istringstream in(instance);
    std::string error;
    EXPECT_TRUE(g_problem->read(in, "instance", error)) << error;
}

void set_migration(const char* line) {
    std::string text = line;
    g_params->pool().inter_operator(0).setup(&text[0]);
}

// One solver for the whole binary: its destruction ends the message passing.
class LanEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_problem = new Problem;
        load(file_text(data + "/tiny.txt"));
        g_pool = new Operator_Pool(*g_problem);
        g_params = new SetUpParams(*g_pool);
        std::istringstream cfg(g_without_migration ? config_without_migration : config);
        cfg >> *g_params;
        g_solver = new Test_Solver(*g_problem, *g_params, g_argc, g_argv);
    }
    void TearDown() override {
        delete g_solver;
        delete g_params;
        delete g_pool;
        delete g_problem;
    }
};

class Lan : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        pid = g_solver->pid();
        nb_proc = g_solver->netstream().pnumber();
        g_params->synchronized(GetParam());
        g_params->refresh_global_state(1);
        g_params->check_asynchronous(1);
        set_migration("0 1 2 1 2 5 1");
    }
    int pid = -1;
    int nb_proc = 0;
};

std::string mode_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Synchronous" : "Asynchronous";
}

// For process 0 and island 1 every plan reaches the best known cost, for the
// other islands none does: island 1 ends its trial at once, and the others can
// only end on the coordinator's stop order. In synchronous mode they are also
// left waiting for migrants from island 1.
void load_only_island_1_can_stop() {
    load(tiny_with_best(g_solver->pid() <= 1 ? "1000.0" : "1.0"));
}

// Process 0 records a trial only when its generation count is the configured one.
void run_trial(uint32 generations) {
    g_params->nb_evolution_steps(generations);
    g_solver->run(generations);
}

const uint32 long_trial = 20000;

TEST_P(Lan, StopOrderEndsIslandsThatCannotStopThemselves) {
    load_only_island_1_can_stop();
    const int rows = g_solver->userstatistics().size();
    for (int trial = 0; trial < 3; trial++) {
        run_trial(long_trial);
        if (pid >= 1) {
            EXPECT_LT(g_solver->current_iteration(), long_trial) << "island " << pid;
        }
        if (pid >= 2) {
            EXPECT_TRUE(g_solver->stop_order_seen()) << "island " << pid;
        }
        if (pid == 0) {
            EXPECT_TRUE(g_solver->stop_order_seen());
        }
    }
    if (pid == 0) {
        EXPECT_EQ(g_solver->userstatistics().size(), rows + 3);
    }
    load(file_text(data + "/tiny.txt"));
}

// Stop orders and migrants of a stopped trial (also those sent to islands that
// had already ended) are still in flight when it ends; the next trial, which
// nobody can stop early, must run to its generation limit everywhere.
TEST_P(Lan, NothingOfOneTrialReachesTheNext) {
    const uint32 short_trial = 25;
    for (int round = 0; round < 4; round++) {
        load_only_island_1_can_stop();
        run_trial(long_trial);

        load(tiny_with_best("1.0"));
        run_trial(short_trial);
        if (pid >= 1) {
            EXPECT_EQ(g_solver->current_iteration(), short_trial) << "island " << pid;
        }
        EXPECT_FALSE(g_solver->stop_order_seen()) << "process " << pid << ", round " << round;
    }
    load(file_text(data + "/tiny.txt"));
}

// Many migrants per generation and trials shorter than the migration traffic:
// every trial completes on every process and process 0 records each one.
TEST_P(Lan, ShortTrialsWithHeavyMigrationComplete) {
    set_migration("0 1 8 1 2 0 1");
    g_params->check_asynchronous(3);
    load(tiny_with_best("1.0"));
    const int rows = g_solver->userstatistics().size();
    for (uint32 generations : {1u, 2u, 3u, 5u, 1u, 4u, 0u, 2u})
        run_trial(generations);
    if (pid == 0) {
        EXPECT_EQ(g_solver->userstatistics().size(), rows + 8);
    }
    load(file_text(data + "/tiny.txt"));
}

// Every selection number picks the emigrants and the solutions they replace.
TEST_P(Lan, EverySelectionPicksMigrants) {
    load(tiny_with_best("1.0"));
    const int rows = g_solver->userstatistics().size();
    const int selections = static_cast<int>(g_params->pool().selectors().size());
    for (int sel = 0; sel < selections; sel++) {
        const std::string line =
            "0 1 2 " + std::to_string(sel) + " 0 " + std::to_string(sel) + " 1";
        set_migration(line.c_str());
        run_trial(3);
    }
    if (pid == 0) {
        EXPECT_EQ(g_solver->userstatistics().size(), rows + selections);
    }
    load(file_text(data + "/tiny.txt"));
}

INSTANTIATE_TEST_SUITE_P(Modes, Lan, ::testing::Bool(), mode_name);

// A failure that only process 0 sees (its results file) reaches every process.
TEST(LanOutcome, EveryProcessGetsTheCoordinatorsVerdict) {
    const bool coordinator = g_solver->pid() == 0;
    EXPECT_FALSE(g_solver->share_outcome(!coordinator));
    EXPECT_TRUE(g_solver->share_outcome(coordinator));
}

// A trial whose migrant messages pass 2^31: the counts and the tallies of the
// end-of-trial hand-over keep them exactly, so each island still takes what
// its predecessor owes and the hand-over ends.
TEST(LanCounts, MigrantCountsPastThirtyTwoBitsAreHandedOverWhole) {
    NetStream& stream = g_solver->netstream();
    Island_Link link(stream);
    link.begin_trial();
    const Trial_Handover::message_count before = 3000000000LL;
    link.handover().count_from(before);
    const int pid = stream.my_pid();
    if (pid == 0) {
        link.finish_coordinator_trial(false);
        return;
    }
    const Solution migrant(*g_problem);
    link.channel().send_migrant(migrant, ring_successor(pid, stream.pnumber()));
    link.channel().send_migrant(migrant, ring_successor(pid, stream.pnumber()));
    link.finish_island_trial();
    const Trial_Handover::message_count expected = before + 2 * migrant.dimension();
    EXPECT_EQ(link.handover().migrant_messages_sent(), expected);
    EXPECT_EQ(link.handover().migrant_messages_received(), expected);
}

// The replacement rule, on the successor of island 1: one immigrant of known
// fitness meets a population whose parents all share one tour.
struct ReplacementCase {
    const char* name;
    int immigrant; // compared with the parents: -1 worse, 0 as good, 1 better
    bool replaces;
    bool through_stream; // the step given only a stream, not the solver's channel
};

void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.name; }

class MigrationReplacement : public ::testing::TestWithParam<ReplacementCase> {};

// A tour whose fitness compares with `base` as asked, and that differs from it.
// `base` has every customer on its first route and the separators behind.
Solution immigrant_for(const Solution& base, int compare) {
    Solution sol(base);
    const int n = static_cast<int>(base.dimension());
    if (compare == 0) {
        // Swapping the two separators at the end changes the tour, not the routes.
        std::swap(sol.pos(n - 1), sol.pos(n - 2));
        return sol;
    }
    const int customers = g_problem->nCustomers();
    for (int attempt = 0; attempt < 10000; attempt++) {
        if (compare > 0) {
            sol.initialize();
        } else {
            // Still one overloaded route, visited in another order.
            sol = base;
            for (int i = customers - 1; i > 0; i--)
                std::swap(sol.pos(i), sol.pos(rand_int(0, i)));
        }
        const double f = sol.fitness();
        if ((compare > 0 && f > base.fitness()) || (compare < 0 && f < base.fitness()))
            return sol;
    }
    ADD_FAILURE() << "no tour found";
    return sol;
}

TEST_P(MigrationReplacement, ImmigrantReplacesWhenAtLeastAsGood) {
    const ReplacementCase& c = GetParam();
    NetStream& stream = g_solver->netstream();
    const int pid = g_solver->pid();
    const int nb_proc = stream.pnumber();
    const int receiver = ring_successor(1, nb_proc);
    // Every process opens its link here: the constructor is collective.
    Island_Link link(stream);
    // Reception only: at generation 3 no emigrant leaves with rate 2.
    set_migration("0 2 1 0 0 0 0");
    MPI_Barrier(MPI_COMM_WORLD);

    Population pop(*g_problem, *g_params);
    pop.initialize();
    // All customers on one route, then the separators: a tour worth improving.
    Solution base(*g_problem);
    for (int i = 0; i < pop.parents().size(); i++)
        pop.solution(i) = base;
    pop.evaluate_parents();

    Solution expected(*g_problem);
    if (pid == 1) {
        expected = immigrant_for(base, c.immigrant);
        link.channel().send_migrant(expected, receiver);
        // Tell another receiver which tour to look for.
        if (receiver != 1)
            MPI_Send(&expected.pos(0), expected.dimension(), MPI_INT, receiver, 7, MPI_COMM_WORLD);
    }
    if (pid == receiver) {
        if (receiver != 1)
            MPI_Recv(&expected.pos(0), expected.dimension(), MPI_INT, 1, 7, MPI_COMM_WORLD,
                     MPI_STATUS_IGNORE);
        const Inter_Operator& migration = g_params->pool().inter_operator(0);
        if (c.through_stream) {
            // A step given only a stream reads a migrant once its first entry is there.
            while (!link.pool().queued(1, regular)) {
            }
            migration.execute(pop, 3, stream, false, 1);
        } else {
            // The whole migrant must be there before the step looks, or it
            // would leave it for a later generation.
            while (!link.channel().migrant_whole(expected.dimension())) {
            }
            migration.execute(pop, 3, link.channel(), false, 1);
        }
        int replaced = 0;
        for (int i = 0; i < pop.parents().size(); i++) {
            bool same = true;
            for (unsigned int k = 0; k < expected.dimension(); k++)
                same = same && pop.solution(i).pos(k) == expected.pos(k);
            replaced += same ? 1 : 0;
        }
        EXPECT_EQ(replaced, c.replaces ? 1 : 0);
        EXPECT_EQ(link.channel().migrant_waiting(1), false);
    }
    if (pid == 1)
        link.pool().complete();
    MPI_Barrier(MPI_COMM_WORLD);
}

INSTANTIATE_TEST_SUITE_P(Cases, MigrationReplacement,
                         ::testing::Values(ReplacementCase{"Worse", -1, false, false},
                                           ReplacementCase{"Equal", 0, true, false},
                                           ReplacementCase{"Better", 1, true, false},
                                           ReplacementCase{"WorseThroughStream", -1, false, true},
                                           ReplacementCase{"EqualThroughStream", 0, true, true},
                                           ReplacementCase{"BetterThroughStream", 1, true, true}),
                         [](const ::testing::TestParamInfo<ReplacementCase>& info) {
                             return info.param.name;
                         });

// With adaptive weights an island ranks its parents by its own weights, but
// what leaves it is judged by the fitness itself: island 1 holds one
// infeasible plan that its weights rank first and feasible copies of a plan
// that the fitness itself ranks first, and sends its best. The successor
// must receive the feasible plan. Needs a ring of two islands at least.
TEST(MigrationEmigrants, LeaveByTheFitnessItselfWhateverTheIslandsWeights) {
    NetStream& stream = g_solver->netstream();
    const int pid = g_solver->pid();
    const int nb_proc = stream.pnumber();
    if (nb_proc < 3)
        GTEST_SKIP() << "one island sends to itself";
    const int receiver = ring_successor(1, nb_proc);
    Island_Link link(stream);
    MPI_Barrier(MPI_COMM_WORLD);
    Operator_Pool pool(*g_problem);
    SetUpParams setup(pool);
    std::istringstream cfg("General\n1\n10\n4\n2\n1\n0\n"
                           "Selections\n1 2\n4 0\n"
                           "Intra-Operators\n1 0.2\n9 0 0.3\n"
                           "Inter-Operators\n0 1 1 4 0 5 0\n"
                           "LAN-configuration\n1\n0\n1\n");
    cfg >> setup;
    Solution feasible(*g_problem), infeasible(*g_problem);
    if (pid == 1) {
        Population pop(*g_problem, setup);
        pop.initialize();
        const Penalty_Weights w = weights_of(pop);
        // The best feasible of many random tours, and an infeasible one that
        // the island's weights rank above it and the fitness itself below.
        bool have_feasible = false, have_infeasible = false;
        Solution probe(*g_problem);
        for (int k = 0; k < 20000; k++) {
            probe.randomize();
            if (probe.feasible() && (!have_feasible || probe.fitness() > feasible.fitness())) {
                feasible = probe;
                have_feasible = true;
            }
        }
        for (int k = 0; k < 20000 && !have_infeasible; k++) {
            probe.randomize();
            if (!probe.feasible() && probe.fitness(w) > feasible.fitness(w) &&
                probe.fitness() < feasible.fitness()) {
                infeasible = probe;
                have_infeasible = true;
            }
        }
        EXPECT_TRUE(have_feasible && have_infeasible);
        pop.solution(0) = infeasible;
        for (int i = 1; i < pop.parents().size(); i++)
            pop.solution(i) = feasible;
        pop.evaluate_parents();
        pop.interchange(1, link.channel());
        MPI_Send(&feasible.pos(0), feasible.dimension(), MPI_INT, receiver, 7, MPI_COMM_WORLD);
        link.pool().complete();
    }
    if (pid == receiver) {
        MPI_Recv(&feasible.pos(0), feasible.dimension(), MPI_INT, 1, 7, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        stream << set_source(1);
        while (!link.channel().migrant_whole(feasible.dimension())) {
        }
        Solution arrived(*g_problem);
        link.channel().receive_migrant(arrived);
        bool same = true;
        for (unsigned int k = 0; k < feasible.dimension(); k++)
            same = same && arrived.pos(k) == feasible.pos(k);
        EXPECT_TRUE(same) << "the island's weights chose the emigrant";
    }
    MPI_Barrier(MPI_COMM_WORLD);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_argc = argc;
    g_argv = argv;
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]) == "--without-migration")
            g_without_migration = true;
    ::testing::AddGlobalTestEnvironment(new LanEnvironment);
    return RUN_ALL_TESTS();
}
