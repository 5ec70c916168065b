#ifndef VARLO_PRO_SEND_POOL_HH
#define VARLO_PRO_SEND_POOL_HH

#include <mpi.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Quorra/backoff.hh"

namespace Varlo {

// The pending non-blocking sends of one process on one communicator, and
// every wait that must keep them moving.
//
// Contract: a send is posted as a slot (its bytes and its requests) and stays
// owned here until it completes; progress() frees completed slots for reuse,
// so steady traffic allocates nothing. At most max_pending_requests requests
// are pending at once (MPI's request pool is finite): make_room waits below
// that. A send that the transport could not hand over at once moves on only
// while this process calls MPI, and its receiver may be waiting for it, so
// every wait here polls with non-blocking calls and, while a send is left,
// only yields the processor between polls. Touches MPI and nothing else: it
// knows no message kinds beyond the tags it is given.
class Send_Pool {
public:
    struct Slot {
        std::vector<char> bytes;
        std::vector<MPI_Request> requests;
    };

    static const std::size_t max_pending_requests = 8192;

    explicit Send_Pool(MPI_Comm comm);
    // Frees the requests still open, if MPI is still running: such a send
    // belongs to a run that was cut short, and MPI finishes it alone.
    ~Send_Pool();
    Send_Pool(const Send_Pool&) = delete;
    Send_Pool& operator=(const Send_Pool&) = delete;

    MPI_Comm comm() const { return _comm; }

    // A slot of `bytes` bytes and `requests` null requests, reused if one is spare.
    std::unique_ptr<Slot> slot(std::size_t bytes, std::size_t requests);
    // Takes the slot whose requests have been started; it completes later.
    void post(std::unique_ptr<Slot> slot);
    // Frees the slots whose sends have completed, in posting order.
    void progress();
    // Waits until `requests` more fit under max_pending_requests. While it
    // waits it calls `absorb`, which takes in what others send this process
    // and returns whether it took anything, so that no two processes wait
    // for each other's room.
    void make_room(std::size_t requests, const std::function<bool()>& absorb);
    // Blocks until every posted send has completed.
    void complete();
    bool idle() const { return _in_flight.empty(); }

    // One pause of a wait: a sleep, or only a yield while a send is left.
    void pause(Backoff& backoff);
    // Waits until ready() holds, pausing in between.
    template <class Ready> void await(Ready ready, Backoff backoff) {
        await_ready(ready, [this, &backoff] { pause(backoff); });
    }
    void await_request(MPI_Request& request);
    // Non-blocking: a message of `tag` from `source` can be received now.
    bool queued(int source, int tag);
    // Blocks until a message of `tag` from `source` is there; its status.
    MPI_Status await_message(int source, int tag, Backoff backoff);
    // Takes the next message of `tag` from `source` and drops it.
    void discard(int source, int tag, MPI_Datatype type);

private:
    MPI_Comm _comm;
    std::deque<std::unique_ptr<Slot>> _in_flight;
    std::vector<std::unique_ptr<Slot>> _spare;
    std::size_t _pending_requests;
    std::vector<char> _scratch; // discarded messages land here
};

} // namespace Varlo

#endif
