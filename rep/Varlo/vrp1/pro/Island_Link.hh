#ifndef VARLO_PRO_ISLAND_LINK_HH
#define VARLO_PRO_ISLAND_LINK_HH

#include <mpi.h>

#include <memory>

#include "pro/Migrant_Channel.hh"
#include "pro/Packet_Writer.hh"
#include "pro/Region_Orders.hh"
#include "pro/Send_Pool.hh"
#include "pro/Shutdown_Alignment.hh"
#include "pro/Stop_Orders.hh"
#include "pro/Trial_Handover.hh"

class NetStream;

namespace Varlo {

// The distributed solver's side of the protocol beside the message stream,
// assembled from its rooms: the send pool, the packet writer, the stop
// orders, the shared plan's region orders, the end-of-trial hand-over, the shut-down alignment and
// the migrant channel over them. It owns them and the hand-over's communicator, and composes the
// steps that touch more than one; the work is theirs. The wire forms stay the stream's own, so
// receivers read with the stream.
class Island_Link {
public:
    // Collective over the stream's communicator (it duplicates it), so every
    // process of the group opens its link at the same point.
    explicit Island_Link(NetStream& stream);
    // A link of this process alone, for a migration step that is given only
    // a stream: it sends the same way but does no hand-over and no
    // alignment, and its channel lasts one step (Migrant_Channel::one_step).
    struct Without_Handover {};
    Island_Link(NetStream& stream, Without_Handover);
    // Frees the communicator, if MPI is still running.
    ~Island_Link();
    Island_Link(const Island_Link&) = delete;
    Island_Link& operator=(const Island_Link&) = delete;

    Send_Pool& pool() { return _pool; }
    Packet_Writer& packets() { return _packets; }
    Stop_Orders& stops() { return _stops; }
    Trial_Handover& handover() { return _handover; }
    Region_Orders& region_orders() { return _region_orders; }
    Migrant_Channel& channel() { return _channel; }

    // Forgets everything of the previous trial.
    void begin_trial();
    // Island, once its final report has gone out (Trial_Handover::finish_island).
    void finish_island_trial();
    // Process 0, after the last final report.
    void finish_coordinator_trial(bool stop_orders_sent);
    // Collective, last before the message passing ends (Shutdown_Alignment).
    void align_shutdown();

private:
    static MPI_Comm duplicate(MPI_Comm comm);
    // Both public constructors: with a hand-over communicator, or MPI_COMM_NULL.
    Island_Link(NetStream& stream, MPI_Comm control);

    MPI_Comm _control; // the hand-over's; MPI_COMM_NULL without one
    Send_Pool _pool;
    Packet_Writer _packets;
    Stop_Orders _stops;
    Trial_Handover _handover;
    Region_Orders _region_orders;
    Migrant_Channel _channel;
    std::unique_ptr<Shutdown_Alignment> _alignment;
};

} // namespace Varlo

#endif
