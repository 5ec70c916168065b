// The migration ring skips process 0 and closes on itself with one island.
#include <gtest/gtest.h>

#include "pro/Ring.hh"

namespace {

struct RingCase {
    int nb_proc;
    int pid;
    int to;
    int from;
};

TEST(IslandRing, NeighboursSkipTheCoordinator) {
    const RingCase cases[] = {
        {2, 1, 1, 1},                             // one island: its own neighbour
        {3, 1, 2, 2}, {3, 2, 1, 1},               // two islands
        {4, 1, 2, 3}, {4, 2, 3, 1}, {4, 3, 1, 2}, // three islands
        {8, 7, 1, 6}, {8, 1, 2, 7},
    };
    for (const RingCase& c : cases) {
        EXPECT_EQ(Varlo::ring_successor(c.pid, c.nb_proc), c.to) << c.pid << " of " << c.nb_proc;
        EXPECT_EQ(Varlo::ring_predecessor(c.pid, c.nb_proc), c.from)
            << c.pid << " of " << c.nb_proc;
    }
}

} // namespace
