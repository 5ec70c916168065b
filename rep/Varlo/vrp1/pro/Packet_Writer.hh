#ifndef VARLO_PRO_PACKET_WRITER_HH
#define VARLO_PRO_PACKET_WRITER_HH

#include <memory>

#include "pro/Send_Pool.hh"

namespace Varlo {

class Solution;

// Packs one packet at a time in the message stream's packed form (each value
// on its own with its datatype, a solution as its tour's ints) and sends it
// as one `packed` message through the send pool, without waiting for the
// receiver. The stream reads it unchanged. It is packed here rather than in a
// section of the stream: a section opened to write fetches a waiting packet
// into the stream's buffer, where a probe for stop orders could not see it.
class Packet_Writer {
public:
    explicit Packet_Writer(Send_Pool& pool);

    // Starts a new packet; one that was begun and not sent is dropped.
    void begin();
    void pack(int value);
    void pack(unsigned int value);
    void pack(float value);
    void pack(double value);
    void pack(const Solution& sol);
    // Posts the packet to `target` with tag `packed`.
    void send(int target);

private:
    void pack_bytes(const void* value, int count, MPI_Datatype type);

    Send_Pool& _pool;
    std::unique_ptr<Send_Pool::Slot> _packet; // being packed, not yet posted
    int _position;
};

} // namespace Varlo

#endif
