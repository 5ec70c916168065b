#ifndef VARLO_PRO_TRIAL_HANDOVER_HH
#define VARLO_PRO_TRIAL_HANDOVER_HH

#include <mpi.h>

#include <cstdint>

#include "pro/Region_Orders.hh"
#include "pro/Send_Pool.hh"
#include "pro/Stop_Orders.hh"

namespace Varlo {

// The end of a trial, on a communicator of its own (`control`, a duplicate of
// the stream's): each island tells its ring successor how many migrant
// messages it sent (its tally), and process 0 tells each island how many stop
// orders and region orders it sent (a notice). Each receiver then takes exactly what is still
// owed to it, so nothing of one trial is left over for the next, whatever has
// arrived by then; and every send of the trial completes before the trial's
// closing barrier. Without a control communicator there is no hand-over:
// the finish steps only complete the sends.
//
// It keeps the migrant counts of the trial, which the migrant channel
// updates, and reads migrants and stop orders only to drop them.
class Trial_Handover {
public:
    // Migrant messages of one trial; a long trial can pass 2^31 of them.
    using message_count = std::int64_t;

    Trial_Handover(Send_Pool& pool, MPI_Comm control, int mypid, int nb_proc);

    // Forgets the counts of the previous trial.
    void begin_trial();

    void note_sent(message_count messages) { _sent_to_successor += messages; }
    void note_received() { _received_from_predecessor++; }
    // Non-blocking: the predecessor's tally has come and every migrant
    // message it counts has been received. The tally comes after the
    // predecessor's last migrant, so then nothing more is on its way.
    bool predecessor_done();

    // Island, once its final report has gone out: hands its tally to the
    // successor, takes what the predecessor and process 0 still owe, and
    // completes every send of the trial.
    void finish_island(Stop_Orders& stops, Region_Orders& regions);
    // Process 0, after the last final report: tells every island whether a
    // stop order went to it and completes every send of the trial.
    void finish_coordinator(bool stop_orders_sent, const Region_Orders& regions);
    // Discards single messages still waiting from any source; after the
    // hand-over there are none, so this only guards against a broken peer.
    void discard_waiting();

    // Collective: every process gets process 0's `ok`.
    bool share_outcome(bool ok);

    // For tests: the counts of this trial, and counts as if `count` migrant
    // messages had already gone each way in it.
    message_count migrant_messages_sent() const { return _sent_to_successor; }
    message_count migrant_messages_received() const { return _received_from_predecessor; }
    void count_from(message_count count);

private:
    void poll_tally();
    void receive_tally();
    void discard_migrant(int from);

    Send_Pool& _pool;
    MPI_Comm _control; // MPI_COMM_NULL: no hand-over
    int _mypid;
    int _nb_proc;

    message_count _sent_to_successor;
    message_count _received_from_predecessor;
    bool _tally_known;
    message_count _predecessor_tally;
};

} // namespace Varlo

#endif
