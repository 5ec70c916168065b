#include "pro/Shutdown_Alignment.hh"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "pro/Hosts.hh"
#include "pro/Mpi_Checked.hh"

namespace Varlo {

namespace {

// The only tag on the alignment's communicator besides the hand-over's.
const int greeting_tag = 2;

// Longer than a loaded machine takes to let every process leave an exchange.
const double shutdown_notice = 0.5;

double wall_clock() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

} // namespace

Shutdown_Alignment::Shutdown_Alignment(MPI_Comm comm)
    : _comm(comm), _mypid(0), _nb_proc(1), _spans_hosts(false) {
    MPI_CHECKED(MPI_Comm_rank(comm, &_mypid));
    MPI_CHECKED(MPI_Comm_size(comm, &_nb_proc));
    _spans_hosts = processes_on_this_host(comm) < _nb_proc;
}

void Shutdown_Alignment::align() const {
    if (!_spans_hosts || !mpi_running())
        return;
    greet_every_process();
    double moment = wall_clock() + shutdown_notice;
    MPI_CHECKED(MPI_Bcast(&moment, 1, MPI_DOUBLE, 0, _comm));
    // A host whose clock is far off waits no longer than the notice.
    const double wait = std::min(moment - wall_clock(), shutdown_notice);
    if (wait > 0)
        usleep(static_cast<useconds_t>(wait * 1e6));
}

void Shutdown_Alignment::greet_every_process() const {
    std::vector<int> greetings(static_cast<std::size_t>(_nb_proc), 0);
    std::vector<MPI_Request> requests;
    int mypid = _mypid;
    for (int other = 0; other < _nb_proc; other++) {
        if (other == _mypid)
            continue;
        requests.emplace_back();
        MPI_CHECKED(
            MPI_Irecv(&greetings[other], 1, MPI_INT, other, greeting_tag, _comm, &requests.back()));
        requests.emplace_back();
        MPI_CHECKED(MPI_Isend(&mypid, 1, MPI_INT, other, greeting_tag, _comm, &requests.back()));
    }
    MPI_CHECKED(
        MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE));
}

} // namespace Varlo
