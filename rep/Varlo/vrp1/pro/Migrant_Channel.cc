#include "pro/Migrant_Channel.hh"

#include "Quorra/netstream.hh"
#include "pro/Mpi_Checked.hh"
#include "pro/Ring.hh"
#include "pro/Send_Pool.hh"
#include "pro/Stop_Orders.hh"
#include "pro/Trial_Handover.hh"
#include "req/Solution.hh"

namespace Varlo {

Migrant_Channel::Migrant_Channel(NetStream& stream, Send_Pool& pool, Stop_Orders& stops,
                                 Trial_Handover& handover, Span span)
    : _stream(stream), _pool(pool), _stops(stops), _handover(handover), _mypid(stream.my_pid()),
      _nb_proc(stream.pnumber()), _span(span) {}

void Migrant_Channel::progress() { _pool.progress(); }

bool Migrant_Channel::absorb_migrants() {
    // Entries kept past the step would be lost with it.
    if (_span == one_step)
        return false;
    const int from = ring_predecessor(_mypid, _nb_proc);
    bool took = false;
    while (_pool.queued(from, regular)) {
        int entry = 0;
        MPI_CHECKED(MPI_Recv(&entry, 1, MPI_INT, from, regular, _pool.comm(), MPI_STATUS_IGNORE));
        _backlog.push_back(entry);
        _handover.note_received();
        took = true;
    }
    return took;
}

void Migrant_Channel::send_migrant(const Solution& sol, int to) {
    const int entries = static_cast<int>(sol.dimension());
    _pool.make_room(static_cast<std::size_t>(entries), [this] { return absorb_migrants(); });
    std::unique_ptr<Send_Pool::Slot> slot = _pool.slot(entries * sizeof(int), entries);
    int* tour = reinterpret_cast<int*>(slot->bytes.data());
    for (int i = 0; i < entries; i++)
        tour[i] = sol.pos(i);
    // One message per entry, posted in tour order: MPI keeps that order.
    for (int i = 0; i < entries; i++)
        MPI_CHECKED(MPI_Isend(&tour[i], 1, MPI_INT, to, regular, _pool.comm(), &slot->requests[i]));
    _pool.post(std::move(slot));
    _handover.note_sent(entries);
}

bool Migrant_Channel::migrant_waiting(int from) {
    return !_backlog.empty() || _pool.queued(from, regular);
}

// The entries of a migrant come in batches as its sender's transport moves
// them, which it does only while the sender calls MPI: reading a migrant as
// soon as its first entry shows would wait for the sender's next call.
bool Migrant_Channel::migrant_whole(std::size_t entries) {
    if (_span == one_step)
        return migrant_waiting(ring_predecessor(_mypid, _nb_proc));
    absorb_migrants();
    return _backlog.size() >= entries;
}

Migrant_Channel::Arrival Migrant_Channel::wait_migrant(int from) {
    _pool.progress();
    Backoff backoff = Backoff::brief();
    for (;;) {
        if (_stops.stopped())
            return stop_arrived;
        if (migrant_waiting(from))
            return migrant_arrived;
        if (_stops.take())
            return stop_arrived;
        if (_handover.predecessor_done())
            return predecessor_done;
        _pool.pause(backoff);
    }
}

void Migrant_Channel::receive_migrant(Solution& sol) {
    // The sender posts every entry before anything else, so none is missing;
    // entries taken in while this island waited to send come first.
    const int entries = static_cast<int>(sol.dimension());
    int i = 0;
    for (; i < entries && !_backlog.empty(); i++) {
        sol.pos(i) = _backlog.front();
        _backlog.pop_front();
    }
    int from = 0;
    _stream << get_source(&from);
    for (; i < entries; i++) {
        // MPI's blocking receive spins without giving the processor up: with
        // the sender on the same core, each batch the transport holds would
        // cost a whole time slice.
        _pool.await([this, from] { return _pool.queued(from, regular); }, Backoff::brief());
        int entry = 0;
        _stream >> entry;
        sol.pos(i) = entry;
        _handover.note_received();
    }
}

} // namespace Varlo
