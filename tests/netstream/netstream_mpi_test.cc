// Runs under mpiexec with two or more processes; every process runs every
// test, so each test follows the same message pattern on all ranks and uses
// EXPECT (never ASSERT) to keep that pattern intact after a failure.
#include "Quorra/netstream.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

int g_argc = 0;
char** g_argv = nullptr;

class NetStreamMpi : public ::testing::Test {
protected:
    void SetUp() override {
        rank = ns.my_pid();
        size = ns.pnumber();
    }
    // Keeps one test's messages from reaching the next.
    void TearDown() override { MPI_Barrier(MPI_COMM_WORLD); }

    NetStream ns;
    int rank = -1;
    int size = 0;
};

// Extremes and an ordinary value of each type.
template <typename T> std::vector<T> samples() {
    if constexpr (std::is_same_v<T, bool>) {
        return {true, false, true};
    } else {
        return {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(),
                static_cast<T>(100) / static_cast<T>(7)};
    }
}

template <typename T> class NetStreamValues : public NetStreamMpi {};

using ValueTypes = ::testing::Types<bool, char, unsigned char, short, unsigned short, int,
                                    unsigned int, long, unsigned long, float, double, long double>;
TYPED_TEST_SUITE(NetStreamValues, ValueTypes);

// Rank 0 sends the samples as regular messages; rank 1 echoes them back in one packet.
TYPED_TEST(NetStreamValues, RoundTripRegularThenPacked) {
    const std::vector<TypeParam> values = samples<TypeParam>();
    NetStream& ns = this->ns;
    if (this->rank == 0) {
        ns << set_target(1) << set_source(1);
        for (TypeParam v : values)
            ns << v;
        ns << wait(packed) << pack_begin;
        for (TypeParam v : values) {
            TypeParam got{};
            ns >> got;
            EXPECT_EQ(got, v);
        }
        ns << pack_end;
    } else if (this->rank == 1) {
        ns << set_target(0) << set_source(0);
        std::vector<TypeParam> got(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            TypeParam g{};
            ns >> g;
            EXPECT_EQ(g, values[i]);
            got[i] = g;
        }
        ns << pack_begin;
        for (TypeParam g : got)
            ns << g;
        ns << pack_end;
    }
}

// Raw MPI on the receiving side pins the wire form down: tags, datatypes and
// the count that precedes every MPI_CHAR value inside a packet.
TEST_F(NetStreamMpi, WireFormOfRegularAndPackedMessages) {
    if (rank == 0) {
        char text[] = "hello";
        ns << set_target(1) << 5 << 2.5;
        ns << pack_begin << 7 << text << true << 'x' << 1.25 << pack_end;
    } else if (rank == 1) {
        MPI_Status status;
        int i = 0;
        double d = 0;
        MPI_Recv(&i, 1, MPI_INT, 0, regular, MPI_COMM_WORLD, &status);
        MPI_Recv(&d, 1, MPI_DOUBLE, 0, regular, MPI_COMM_WORLD, &status);
        EXPECT_EQ(i, 5);
        EXPECT_EQ(d, 2.5);

        std::vector<char> buf(NetStream::pack_size);
        MPI_Recv(buf.data(), NetStream::pack_size, MPI_PACKED, 0, packed, MPI_COMM_WORLD, &status);
        int bytes = 0;
        MPI_Get_count(&status, MPI_PACKED, &bytes);
        int pos = 0;
        auto unpack = [&](void* out, int count, MPI_Datatype type) {
            MPI_Unpack(buf.data(), bytes, &pos, out, count, type, MPI_COMM_WORLD);
        };
        int value = 0, count = 0;
        char chars[8] = {};
        unpack(&value, 1, MPI_INT);
        EXPECT_EQ(value, 7);
        unpack(&count, 1, MPI_INT);
        EXPECT_EQ(count, 6);
        unpack(chars, 6, MPI_CHAR);
        EXPECT_EQ(std::memcmp(chars, "hello", 6), 0);
        unpack(&count, 1, MPI_INT);
        EXPECT_EQ(count, 1);
        unpack(chars, 1, MPI_CHAR);
        EXPECT_EQ(chars[0], 1);
        unpack(&count, 1, MPI_INT);
        EXPECT_EQ(count, 1);
        unpack(chars, 1, MPI_CHAR);
        EXPECT_EQ(chars[0], 'x');
        unpack(&d, 1, MPI_DOUBLE);
        EXPECT_EQ(d, 1.25);
        EXPECT_EQ(pos, bytes);
    }
}

// A run of ints travels as the same ints one by one: inside a packet the
// bytes of single MPI_INT packs (read back here with raw MPI one at a time),
// outside one regular message per int; and single ints packed by the sender
// come back as a run.
TEST_F(NetStreamMpi, IntRunsTravelAsSingleInts) {
    const std::vector<int> run = {3, -1, 2147483647, 0, 65};
    if (rank == 0) {
        ns << set_target(1) << set_source(1);
        ns << pack_begin << 9;
        ns.put_ints(run.data(), static_cast<int>(run.size()));
        ns << 10 << pack_end;
        ns.put_ints(run.data(), static_cast<int>(run.size()));
        std::vector<int> back(run.size(), 0);
        int marker = 0;
        ns << wait(packed) << pack_begin;
        ns.get_ints(back.data(), static_cast<int>(back.size()));
        ns >> marker << pack_end;
        EXPECT_EQ(back, run);
        EXPECT_EQ(marker, 11);
    } else if (rank == 1) {
        std::vector<char> buf(NetStream::pack_size);
        MPI_Status status;
        MPI_Recv(buf.data(), NetStream::pack_size, MPI_PACKED, 0, packed, MPI_COMM_WORLD, &status);
        int bytes = 0, pos = 0, value = 0;
        MPI_Get_count(&status, MPI_PACKED, &bytes);
        std::vector<int> got;
        for (std::size_t i = 0; i < run.size() + 2; i++) {
            MPI_Unpack(buf.data(), bytes, &pos, &value, 1, MPI_INT, MPI_COMM_WORLD);
            got.push_back(value);
        }
        EXPECT_EQ(pos, bytes);
        std::vector<int> expected = {9};
        expected.insert(expected.end(), run.begin(), run.end());
        expected.push_back(10);
        EXPECT_EQ(got, expected);
        for (int v : run) {
            MPI_Recv(&value, 1, MPI_INT, 0, regular, MPI_COMM_WORLD, &status);
            EXPECT_EQ(value, v);
        }
        ns << set_target(0) << pack_begin;
        for (int v : run)
            ns << v;
        ns << 11 << pack_end;
    }
}

// Texts both ways, mixed with other values inside a packet.
TEST_F(NetStreamMpi, TextsRegularAndPacked) {
    const std::vector<std::string> texts = {"", "a", "route plan", std::string(5000, 'z')};
    if (rank == 0) {
        ns << set_target(1);
        for (const std::string& t : texts)
            ns << const_cast<char*>(t.c_str());
        ns << static_cast<void*>(const_cast<char*>("void text"));
        ns << pack_begin;
        for (size_t i = 0; i < texts.size(); ++i)
            ns << static_cast<int>(i) << const_cast<char*>(texts[i].c_str());
        ns << static_cast<void*>(const_cast<char*>("last")) << 'q' << pack_end;
    } else if (rank == 1) {
        std::vector<char> buf(NetStream::pack_size, '#');
        ns << set_source(0);
        for (const std::string& t : texts) {
            ns >> buf.data();
            EXPECT_EQ(std::string(buf.data()), t);
        }
        ns >> static_cast<void*>(buf.data());
        EXPECT_STREQ(buf.data(), "void text");
        ns << wait(packed) << pack_begin;
        for (size_t i = 0; i < texts.size(); ++i) {
            int index = -1;
            std::fill(buf.begin(), buf.end(), '#');
            ns >> index >> buf.data();
            EXPECT_EQ(index, static_cast<int>(i));
            EXPECT_EQ(std::string(buf.data()), texts[i]);
            // The terminator travels, nothing beyond it is written.
            EXPECT_EQ(buf[texts[i].size() + 1], '#');
        }
        char c = 0;
        ns >> static_cast<void*>(buf.data()) >> c >> pack_end;
        EXPECT_STREQ(buf.data(), "last");
        EXPECT_EQ(c, 'q');
    }
}

// A section opened to write fetches the incoming packet ahead of time: wait
// must then return at once, while probe (the MPI queue only) reports nothing.
TEST_F(NetStreamMpi, PendingPacketSatisfiesWaitButNotProbe) {
    if (rank == 0) {
        ns << set_source(1) << set_target(1) << wait(packed);
        ns << pack_begin << 22 << pack_end;
        int pending = -1;
        probe(ns, packed, pending);
        EXPECT_EQ(pending, 0);
        int got = 0;
        ns << wait(packed) << pack_begin >> got << pack_end;
        EXPECT_EQ(got, 11);
    } else if (rank == 1) {
        ns << set_target(0) << set_source(0);
        ns << pack_begin << 11 << pack_end;
        int got = 0;
        ns << wait(packed) << pack_begin >> got << pack_end;
        EXPECT_EQ(got, 22);
    }
}

TEST_F(NetStreamMpi, EmptySectionSendsNothing) {
    if (rank == 0) {
        ns << set_target(1) << pack_begin << pack_end;
        // Nested pack_begin is ignored: still one packet.
        ns << pack_begin << pack_begin << 42 << pack_end << pack_end;
    } else if (rank == 1) {
        std::vector<char> buf(NetStream::pack_size);
        MPI_Status status;
        MPI_Recv(buf.data(), NetStream::pack_size, MPI_PACKED, 0, packed, MPI_COMM_WORLD, &status);
        int bytes = 0, int_bytes = 0, pos = 0, value = 0;
        MPI_Get_count(&status, MPI_PACKED, &bytes);
        MPI_Pack_size(1, MPI_INT, MPI_COMM_WORLD, &int_bytes);
        EXPECT_EQ(bytes, int_bytes);
        MPI_Unpack(buf.data(), bytes, &pos, &value, 1, MPI_INT, MPI_COMM_WORLD);
        EXPECT_EQ(value, 42);
    }
}

TEST_F(NetStreamMpi, ProbeReportsWaitingMessagesByKind) {
    if (rank == 1) {
        int pending = -1;
        ns << set_source(0);
        probe(ns, regular, pending);
        EXPECT_EQ(pending, 0);
    }
    ns << barrier;
    if (rank == 0) {
        ns << set_target(1) << 5;
        ns << pack_begin << 6 << pack_end;
    } else if (rank == 1) {
        int pending = -1, value = 0;
        ns << wait(regular);
        probe(ns, regular, pending);
        EXPECT_NE(pending, 0);
        ns >> value;
        EXPECT_EQ(value, 5);
        ns << wait(any);
        probe(ns, any, pending);
        EXPECT_NE(pending, 0);
        probe(ns, regular, pending);
        EXPECT_EQ(pending, 0);
        probe(ns, packed, pending);
        EXPECT_NE(pending, 0);
        ns << pack_begin >> value << pack_end;
        EXPECT_EQ(value, 6);
        probe(ns, any, pending);
        EXPECT_EQ(pending, 0);
    }
}

// Every other rank reports to rank 0, which reads with the wildcard source.
TEST_F(NetStreamMpi, AnySourceTakesMessagesFromEveryProcess) {
    if (rank == 0) {
        std::set<int> regular_from, packed_from;
        ns << set_source(any_source);
        for (int i = 1; i < size; ++i) {
            int who = -1;
            ns >> who;
            regular_from.insert(who);
        }
        for (int i = 1; i < size; ++i) {
            int who = -1;
            double square = 0;
            ns << wait(packed) << pack_begin >> who >> square << pack_end;
            EXPECT_EQ(square, 1.0 * who * who);
            packed_from.insert(who);
        }
        std::set<int> expected;
        for (int i = 1; i < size; ++i)
            expected.insert(i);
        EXPECT_EQ(regular_from, expected);
        EXPECT_EQ(packed_from, expected);
    } else {
        ns << set_target(0) << rank;
        ns << pack_begin << rank << 1.0 * rank * rank << pack_end;
    }
}

// Each rank leaves a file before the barrier; after it every file must be there.
TEST_F(NetStreamMpi, BarrierWaitsForEveryProcess) {
    char dir[256] = "/tmp/netstream-barrier-XXXXXX";
    if (rank == 0 && mkdtemp(dir) == nullptr)
        dir[0] = '\0';
    MPI_Bcast(dir, sizeof dir, MPI_CHAR, 0, MPI_COMM_WORLD);
    if (rank != 0) // late on purpose, so that a barrier that does not wait is caught
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string mine = std::string(dir) + "/" + std::to_string(rank);
    if (FILE* f = std::fopen(mine.c_str(), "w"))
        std::fclose(f);
    ns << barrier;
    for (int r = 0; r < size; ++r) {
        const std::string other = std::string(dir) + "/" + std::to_string(r);
        EXPECT_EQ(access(other.c_str(), F_OK), 0) << other;
    }
    ns << barrier;
    std::remove(mine.c_str());
    ns << barrier;
    if (rank == 0)
        rmdir(dir);
}

// The flag covers one message or one packet, from this process as root.
TEST_F(NetStreamMpi, BroadcastFlagIsOneShot) {
    const int root = size - 1;
    if (rank == root) {
        ns << set_target(0) << broadcast << 7;
        EXPECT_FALSE(ns.broadcast);
        ns << 8;
        ns << broadcast << pack_begin << 3 << 2.5 << pack_end;
        EXPECT_FALSE(ns.broadcast);
        ns << pack_begin << 9 << pack_end;
    } else {
        int value = 0;
        MPI_Bcast(&value, 1, MPI_INT, root, MPI_COMM_WORLD);
        EXPECT_EQ(value, 7);
        if (rank == 0) {
            ns << set_source(root) >> value;
            EXPECT_EQ(value, 8);
        }
        int int_bytes = 0, double_bytes = 0, pos = 0;
        MPI_Pack_size(1, MPI_INT, MPI_COMM_WORLD, &int_bytes);
        MPI_Pack_size(1, MPI_DOUBLE, MPI_COMM_WORLD, &double_bytes);
        std::vector<char> buf(int_bytes + double_bytes);
        MPI_Bcast(buf.data(), int_bytes + double_bytes, MPI_PACKED, root, MPI_COMM_WORLD);
        double d = 0;
        MPI_Unpack(buf.data(), int_bytes + double_bytes, &pos, &value, 1, MPI_INT,
                   MPI_COMM_WORLD);
        MPI_Unpack(buf.data(), int_bytes + double_bytes, &pos, &d, 1, MPI_DOUBLE, MPI_COMM_WORLD);
        EXPECT_EQ(value, 3);
        EXPECT_EQ(d, 2.5);
        if (rank == 0) {
            ns << wait(packed) << pack_begin >> value << pack_end;
            EXPECT_EQ(value, 9);
        }
    }
}

TEST_F(NetStreamMpi, SettingsChainInBothDirections) {
    int target = -1, source = -1, pid = -1;
    ns << set_target(size - 1) << get_target(&target);
    ns >> set_source(any_source) >> get_source(&source);
    __my_pid(ns, &pid);
    EXPECT_EQ(target, size - 1);
    EXPECT_EQ(source, any_source);
    EXPECT_EQ(pid, rank);
    EXPECT_EQ(any, MPI_ANY_TAG);
    EXPECT_EQ(any_source, MPI_ANY_SOURCE);
    EXPECT_EQ(ns.get_communicator(), MPI_COMM_WORLD);
}

TEST_F(NetStreamMpi, InitTwiceKeepsMpiUp) {
    NetStream::init(g_argc, g_argv);
    NetStream second(g_argc, g_argv);
    int up = 0;
    MPI_Initialized(&up);
    EXPECT_TRUE(up);
    EXPECT_EQ(second.pnumber(), size);
    // Both streams still talk.
    if (rank == 0) {
        second << set_target(1) << 31;
    } else if (rank == 1) {
        int value = 0;
        second >> value;
        EXPECT_EQ(value, 31);
    }
}

// Ranks reversed in a split communicator: targets and sources follow it.
TEST_F(NetStreamMpi, GroupCommunicatorRenumbersProcesses) {
    MPI_Comm reversed = NetStream::create_group(MPI_COMM_WORLD, 0, size - 1 - rank);
    ns.set_communicator(reversed);
    EXPECT_EQ(ns.get_communicator(), reversed);
    EXPECT_EQ(ns.pnumber(), size);
    EXPECT_EQ(ns.my_pid(), size - 1 - rank);
    if (ns.my_pid() == 0) {
        ns << set_target(1) << rank;
    } else if (ns.my_pid() == 1) {
        int sender = -1;
        ns << set_source(0) >> sender;
        EXPECT_EQ(sender, size - 1);
    }
    MPI_Comm_free(&reversed);
}

// Rank 0 alone on one side, the others on the other side.
TEST_F(NetStreamMpi, InterGroupReachesTheRemoteGroup) {
    const int color = rank == 0 ? 0 : 1;
    MPI_Comm local = NetStream::create_group(MPI_COMM_WORLD, color, rank);
    MPI_Comm inter =
        NetStream::create_inter_group(local, 0, MPI_COMM_WORLD, color == 0 ? 1 : 0, 77);
    ns.set_communicator(inter);
    EXPECT_EQ(ns.pnumber(), color == 0 ? 1 : size - 1);
    if (rank == 0) {
        ns << set_target(0) << pack_begin << 123 << pack_end;
    } else if (rank == 1) {
        int value = 0;
        ns << set_source(0) << wait(packed) << pack_begin >> value << pack_end;
        EXPECT_EQ(value, 123);
    }
    MPI_Comm_free(&inter);
    MPI_Comm_free(&local);
}

// Other ranks print only their failures, tagged with the rank.
class RankFailurePrinter : public ::testing::EmptyTestEventListener {
public:
    explicit RankFailurePrinter(int rank) : rank_(rank) {}
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed())
            std::fprintf(stderr, "[rank %d] %s:%d: Failure\n%s\n", rank_,
                         result.file_name() ? result.file_name() : "?", result.line_number(),
                         result.summary());
    }

private:
    int rank_;
};

} // namespace

// MPICH unloads plugins (hwloc's) that keep allocations until exit; the fast
// unwinder stops at their frames, and only a full stack names the library
// that the leak suppressions list.
extern "C" __attribute__((used)) const char* __lsan_default_options() {
    return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_argc = argc;
    g_argv = argv;
    NetStream::init(argc, argv);
    int rank = 0, size = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    if (size < 2) {
        std::fprintf(stderr, "netstream tests need at least 2 processes\n");
        NetStream::finalize();
        return 1;
    }
    if (rank != 0) {
        ::testing::TestEventListeners& listeners =
            ::testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new RankFailurePrinter(rank));
    }
    const int local = RUN_ALL_TESTS();
    int global = 0;
    MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (rank == 0 && global != local)
        std::fprintf(stderr, "a test failed on another rank\n");
    NetStream::finalize();
    return global;
}
