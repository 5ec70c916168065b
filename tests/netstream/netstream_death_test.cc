// Broken invariants of the stream, in a single process. Only the dying child
// starts MPI, and no case sends anything (a process cannot message itself here).
#include "Quorra/netstream.hh"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

void start_mpi() {
    static char name[] = "netstream_death_tests";
    static char* argv[] = {name, nullptr};
    NetStream::init(1, argv);
}

const char* const kTargetCheck = "Assertion `p>=0' failed";
// '|' is literal here, not an alternative.
const char* const kKindCheck =
    "Assertion `stream_type==regular\\|\\|stream_type==packed\\|\\|stream_type==any' failed";

TEST(NetStreamDeath, NegativeTargetIsRejected) {
    NetStream ns;
    EXPECT_DEATH(ns << set_target(-1), kTargetCheck);
    EXPECT_DEATH(ns._set_target(-7), kTargetCheck);
    EXPECT_DEATH(__set_target(ns, -1), kTargetCheck);
}

TEST(NetStreamDeath, UnknownStreamKindIsRejected) {
    for (int kind : {2, -2, 100}) {
        SCOPED_TRACE(kind);
        NetStream ns;
        int pending = 0;
        EXPECT_DEATH(ns << wait(kind), kKindCheck);
        EXPECT_DEATH(probe(ns, kind, pending), kKindCheck);
    }
}

TEST(NetStreamDeath, ReadingInAWritingSectionIsRejected) {
    EXPECT_DEATH(
        {
            start_mpi();
            NetStream ns;
            int value = 0;
            ns << pack_begin << 1 >> value;
        },
        "Assertion `pack_out!=pack_in' failed");
}

// The packet fills the buffer exactly, then one more value must fail.
TEST(NetStreamDeath, PacketBeyondTheBufferIsRejected) {
    EXPECT_DEATH(
        {
            start_mpi();
            NetStream ns;
            ns << pack_begin;
            for (int i = 0; i < NetStream::pack_size / 4; ++i)
                ns << i;
            std::fprintf(stderr, "buffer full\n");
            ns << 0;
        },
        "buffer full.*Assertion `rvalue==0' failed");
    EXPECT_DEATH(
        {
            start_mpi();
            NetStream ns;
            // count prefix (4 bytes) + text + terminator = the whole buffer
            std::string text(NetStream::pack_size - 5, 't');
            ns << pack_begin << const_cast<char*>(text.c_str());
            std::fprintf(stderr, "text fits\n");
            ns << true;
        },
        "text fits.*Assertion `rvalue==0' failed");
}

// No packet arrived, so a read section has nothing to read.
TEST(NetStreamDeath, ReadingWithoutAPacketIsRejected) {
    EXPECT_DEATH(
        {
            start_mpi();
            NetStream ns;
            int value = 0;
            ns << pack_begin >> value;
        },
        "Assertion `rvalue==0' failed");
}

} // namespace
