/*
 * Builds an outgoing message in a pool slot and posts it with a non-blocking send. begin() must
 * come first, since packing and sending both check that a slot is held. Each pack appends at
 * _position, the count of bytes written so far, and send() hands the slot to the pool.
 */
#include "pro/Packet_Writer.hh"

#include "Quorra/netstream.hh"
#include "pro/Mpi_Checked.hh"
#include "req/Solution.hh"

namespace Varlo {

Packet_Writer::Packet_Writer(Send_Pool& pool) : _pool(pool), _position(0) {}

void Packet_Writer::begin() {
    if (!_packet)
        _packet = _pool.slot(0, 1);
    _packet->bytes.clear();
    _position = 0;
}

void Packet_Writer::pack_bytes(const void* value, int count, MPI_Datatype type) {
    QUORRA_CHECK("Varlo.pro", _packet!=nullptr);
    int needed = 0;
    MPI_CHECKED(MPI_Pack_size(count, type, _pool.comm(), &needed));
    std::vector<char>& bytes = _packet->bytes;
    // MPI_Pack_size gives an upper bound, so the buffer may end up longer than what is packed;
    // hence send() passes _position, not the buffer's size.
    if (bytes.size() < static_cast<std::size_t>(_position + needed))
        bytes.resize(_position + needed);
    MPI_CHECKED(MPI_Pack(value, count, type, bytes.data(), static_cast<int>(bytes.size()),
                         &_position, _pool.comm()));
}

void Packet_Writer::pack(int value) { pack_bytes(&value, 1, MPI_INT); }
void Packet_Writer::pack(unsigned int value) { pack_bytes(&value, 1, MPI_UNSIGNED); }
void Packet_Writer::pack(float value) { pack_bytes(&value, 1, MPI_FLOAT); }
void Packet_Writer::pack(double value) { pack_bytes(&value, 1, MPI_DOUBLE); }

void Packet_Writer::pack(const Solution& sol) {
    const int entries = static_cast<int>(sol.dimension());
    if (NetStream::ints_pack_as_runs()) {
        pack_bytes(sol.routes().get_first(), entries, MPI_INT);
        return;
    }
    for (int i = 0; i < entries; i++) {
        const int entry = sol.pos(i);
        pack_bytes(&entry, 1, MPI_INT);
    }
}

void Packet_Writer::send(int target) {
    QUORRA_CHECK("Varlo.pro", _packet!=nullptr);
    MPI_CHECKED(MPI_Isend(_packet->bytes.data(), _position, MPI_PACKED, target, packed,
                          _pool.comm(), &_packet->requests[0]));
    // The slot goes along with its request because MPI may still read the bytes after MPI_Isend
    // returns.
    _pool.post(std::move(_packet));
    _position = 0;
}

} // namespace Varlo
