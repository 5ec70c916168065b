// Runs under mpiexec with 2 processes: a tour crosses between them as ints.
#include <gtest/gtest.h>

#include <vector>

#include "Quorra/netstream.hh"
#include "Quorra/random.hh"
#include "req/Solution.hh"
#include "req_support.hh"

using Varlo::Solution;
using namespace req_test;

namespace {

std::vector<int> sent_tour(const Varlo::Problem& pbm) {
    Solution s(pbm);
    random_seed(17);
    shuffle(s);
    return tour_of(s);
}

} // namespace

// Rank 0 sends a tour as regular messages; rank 1 sends it back in one packet
// together with a marker, which must follow the tour's ints exactly.
TEST(SolutionWire, TourTravelsAsIntsInTourOrder) {
    NetStream ns;
    auto pbm = problem_from_file("CMT01.txt");
    const std::vector<int> tour = sent_tour(*pbm);
    Solution s(*pbm);
    if (ns.my_pid() == 0) {
        set_tour(s, tour);
        ns << set_target(1) << set_source(1);
        ns << s;
        ns << wait(packed) << pack_begin;
        Solution back(*pbm);
        int marker = 0;
        ns >> back >> marker;
        ns << pack_end;
        EXPECT_EQ(tour_of(back), tour);
        EXPECT_EQ(marker, -5);
    } else if (ns.my_pid() == 1) {
        ns << set_target(0) << set_source(0);
        ns >> s;
        EXPECT_EQ(tour_of(s), tour);
        ns << pack_begin << s << -5 << pack_end;
    }
    MPI_Barrier(MPI_COMM_WORLD);
}

// With K route slots other than 16 the tour has n + K - 1 entries on the wire.
TEST(SolutionWire, TourOfOtherRouteSlotsTravelsWhole) {
    NetStream ns;
    for (int slots : {1, 5, 40}) {
        auto pbm = problem_from_file("CMT01.txt");
        pbm->route_slots(slots);
        Solution s(*pbm);
        random_seed(17 + slots);
        shuffle(s);
        const std::vector<int> tour = tour_of(s);
        ASSERT_EQ(tour.size(), static_cast<std::size_t>(50 + slots - 1));
        if (ns.my_pid() == 0) {
            ns << set_target(1) << set_source(1) << s;
            Solution back(*pbm);
            ns >> back;
            EXPECT_EQ(tour_of(back), tour) << slots;
        } else if (ns.my_pid() == 1) {
            Solution got(*pbm);
            ns << set_target(0) << set_source(0);
            ns >> got;
            EXPECT_EQ(tour_of(got), tour) << slots;
            ns << got;
        }
        MPI_Barrier(MPI_COMM_WORLD);
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    NetStream::init(argc, argv);
    const int local = RUN_ALL_TESTS();
    int global = 0;
    MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    NetStream::finalize();
    return global;
}
