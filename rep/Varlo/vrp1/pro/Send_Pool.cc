/*
 * Keeps non-blocking MPI sends alive until they complete, and does the waiting around them. A slot
 * is taken with slot(), handed back through post(), rests in _in_flight while its sends run, and
 * moves to _spare when progress() finds them done. The waits poll and call pause() in between,
 * which itself calls progress(), so older sends advance meanwhile.
 */
#include "pro/Send_Pool.hh"

#include <sched.h>

#include <utility>

#include "pro/Mpi_Checked.hh"

namespace Varlo {

Send_Pool::Send_Pool(MPI_Comm comm) : _comm(comm), _pending_requests(0) {}

Send_Pool::~Send_Pool() {
    // MPI forbids these calls once it has been finalized, and a pool may outlive it.
    if (!mpi_running())
        return;
    for (auto& slot : _in_flight)
        for (MPI_Request& request : slot->requests)
            if (request != MPI_REQUEST_NULL)
                MPI_CHECKED(MPI_Request_free(&request));
}

std::unique_ptr<Send_Pool::Slot> Send_Pool::slot(std::size_t bytes, std::size_t requests) {
    std::unique_ptr<Slot> slot;
    if (_spare.empty()) {
        slot.reset(new Slot);
    } else {
        slot = std::move(_spare.back());
        _spare.pop_back();
    }
    // Reused slots keep their capacity.
    slot->bytes.resize(bytes);
    // MPI_Testall counts a null request as complete, so one that is never started does not hold
    // its slot back.
    slot->requests.assign(requests, MPI_REQUEST_NULL);
    return slot;
}

void Send_Pool::post(std::unique_ptr<Slot> slot) {
    _pending_requests += slot->requests.size();
    _in_flight.push_back(std::move(slot));
}

void Send_Pool::progress() {
    // Sends complete roughly in posting order; the rest are freed later.
    while (!_in_flight.empty()) {
        // A slot leaves only when all its requests are done, and an unfinished one keeps those
        // behind it in the queue.
        Slot& front = *_in_flight.front();
        int done = 0;
        MPI_CHECKED(MPI_Testall(static_cast<int>(front.requests.size()), front.requests.data(),
                                &done, MPI_STATUSES_IGNORE));
        if (!done)
            return;
        _pending_requests -= front.requests.size();
        _spare.push_back(std::move(_in_flight.front()));
        _in_flight.pop_front();
    }
}

void Send_Pool::make_room(std::size_t requests, const std::function<bool()>& absorb) {
    progress();
    Backoff backoff = Backoff::brief();
    // With 8000 pending, 300 more would exceed 8192, so this waits until at least 108 are gone. An
    // empty _in_flight also ends it, so a demand above the limit cannot wait forever.
    while (!_in_flight.empty() && _pending_requests + requests > max_pending_requests) {
        const bool took = absorb();
        progress();
        if (took)
            backoff.reset();
        else
            pause(backoff);
    }
}

void Send_Pool::complete() {
    await(
        [this] {
            progress();
            return _in_flight.empty();
        },
        Backoff::brief());
    _pending_requests = 0;
}

// MPI's blocking calls poll the transport for as long as they wait, a
// processor taken from the search. A receiver's queue holds a few dozen
// messages and a migrant is one message per tour entry, so a send left here
// may be what another process waits for.
void Send_Pool::pause(Backoff& backoff) {
    // Done first, so that the test below sees whether a send is still left.
    progress();
    if (_in_flight.empty())
        backoff.pause();
    else
        sched_yield();
}

void Send_Pool::await_request(MPI_Request& request) {
    await(
        [&request] {
            int done = 0;
            MPI_CHECKED(MPI_Test(&request, &done, MPI_STATUS_IGNORE));
            return done != 0;
        },
        Backoff::brief());
}

bool Send_Pool::queued(int source, int tag) {
    int pending = 0;
    MPI_CHECKED(MPI_Iprobe(source, tag, _comm, &pending, MPI_STATUS_IGNORE));
    return pending != 0;
}

MPI_Status Send_Pool::await_message(int source, int tag, Backoff backoff) {
    MPI_Status status;
    await(
        [&] {
            int pending = 0;
            MPI_CHECKED(MPI_Iprobe(source, tag, _comm, &pending, &status));
            return pending != 0;
        },
        backoff);
    return status;
}

void Send_Pool::discard(int source, int tag, MPI_Datatype type) {
    MPI_Status status = await_message(source, tag, Backoff::brief());
    int bytes = 0;
    MPI_CHECKED(MPI_Get_count(&status, type, &bytes));
    if (_scratch.size() < static_cast<std::size_t>(bytes))
        _scratch.resize(bytes);
    // status.MPI_SOURCE names the sender that was probed, so with MPI_ANY_SOURCE the receive still
    // goes to the sender whose message was measured.
    MPI_CHECKED(
        MPI_Recv(_scratch.data(), bytes, type, status.MPI_SOURCE, tag, _comm, MPI_STATUS_IGNORE));
}

} // namespace Varlo
