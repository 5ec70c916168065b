#ifndef VARLO_PRO_ISLAND_LINK_HH
#define VARLO_PRO_ISLAND_LINK_HH

#include <mpi.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Backoff;
class NetStream;

namespace Varlo {

class Solution;

// The sending and end-of-trial side of the distributed protocol, beside the
// message stream. Every send is non-blocking, so that no process ever waits
// for a receiver to post its receive, and is completed before the trial's
// closing barrier. The wire forms stay the stream's own: a migrant is one
// `regular` MPI_INT message per tour entry, a report or a stop order one
// `packed` message, so receivers read them with the stream unchanged.
//
// A trial ends with a hand-over on a communicator of its own (a duplicate of
// the stream's): each island tells its ring successor how many migrant
// messages it sent, and process 0 tells each island how many stop orders it
// sent. Each receiver then takes exactly what is still owed to it, so nothing
// of one trial is left over for the next, whatever has arrived by then.
class Island_Link {
public:
    // What a synchronous wait for a migrant ended with.
    enum Arrival {
        migrant_arrived, // a migrant from the predecessor can be read now
        stop_arrived,    // the coordinator's stop order has arrived in this trial
        predecessor_done // the predecessor has ended its trial and owes nothing more
    };

    // Collective over the stream's communicator (it duplicates it), so every
    // process of the group opens its link at the same point.
    explicit Island_Link(NetStream& stream);
    // Frees the requests and the communicator, if MPI is still running.
    ~Island_Link();
    Island_Link(const Island_Link&) = delete;
    Island_Link& operator=(const Island_Link&) = delete;

    // The link opened for this stream, or else one made for it on first use,
    // which sends the same way but does no end-of-trial hand-over.
    static Island_Link& of(NetStream& stream);

    // Ring neighbours among the islands 1 .. nb_proc - 1; process 0 is skipped.
    static int successor(int pid, int nb_proc);
    static int predecessor(int pid, int nb_proc);

    // Forgets the counts of the previous trial.
    void begin_trial();

    // A copy of the tour goes out at once, entry by entry.
    void send_migrant(const Solution& sol, int to);
    // Non-blocking: whether a migrant from `from` can be read now.
    bool migrant_waiting(int from);
    // Non-blocking: takes in what the predecessor's migrants have delivered so
    // far and tells whether a whole migrant of `entries` entries is here, so
    // that reading it will not wait for the rest.
    bool migrant_whole(std::size_t entries);
    // At most this many send requests are pending at once; beyond it a sender
    // waits, taking in its own predecessor's migrants meanwhile so that the
    // ring keeps moving (MPI's request pool is finite).
    static const std::size_t max_pending_requests = 8192;
    // Blocks until a migrant from `from` is there, but gives up as soon as the
    // stop order arrives or `from` is known to have sent its last one.
    Arrival wait_migrant(int from);
    // Reads one migrant with the stream (whose default source must be `from`).
    void receive_migrant(NetStream& stream, Solution& sol);

    // Non-blocking: takes a stop order from process 0 if one is waiting.
    bool take_stop_order();
    // Process 0: blocks until a packet from `source` (any_source allowed) can
    // be read, sleeping in between only while no send of its own is left:
    // a stop order that the island's queue could not take yet moves on only
    // when process 0 calls MPI.
    void await_packet(int source);
    // A stop order has been taken in this trial.
    bool stopped() const { return _stop_orders_received > 0; }

    // A packet in the stream's packed form, sent with send_packet.
    void begin_packet();
    void pack(int value);
    void pack(unsigned int value);
    void pack(float value);
    void pack(double value);
    void pack(const Solution& sol);
    void send_packet(int target);

    // Process 0: a stop order (a packet holding `sol`) to `island`.
    void send_stop_order(const Solution& sol, int island);

    // Island: the final report has gone out; hands over the count of migrant
    // messages to the successor, takes what the predecessor and process 0
    // still owe and completes every send of the trial.
    void finish_island_trial();
    // Process 0: after the last final report; tells every island whether a
    // stop order went to it and completes every send of the trial.
    void finish_coordinator_trial(bool stop_orders_sent);
    // Discards single messages still waiting from any source; after the
    // hand-over there are none, so this only guards against a broken peer.
    void discard_waiting();

    // Collective: every process gets process 0's `ok`.
    bool share_outcome(bool ok);

    // Collective, last before the message passing ends: when the group spans
    // several hosts, every process exchanges one message with every other
    // one, then waits for one moment agreed on with process 0, so that all
    // start the library's shut-down together.
    void align_shutdown();

    // The processes of `comm` that share this one's host, this one included.
    static int processes_on_this_host(MPI_Comm comm);

    // Frees the buffers of sends that have completed.
    void progress();
    // Blocks until every send has completed.
    void complete_sends();

    // Migrant messages of one trial; a long trial can pass 2^31 of them.
    using message_count = std::int64_t;

    // For tests: the counts of this trial, and counts as if `count` migrant
    // messages had already gone each way in it.
    message_count migrant_messages_sent() const { return _sent_to_successor; }
    message_count migrant_messages_received() const { return _received_from_predecessor; }
    void count_from(message_count count);

private:
    struct Send_Slot {
        std::vector<char> bytes;
        std::vector<MPI_Request> requests;
    };

    // A link without the hand-over, for a stream that no solver opened.
    Island_Link(NetStream& stream, bool);
    std::unique_ptr<Send_Slot> new_slot(std::size_t bytes, std::size_t requests);
    void post(std::unique_ptr<Send_Slot> slot);
    void poll_tally();
    bool regular_queued(int from);
    // Moves the predecessor's waiting migrant entries from MPI into _backlog.
    void absorb_migrants();
    // Waits until `requests` more sends fit under max_pending_requests.
    void make_room(std::size_t requests);
    void receive_tally();
    // Waits, without holding the processor, until a message is there.
    MPI_Status await_message(int source, int tag, Backoff backoff);
    // One pause of a wait: a sleep, or only a yield while a send is left.
    void pause(Backoff& backoff);
    template <class Ready> void await(Ready ready, Backoff backoff);
    void await_request(MPI_Request& request);
    // One message to and from every other process of the group.
    void greet_every_process();
    void discard_regular(int source);
    void discard_packet(int source);
    // Takes the next message of `tag` from `source` and drops it.
    void discard(int source, int tag, MPI_Datatype type);
    void pack_bytes(const void* value, int count, MPI_Datatype type);

    MPI_Comm _comm;    // the stream's: migrants, reports, stop orders
    MPI_Comm _control; // the hand-over; MPI_COMM_NULL for a link made on first use
    int _mypid;
    int _nb_proc;

    std::deque<std::unique_ptr<Send_Slot>> _in_flight;
    std::vector<std::unique_ptr<Send_Slot>> _spare;
    std::unique_ptr<Send_Slot> _packet; // being packed, not yet posted
    int _packet_position;
    std::vector<char> _scratch; // discarded messages land here

    message_count _sent_to_successor;
    message_count _received_from_predecessor;
    bool _tally_known;
    message_count _predecessor_tally;
    int _stop_orders_received;
    std::size_t _pending_requests;
    bool _spans_hosts;
    std::deque<int> _backlog; // migrant entries taken in while waiting to send
};

} // namespace Varlo

#endif
