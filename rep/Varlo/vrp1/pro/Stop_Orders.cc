/*
 * Sends stop orders as packed solutions and, on the receiving side, counts those taken, so that
 * take and take_owed together consume exactly the number sent.
 */
#include "pro/Stop_Orders.hh"

#include "Quorra/check.hh"
#include "Quorra/netstream.hh"

namespace Varlo {

Stop_Orders::Stop_Orders(Send_Pool& pool, Packet_Writer& writer)
    : _pool(pool), _writer(writer), _received(0) {}

void Stop_Orders::send(const Solution& sol, int island) {
    _writer.begin();
    _writer.pack(sol);
    _writer.send(island);
}

bool Stop_Orders::take() {
    if (!_pool.queued(0, packed))
        return false;
    _pool.discard(0, packed, MPI_PACKED);
    _received++;
    return true;
}

void Stop_Orders::take_owed(int sent) {
    QUORRA_CHECK("Varlo.pro", _received<=sent);
    // With one order sent and none taken this discards one; if take already had it, the loop does
    // nothing.
    while (_received < sent) {
        _pool.discard(0, packed, MPI_PACKED);
        _received++;
    }
}

} // namespace Varlo
