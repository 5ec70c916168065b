/*
 * Ties together the helpers one process uses beside its message stream: they share one send pool,
 * and the steps that touch several of them are forwarded from here. A null control communicator
 * marks a link for a single migration step, which gets a one-step channel and no shut-down
 * alignment. With a real one, a trial goes through begin_trial and then the finish call of the
 * process's role, and align_shutdown comes last.
 */
#include "pro/Island_Link.hh"

#include "Quorra/netstream.hh"
#include "pro/Mpi_Checked.hh"

namespace Varlo {

MPI_Comm Island_Link::duplicate(MPI_Comm comm) {
    MPI_Comm control = MPI_COMM_NULL;
    MPI_CHECKED(MPI_Comm_dup(comm, &control));
    return control;
}

Island_Link::Island_Link(NetStream& stream)
    : Island_Link(stream, duplicate(stream.get_communicator())) {}

Island_Link::Island_Link(NetStream& stream, Without_Handover)
    : Island_Link(stream, MPI_COMM_NULL) {}

// Members are built in the order the class declares them, so _pool must stay declared before the
// members that take it, and _stops and _handover before _channel.
Island_Link::Island_Link(NetStream& stream, MPI_Comm control)
    : _control(control), _pool(stream.get_communicator()), _packets(_pool), _stops(_pool, _packets),
      _handover(_pool, control, stream.my_pid(), stream.pnumber()),
      _region_orders(_pool, control, stream.pnumber()),
      _channel(stream, _pool, _stops, _handover,
               control != MPI_COMM_NULL ? Migrant_Channel::whole_run : Migrant_Channel::one_step) {
    if (control != MPI_COMM_NULL)
        _alignment.reset(new Shutdown_Alignment(control));
}

Island_Link::~Island_Link() {
    // A one-step link has no communicator to free, and MPI_Comm_free may not be called once MPI
    // has been finalized.
    if (_control != MPI_COMM_NULL && mpi_running())
        MPI_CHECKED(MPI_Comm_free(&_control));
}

void Island_Link::begin_trial() {
    _channel.begin_trial();
    _handover.begin_trial();
    _stops.begin_trial();
    _region_orders.begin_trial();
}

void Island_Link::finish_island_trial() {
    // Migrant entries taken in but never read are counted already; the
    // hand-over takes the rest.
    _channel.begin_trial();
    _handover.finish_island(_stops, _region_orders);
}

void Island_Link::finish_coordinator_trial(bool stop_orders_sent) {
    _handover.finish_coordinator(stop_orders_sent, _region_orders);
}

void Island_Link::align_shutdown() {
    if (_alignment)
        _alignment->align();
}

} // namespace Varlo
