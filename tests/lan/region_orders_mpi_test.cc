// The orders of islands that share one plan, between real processes: an
// island takes the latest of the orders waiting, drops orders that are no
// tour of its instance, and the end-of-trial hand-over takes what it left,
// so the next trial starts with nothing of the last. Runs under mpiexec with
// two or more processes; process 0 orders, every other process is an island.
// Checks use EXPECT, so a failure on one process leaves no other waiting.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Quorra/netstream.hh"
#include "pro/Island_Link.hh"
#include "pro/Region_Orders.hh"
#include "pro/Send_Pool.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"
#include "tiny_problem_main.hh"

using namespace Varlo;

namespace {

Problem* g_problem = nullptr;

const int kReadyTag = 9; // process 0 to an island: the orders before it have gone

std::vector<int> tour_of(const Solution& sol) {
    return std::vector<int>(sol.routes().get_first(), sol.routes().get_first() + sol.dimension());
}

// A tour of its own for each (island, order): the permutation numbered
// 8 * order + island, its digits picking from what is left of 1..dimension.
Solution order_plan(int island, int order) {
    Solution sol(*g_problem);
    std::vector<int> left;
    for (unsigned int v = 1; v <= sol.dimension(); v++)
        left.push_back(static_cast<int>(v));
    int number = 8 * order + island;
    for (int i = 0; !left.empty(); i++) {
        const int at = number % static_cast<int>(left.size());
        number /= static_cast<int>(left.size());
        sol.pos(i) = left[static_cast<std::size_t>(at)];
        left.erase(left.begin() + at);
    }
    return sol;
}

std::vector<int> order_part(int island, int order) {
    const int n = g_problem->nCustomers();
    return {(island + order) % n + 1, (island + order + 1) % n + 1};
}

// A communicator of the test's own, so that it can send beside the orders.
class Own_Comm {
public:
    Own_Comm() { MPI_Comm_dup(MPI_COMM_WORLD, &_comm); }
    ~Own_Comm() { MPI_Comm_free(&_comm); }
    MPI_Comm get() const { return _comm; }

private:
    MPI_Comm _comm = MPI_COMM_NULL;
};

int pid_of(MPI_Comm comm) {
    int pid = 0;
    MPI_Comm_rank(comm, &pid);
    return pid;
}

int size_of(MPI_Comm comm) {
    int size = 0;
    MPI_Comm_size(comm, &size);
    return size;
}

void send_ready(MPI_Comm comm, int island) {
    const int ready = 1;
    MPI_Send(&ready, 1, MPI_INT, island, kReadyTag, comm);
}

// The ready notice comes after the orders on the same communicator, so they
// are waiting once it is in.
void await_ready(MPI_Comm comm) {
    int ready = 0;
    MPI_Recv(&ready, 1, MPI_INT, 0, kReadyTag, comm, MPI_STATUS_IGNORE);
}

TEST(RegionOrders, IslandTakesTheLatestOrderAndDropsThoseBefore) {
    Own_Comm comm;
    const int pid = pid_of(comm.get()), nb_proc = size_of(comm.get());
    Send_Pool pool(comm.get());
    Region_Orders orders(pool, comm.get(), nb_proc);
    orders.begin_trial();
    const int kOrders = 4;
    if (pid == 0) {
        for (int island = 1; island < nb_proc; island++) {
            for (int k = 0; k < kOrders; k++)
                orders.send(island, order_plan(island, k), order_part(island, k));
            EXPECT_EQ(orders.sent_to(island), kOrders);
            send_ready(comm.get(), island);
        }
        EXPECT_EQ(orders.sent_to(0), 0);
        pool.complete();
        orders.begin_trial();
        for (int island = 0; island < nb_proc; island++)
            EXPECT_EQ(orders.sent_to(island), 0) << "a new trial counts from 0";
    } else {
        await_ready(comm.get());
        Solution plan(*g_problem);
        std::vector<int> part;
        EXPECT_TRUE(orders.take(plan, part));
        EXPECT_EQ(tour_of(plan), tour_of(order_plan(pid, kOrders - 1)));
        EXPECT_EQ(part, order_part(pid, kOrders - 1));
        // Nothing more waits: the plan and the part stay.
        EXPECT_FALSE(orders.take(plan, part));
        EXPECT_EQ(tour_of(plan), tour_of(order_plan(pid, kOrders - 1)));
        EXPECT_EQ(part, order_part(pid, kOrders - 1));
        // All were taken: none is owed.
        orders.take_owed(kOrders);
    }
    MPI_Barrier(comm.get());
}

// An order as ints, spoilt as a case says.
struct Corruption {
    const char* name;
    void (*spoil)(std::vector<int>& message, int n);
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

const Corruption corruptions[] = {
    {"LongerTour",
     [](std::vector<int>& m, int) {
         m[0]++;
         m.insert(m.begin() + 2, m[0]);
     }},
    {"ShorterTour",
     [](std::vector<int>& m, int) {
         m[0]--;
         m.erase(m.begin() + 2);
     }},
    {"PartLongerThanSent", [](std::vector<int>& m, int) { m[1]++; }},
    {"PartShorterThanSent", [](std::vector<int>& m, int) { m[1]--; }},
    {"NegativePartSize", [](std::vector<int>& m, int) { m[1] = -1; }},
    {"TourNotAPermutation", [](std::vector<int>& m, int) { m[3] = m[2]; }},
    {"TourNumberOutOfRange", [](std::vector<int>& m, int) { m[2] = 0; }},
    {"PartNamesTheDepot", [](std::vector<int>& m, int) { m.back() = 0; }},
    {"PartCustomerPastTheLast", [](std::vector<int>& m, int n) { m.back() = n + 1; }},
    {"HeaderOnly", [](std::vector<int>& m, int) { m.resize(2); }},
    {"OneInt", [](std::vector<int>& m, int) { m.resize(1); }},
    {"Empty", [](std::vector<int>& m, int) { m.clear(); }},
};

class RegionOrdersCorrupt : public testing::TestWithParam<Corruption> {};

// The latest order spoilt: the island takes nothing and keeps its plan and
// part, and the next sound order is taken as usual.
TEST_P(RegionOrdersCorrupt, LatestOrderThatIsNoTourIsDropped) {
    const Corruption& c = GetParam();
    Own_Comm comm;
    const int pid = pid_of(comm.get()), nb_proc = size_of(comm.get());
    Send_Pool pool(comm.get());
    Region_Orders orders(pool, comm.get(), nb_proc);
    orders.begin_trial();
    if (pid == 0) {
        for (int island = 1; island < nb_proc; island++) {
            orders.send(island, order_plan(island, 0), order_part(island, 0));
            const Solution plan = order_plan(island, 1);
            std::vector<int> message{static_cast<int>(plan.dimension()), 2};
            const std::vector<int> tour = tour_of(plan), part = order_part(island, 1);
            message.insert(message.end(), tour.begin(), tour.end());
            message.insert(message.end(), part.begin(), part.end());
            c.spoil(message, g_problem->nCustomers());
            MPI_Send(message.data(), static_cast<int>(message.size()), MPI_INT, island,
                     Region_Orders::kTag, comm.get());
            send_ready(comm.get(), island);
        }
        MPI_Barrier(comm.get());
        for (int island = 1; island < nb_proc; island++) {
            orders.send(island, order_plan(island, 2), order_part(island, 2));
            send_ready(comm.get(), island);
        }
        pool.complete();
    } else {
        Solution plan = order_plan(pid, 5);
        std::vector<int> part{4, 2};
        await_ready(comm.get());
        EXPECT_FALSE(orders.take(plan, part));
        EXPECT_EQ(tour_of(plan), tour_of(order_plan(pid, 5)));
        EXPECT_EQ(part, (std::vector<int>{4, 2}));
        MPI_Barrier(comm.get());
        await_ready(comm.get());
        EXPECT_TRUE(orders.take(plan, part));
        EXPECT_EQ(tour_of(plan), tour_of(order_plan(pid, 2)));
        EXPECT_EQ(part, order_part(pid, 2));
    }
    MPI_Barrier(comm.get());
}

INSTANTIATE_TEST_SUITE_P(Table, RegionOrdersCorrupt, testing::ValuesIn(corruptions),
                         [](const testing::TestParamInfo<Corruption>& info) {
                             return std::string(info.param.name);
                         });

// How an island met the orders of a trial before it ended.
enum class Taking { none, once, all };

// Orders still on their way when a trial ends are taken by the hand-over:
// the next trial starts with none waiting (the hand-over's notice came after
// them), and the island's first order is that trial's own.
TEST(RegionOrdersHandover, NothingOfOneTrialIsTakenInTheNext) {
    NetStream stream;
    Island_Link link(stream);
    const int pid = stream.my_pid(), nb_proc = stream.pnumber();
    const int kOrders = 3;
    int round = 0;
    for (Taking taking : {Taking::none, Taking::once, Taking::all, Taking::none}) {
        SCOPED_TRACE("round " + std::to_string(round));
        link.begin_trial();
        if (pid == 0) {
            for (int k = 0; k < kOrders; k++)
                for (int island = 1; island < nb_proc; island++)
                    link.region_orders().send(island, order_plan(island, 10 * round + k),
                                              order_part(island, k));
            link.finish_coordinator_trial(false);
        } else {
            Solution plan(*g_problem);
            std::vector<int> part;
            if (taking == Taking::once)
                while (!link.region_orders().take(plan, part)) {
                }
            if (taking == Taking::all)
                while (tour_of(plan) != tour_of(order_plan(pid, 10 * round + kOrders - 1)))
                    link.region_orders().take(plan, part);
            link.finish_island_trial();
        }
        // The trial's closing barrier, as the solver has it: no order of the
        // next trial is sent before every island is through its hand-over.
        MPI_Barrier(MPI_COMM_WORLD);

        // The next trial: nothing waits at its start, then one order of its own.
        link.begin_trial();
        if (pid != 0) {
            Solution plan(*g_problem);
            std::vector<int> part;
            EXPECT_FALSE(link.region_orders().take(plan, part)) << "an order of the trial before";
        }
        MPI_Barrier(MPI_COMM_WORLD);
        if (pid == 0) {
            for (int island = 1; island < nb_proc; island++)
                link.region_orders().send(island, order_plan(island, 10 * round + 9),
                                          order_part(island, 9));
            for (int island = 1; island < nb_proc; island++)
                EXPECT_EQ(link.region_orders().sent_to(island), 1);
            link.finish_coordinator_trial(false);
        } else {
            Solution plan(*g_problem);
            std::vector<int> part;
            while (!link.region_orders().take(plan, part)) {
            }
            EXPECT_EQ(tour_of(plan), tour_of(order_plan(pid, 10 * round + 9)));
            EXPECT_EQ(part, order_part(pid, 9));
            link.finish_island_trial();
        }
        MPI_Barrier(MPI_COMM_WORLD);
        round++;
    }
}

} // namespace

int main(int argc, char** argv) { return run_with_tiny_problem(argc, argv, g_problem); }
