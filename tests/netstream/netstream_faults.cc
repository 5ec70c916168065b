// Broken exchanges between two processes. Rank 0 must end on an assertion;
// each CTest entry matches the report it prints. Reaching the end is a failure.
#include "Quorra/netstream.hh"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A packet whose text count claims more than any receiver can hold.
void text_prefix_too_large(NetStream& ns, int rank) {
    if (rank == 1) {
        char buf[64];
        int pos = 0;
        int count = NetStream::pack_size + 1;
        MPI_Pack(&count, 1, MPI_INT, buf, sizeof buf, &pos, MPI_COMM_WORLD);
        MPI_Pack("abc", 4, MPI_CHAR, buf, sizeof buf, &pos, MPI_COMM_WORLD);
        MPI_Send(buf, pos, MPI_PACKED, 0, packed, MPI_COMM_WORLD);
    } else {
        std::vector<char> text(NetStream::pack_size);
        ns << set_source(1) << wait(packed) << pack_begin >> text.data();
    }
}

// A text read back as a single char would overflow it.
void text_read_as_char(NetStream& ns, int rank) {
    if (rank == 1) {
        ns << set_target(0) << pack_begin << "hello" << pack_end;
    } else {
        char c = 0;
        ns << set_source(1) << wait(packed) << pack_begin >> c;
    }
}

void write_after_read(NetStream& ns, int rank) {
    if (rank == 1) {
        ns << set_target(0) << pack_begin << 5 << pack_end;
    } else {
        int value = 0;
        ns << set_source(1) << set_target(1) << wait(packed) << pack_begin >> value << value;
    }
}

// Reading more values than the packet holds.
void read_past_packet(NetStream& ns, int rank) {
    if (rank == 1) {
        ns << set_target(0) << pack_begin << 5 << pack_end;
    } else {
        int value = 0;
        ns << set_source(1) << wait(packed) << pack_begin >> value;
        std::fprintf(stderr, "first value %d\n", value);
        ns >> value;
    }
}

// A regular text longer than the receive capacity.
void regular_text_too_long(NetStream& ns, int rank) {
    if (rank == 1) {
        std::string text(NetStream::pack_size, 'x');
        ns << set_target(0) << const_cast<char*>(text.c_str());
    } else {
        std::vector<char> text(NetStream::pack_size);
        ns << set_source(1) >> text.data();
    }
}

} // namespace

int main(int argc, char** argv) {
    NetStream::init(argc, argv);
    NetStream ns;
    const int rank = ns.my_pid();
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "text-prefix-too-large")
        text_prefix_too_large(ns, rank);
    else if (scenario == "text-read-as-char")
        text_read_as_char(ns, rank);
    else if (scenario == "write-after-read")
        write_after_read(ns, rank);
    else if (scenario == "read-past-packet")
        read_past_packet(ns, rank);
    else if (scenario == "regular-text-too-long")
        regular_text_too_long(ns, rank);
    else {
        std::fprintf(stderr, "unknown scenario '%s'\n", scenario.c_str());
        NetStream::finalize();
        return 2;
    }
    if (rank == 0)
        std::fprintf(stderr, "scenario '%s' ended without an assertion\n", scenario.c_str());
    NetStream::finalize();
    return rank == 0 ? 1 : 0;
}
