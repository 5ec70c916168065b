#ifndef VARLO_PRO_MIGRANT_CHANNEL_HH
#define VARLO_PRO_MIGRANT_CHANNEL_HH

#include <cstddef>
#include <deque>

class NetStream;

namespace Varlo {

class Send_Pool;
class Solution;
class Stop_Orders;
class Trial_Handover;

// What the migration step of an island sends and receives through: migrants
// to the ring successor and from the predecessor, in the stream's wire form
// (one `regular` MPI_INT message per tour entry, in tour order, nothing
// else). Sends go through the send pool and never wait for the receiver; the
// counts go to the hand-over; a synchronous wait gives up on a stop order or
// on a predecessor that has ended its trial. It owns no MPI resource: the
// link that builds it owns the pool, the stop orders and the hand-over.
class Migrant_Channel {
public:
    // What a synchronous wait for a migrant ended with.
    enum Arrival {
        migrant_arrived, // a migrant from the predecessor can be read now
        stop_arrived,    // the coordinator's stop order has arrived in this trial
        predecessor_done // the predecessor has ended its trial and owes nothing more
    };

    // How long the channel lives. A channel of the whole run keeps migrant
    // entries that arrive before their migrant is read; a channel of one
    // migration step cannot, so it takes entries in only to read them at
    // once, as the stream does: a migrant is read as soon as its first entry
    // is there, waiting for the rest.
    enum Span { one_step, whole_run };

    Migrant_Channel(NetStream& stream, Send_Pool& pool, Stop_Orders& stops,
                    Trial_Handover& handover, Span span);
    Migrant_Channel(const Migrant_Channel&) = delete;
    Migrant_Channel& operator=(const Migrant_Channel&) = delete;

    // The stream whose default target and source the migration step sets.
    NetStream& stream() { return _stream; }

    // Forgets what was taken in during the previous trial.
    void begin_trial() { _backlog.clear(); }

    // A copy of the tour goes out at once, entry by entry. Beyond the pool's
    // room it waits, taking in the predecessor's migrants meanwhile so that
    // the ring keeps moving.
    void send_migrant(const Solution& sol, int to);
    // Non-blocking: whether a migrant from `from` can be read now.
    bool migrant_waiting(int from);
    // Non-blocking: takes in what the predecessor's migrants have delivered
    // so far and tells whether a whole migrant of `entries` entries is here,
    // so that reading it will not wait for the rest (for a one-step channel:
    // whether its first entry is).
    bool migrant_whole(std::size_t entries);
    // Blocks until a migrant from `from` is there, but gives up as soon as
    // the stop order arrives or `from` is known to have sent its last one.
    Arrival wait_migrant(int from);
    // Reads one migrant with the stream (whose default source must be `from`).
    void receive_migrant(Solution& sol);
    // Lets the pool free the sends that have completed.
    void progress();

private:
    // Moves the predecessor's waiting migrant entries from MPI into _backlog;
    // whether it took any.
    bool absorb_migrants();

    NetStream& _stream;
    Send_Pool& _pool;
    Stop_Orders& _stops;
    Trial_Handover& _handover;
    int _mypid;
    int _nb_proc;
    Span _span;
    std::deque<int> _backlog; // migrant entries taken in while waiting to send
};

} // namespace Varlo

#endif
