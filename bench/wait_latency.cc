// How late a waiting process notices a message, and what the wait costs it.
// Run with two processes: mpiexec -n 2 build/bench/wait_latency [MESSAGES]
// Process 1 sends packets at random intervals of 0 to 4 ms, each carrying its
// send time; process 0 waits for each with NetStream::_wait (sleeping between
// looks) and, in a second round, with MPI's blocking probe (as the stream
// waited before). For each round it prints the delay from the send to the
// moment the wait returned (median, 99th percentile, largest) and the share
// of a processor process 0 used meanwhile. First it prints what one sleep
// of half a millisecond costs this machine in processor time, and how long
// it really lasts.
#include <mpi.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Quorra/netstream.hh"

namespace {

double now_us() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double cpu_us() {
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
}

void sender(NetStream& ns, int messages) {
    std::srand(7);
    ns << set_target(0);
    for (int k = 0; k < messages; k++) {
        const long pause_us = std::rand() % 4000;
        struct timespec d = {0, pause_us * 1000};
        nanosleep(&d, nullptr);
        ns << pack_begin << now_us() << pack_end;
    }
}

void receiver(NetStream& ns, int messages, bool blocking, const char* name) {
    ns << set_source(1);
    std::vector<double> delays;
    const double cpu0 = cpu_us(), wall0 = now_us();
    for (int k = 0; k < messages; k++) {
        if (blocking) {
            MPI_Status status;
            MPI_Probe(1, packed, MPI_COMM_WORLD, &status);
        } else {
            ns._wait(packed);
        }
        const double noticed = now_us();
        double sent = 0;
        ns << pack_begin >> sent << pack_end;
        delays.push_back(noticed - sent);
    }
    const double cpu = cpu_us() - cpu0, wall = now_us() - wall0;
    std::sort(delays.begin(), delays.end());
    const std::size_t n = delays.size();
    std::printf("%-28s delay us: median %7.1f  p99 %7.1f  max %7.1f   process 0 cpu %5.1f%%\n",
                name, delays[n / 2], delays[(n * 99) / 100], delays[n - 1], 100.0 * cpu / wall);
}

// The processor time and the length of one sleep of `us` microseconds.
void sleep_cost(long us) {
    const int sleeps = 2000;
    std::vector<double> lengths;
    const double cpu0 = cpu_us();
    for (int k = 0; k < sleeps; k++) {
        const double t0 = now_us();
        struct timespec d = {0, us * 1000};
        nanosleep(&d, nullptr);
        lengths.push_back(now_us() - t0);
    }
    const double cpu = cpu_us() - cpu0;
    std::sort(lengths.begin(), lengths.end());
    std::printf("sleep of %ld us: lasts median %.0f us, p99 %.0f us; costs %.1f us of processor\n",
                us, lengths[sleeps / 2], lengths[(sleeps * 99) / 100], cpu / sleeps);
}

} // namespace

int main(int argc, char** argv) {
    NetStream::init(argc, argv);
    NetStream ns;
    const int messages = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (ns.pnumber() != 2 || messages < 1) {
        if (ns.my_pid() == 0)
            std::fprintf(stderr, "usage: mpiexec -n 2 wait_latency [MESSAGES]\n");
        NetStream::finalize();
        return 2;
    }
    if (ns.my_pid() == 0)
        sleep_cost(500);
    const struct {
        bool blocking;
        const char* name;
    } rounds[] = {{false, "sleeping wait (_wait)"}, {true, "blocking probe (MPI_Probe)"}};
    for (const auto& round : rounds) {
        MPI_Barrier(MPI_COMM_WORLD);
        if (ns.my_pid() == 1)
            sender(ns, messages);
        else
            receiver(ns, messages, round.blocking, round.name);
    }
    MPI_Barrier(MPI_COMM_WORLD);
    NetStream::finalize();
    return 0;
}
