/*
 * Packs a plan and a part into one int message on the sending side, and drains, checks and unpacks
 * such messages on the island's side. send() counts per destination and receive() counts each
 * message read, whether or not take() accepts it, so take_owed() can compare the two totals. Both
 * counts restart in begin_trial(); if one side kept an old count, take_owed() would block for
 * messages that never come or fail its check.
 */
#include "pro/Region_Orders.hh"

#include <cstring>

#include "Quorra/check.hh"
#include "pro/Mpi_Checked.hh"
#include "pro/Send_Pool.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

Region_Orders::Region_Orders(Send_Pool& pool, MPI_Comm control, int nb_proc)
    : _pool(pool), _control(control), _sent(static_cast<std::size_t>(nb_proc), 0), _received(0) {}

void Region_Orders::begin_trial() {
    std::fill(_sent.begin(), _sent.end(), 0);
    _received = 0;
}

void Region_Orders::send(int island, const Solution& plan, const std::vector<int>& part) {
    if (_control == MPI_COMM_NULL)
        return;
    // dimension, part size, the tour, the part
    const std::size_t count = 2 + plan.dimension() + part.size();
    // A plan of dimension 10 with a part of 3 customers makes 2 + 10 + 3 = 15 ints.
    std::unique_ptr<Send_Pool::Slot> slot = _pool.slot(count * sizeof(int), 1);
    int* out = reinterpret_cast<int*>(slot->bytes.data());
    out[0] = static_cast<int>(plan.dimension());
    out[1] = static_cast<int>(part.size());
    std::memcpy(out + 2, plan.routes().get_first(), plan.dimension() * sizeof(int));
    if (!part.empty())
        std::memcpy(out + 2 + plan.dimension(), part.data(), part.size() * sizeof(int));
    MPI_CHECKED(MPI_Isend(out, static_cast<int>(count), MPI_INT, island, kTag, _control,
                          &slot->requests[0]));
    // MPI may still read the buffer after MPI_Isend returns, so the slot moves to the pool with
    // its request instead of being freed here.
    _pool.post(std::move(slot));
    _sent[static_cast<std::size_t>(island)]++;
}

bool Region_Orders::waiting() {
    if (_control == MPI_COMM_NULL)
        return false;
    int pending = 0;
    MPI_CHECKED(MPI_Iprobe(0, kTag, _control, &pending, MPI_STATUS_IGNORE));
    return pending != 0;
}

void Region_Orders::receive() {
    MPI_Status status;
    MPI_CHECKED(MPI_Probe(0, kTag, _control, &status));
    int count = 0;
    MPI_CHECKED(MPI_Get_count(&status, MPI_INT, &count));
    _message.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    MPI_CHECKED(MPI_Recv(_message.data(), count, MPI_INT, 0, kTag, _control, MPI_STATUS_IGNORE));
    _received++;
}

bool Region_Orders::take(Solution& plan, std::vector<int>& part) {
    bool any = false;
    // Each receive() overwrites _message, and MPI keeps the order of messages with one source and
    // tag, so the newest order is what remains.
    while (waiting()) {
        receive();
        any = true;
    }
    if (!any)
        return false;
    const std::size_t size = _message.size();
    // The size test comes first because the two header ints must exist before they are read, and a
    // negative part size must be ruled out before the cast to an unsigned type.
    if (size < 2 || _message[0] != static_cast<int>(plan.dimension()) || _message[1] < 0 ||
        size != 2 + plan.dimension() + static_cast<std::size_t>(_message[1]))
        return false;
    const int n = plan.pbm().nCustomers();
    const int* const customers = _message.data() + 2 + plan.dimension();
    const int* const end = _message.data() + size;
    for (const int* v = customers; v != end; v++)
        if (*v < 1 || *v > n)
            return false;
    // The tour is unpacked into a copy, since it can be tested as a permutation only once it sits
    // in a solution.
    Solution received(plan);
    std::memcpy(received.routes().get_first(), _message.data() + 2, plan.dimension() * sizeof(int));
    if (!received.is_permutation())
        return false;
    // A dropped order leaves the caller's plan and part as they were.
    plan = received;
    part.assign(customers, end);
    return true;
}

void Region_Orders::take_owed(int sent) {
    QUORRA_CHECK("Varlo.pro", _received <= sent);
    // receive() blocks in MPI_Probe, so orders still under way are waited for: with 5 sent and 3
    // received, it runs twice.
    while (_received < sent)
        receive();
}

} // namespace Varlo
