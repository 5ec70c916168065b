#ifndef VARLO_PRO_STOP_ORDERS_HH
#define VARLO_PRO_STOP_ORDERS_HH

#include "pro/Packet_Writer.hh"
#include "pro/Send_Pool.hh"

namespace Varlo {

class Solution;

// The coordinator's stop orders: one `packed` message from process 0 to an
// island, holding a solution whose content carries no meaning. Process 0
// sends them through the pool; an island takes them without blocking and
// counts them, so that the end-of-trial hand-over knows how many are still
// owed. Nothing else travels as a packet to an island.
class Stop_Orders {
public:
    Stop_Orders(Send_Pool& pool, Packet_Writer& writer);

    void begin_trial() { _received = 0; }
    // Process 0: a stop order to `island`.
    void send(const Solution& sol, int island);
    // Island, non-blocking: takes a stop order if one is waiting.
    bool take();
    // Island: a stop order has been taken in this trial.
    bool stopped() const { return _received > 0; }
    // Island: takes and drops the orders of this trial not yet taken, of the
    // `sent` that process 0 says it sent.
    void take_owed(int sent);

private:
    Send_Pool& _pool;
    Packet_Writer& _writer;
    int _received;
};

} // namespace Varlo

#endif
