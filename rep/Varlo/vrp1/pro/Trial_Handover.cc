/*
 * Settles the message counts between ring neighbours and process 0 when a trial ends, so that
 * leftovers are drained by number and not by guessing. During the trial the two migrant counters
 * grow; finish_island sends one to the successor and compares the other with the tally from the
 * predecessor. finish_coordinator supplies the notice that finish_island waits for, so both must
 * run in the same trial. begin_trial has to reset the counters before the next trial counts
 * anything.
 */
#include "pro/Trial_Handover.hh"

#include <cstring>

#include "Quorra/netstream.hh"
#include "pro/Mpi_Checked.hh"
#include "pro/Ring.hh"

namespace Varlo {

namespace {

// Tags on the control communicator; the shut-down alignment uses another.
const int tally_tag = 0;
const int notice_tag = 1;
// The wire type of a tally, as wide as the counts.
const MPI_Datatype tally_type = MPI_INT64_T;
static_assert(sizeof(Trial_Handover::message_count) == 8, "a tally travels as MPI_INT64_T");

} // namespace

Trial_Handover::Trial_Handover(Send_Pool& pool, MPI_Comm control, int mypid, int nb_proc)
    : _pool(pool), _control(control), _mypid(mypid), _nb_proc(nb_proc), _sent_to_successor(0),
      _received_from_predecessor(0), _tally_known(false), _predecessor_tally(0) {}

void Trial_Handover::begin_trial() {
    _sent_to_successor = 0;
    _received_from_predecessor = 0;
    _tally_known = false;
    _predecessor_tally = 0;
}

void Trial_Handover::count_from(message_count count) {
    _sent_to_successor = count;
    _received_from_predecessor = count;
}

bool Trial_Handover::predecessor_done() {
    poll_tally();
    return _tally_known && _received_from_predecessor >= _predecessor_tally;
}

void Trial_Handover::poll_tally() {
    // One tally is taken per trial; once it is known, probing stops until begin_trial clears the
    // flag.
    if (_tally_known || _control == MPI_COMM_NULL)
        return;
    int pending = 0;
    MPI_CHECKED(MPI_Iprobe(ring_predecessor(_mypid, _nb_proc), tally_tag, _control, &pending,
                           MPI_STATUS_IGNORE));
    if (pending)
        receive_tally();
}

void Trial_Handover::receive_tally() {
    MPI_CHECKED(MPI_Recv(&_predecessor_tally, 1, tally_type, ring_predecessor(_mypid, _nb_proc),
                         tally_tag, _control, MPI_STATUS_IGNORE));
    _tally_known = true;
}

void Trial_Handover::discard_migrant(int from) {
    _pool.discard(from, regular, MPI_BYTE);
    _received_from_predecessor++;
}

void Trial_Handover::finish_island(Stop_Orders& stops, Region_Orders& regions) {
    if (_control == MPI_COMM_NULL) {
        _pool.complete();
        return;
    }
    const int to = ring_successor(_mypid, _nb_proc);
    const int from = ring_predecessor(_mypid, _nb_proc);

    // Posted before anything blocks: a successor waiting for migrants sees it.
    std::unique_ptr<Send_Pool::Slot> slot = _pool.slot(sizeof _sent_to_successor, 1);
    // The count is copied into the slot because the send may still be reading its buffer after
    // this function has gone on.
    std::memcpy(slot->bytes.data(), &_sent_to_successor, sizeof _sent_to_successor);
    MPI_CHECKED(
        MPI_Isend(slot->bytes.data(), 1, tally_type, to, tally_tag, _control, &slot->requests[0]));
    _pool.post(std::move(slot));

    // The predecessor may still be waiting to send its last migrants: keep
    // taking them while its count is on its way.
    Backoff backoff = Backoff::brief();
    // Tally and migrants travel on different communicators, so MPI gives no order between them and
    // the tally can overtake migrants.
    while (!_tally_known) {
        if (_pool.queued(from, regular)) {
            discard_migrant(from);
            backoff.reset();
        } else {
            poll_tally();
            if (!_tally_known)
                _pool.pause(backoff);
        }
    }
    QUORRA_CHECK("Varlo.pro", _received_from_predecessor<=_predecessor_tally);
    // With a tally of 5 and 3 already received, two more migrants are dropped here.
    while (_received_from_predecessor < _predecessor_tally)
        discard_migrant(from);

    int sent[2] = {0, 0}; // stop orders, region orders
    MPI_Request notice = MPI_REQUEST_NULL;
    MPI_CHECKED(MPI_Irecv(sent, 2, MPI_INT, 0, notice_tag, _control, &notice));
    // The receive fills the local array, so its counts may be read only after this wait.
    _pool.await_request(notice);
    stops.take_owed(sent[0]);
    regions.take_owed(sent[1]);

    _pool.complete();
}

void Trial_Handover::finish_coordinator(bool stop_orders_sent, const Region_Orders& regions) {
    if (_control != MPI_COMM_NULL) {
        // Every island gets a notice, even one with two zeros, because finish_island does not
        // return without it.
        for (int island = 1; island < _nb_proc; island++) {
            std::unique_ptr<Send_Pool::Slot> slot = _pool.slot(2 * sizeof(int), 1);
            // A stop order and three region orders to this island give {1, 3}.
            const int sent[2] = {stop_orders_sent ? 1 : 0, regions.sent_to(island)};
            std::memcpy(slot->bytes.data(), sent, sizeof sent);
            MPI_CHECKED(MPI_Isend(slot->bytes.data(), 2, MPI_INT, island, notice_tag, _control,
                                  &slot->requests[0]));
            _pool.post(std::move(slot));
        }
    }
    _pool.complete();
}

bool Trial_Handover::share_outcome(bool ok) {
    int outcome = ok ? 1 : 0;
    // Processes must agree on whether a control communicator exists, or they would enter the
    // broadcast on different ones.
    MPI_CHECKED(
        MPI_Bcast(&outcome, 1, MPI_INT, 0, _control != MPI_COMM_NULL ? _control : _pool.comm()));
    return outcome != 0;
}

// Each round drops at most one message per tag, and only a round that finds neither ends the loop:
// three regular messages and one packet take three rounds, and a fourth returns.
void Trial_Handover::discard_waiting() {
    for (;;) {
        int regular_waiting = 0, packet_waiting = 0;
        MPI_Status regular_status, packet_status;
        MPI_CHECKED(
            MPI_Iprobe(MPI_ANY_SOURCE, regular, _pool.comm(), &regular_waiting, &regular_status));
        MPI_CHECKED(
            MPI_Iprobe(MPI_ANY_SOURCE, packed, _pool.comm(), &packet_waiting, &packet_status));
        if (regular_waiting)
            _pool.discard(regular_status.MPI_SOURCE, regular, MPI_BYTE);
        if (packet_waiting)
            _pool.discard(packet_status.MPI_SOURCE, packed, MPI_PACKED);
        if (!regular_waiting && !packet_waiting)
            return;
    }
}

} // namespace Varlo
