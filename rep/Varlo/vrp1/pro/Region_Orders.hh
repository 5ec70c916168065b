#ifndef VARLO_PRO_REGION_ORDERS_HH
#define VARLO_PRO_REGION_ORDERS_HH

#include <mpi.h>

#include <vector>

namespace Varlo {

class Send_Pool;
class Solution;

// The orders of islands that share one plan: from process 0 to an island,
// the group's plan and the customers of the part that island is to improve,
// as ints on the hand-over's communicator (a tag of its own), so they never
// mix with migrants or stop orders. Process 0 counts what it sends to each
// island, and the end-of-trial hand-over tells each island how many to
// take, so nothing of one trial is read in the next.
class Region_Orders {
public:
    // MPI_COMM_NULL: no orders travel (a link without hand-over).
    Region_Orders(Send_Pool& pool, MPI_Comm control, int nb_proc);

    void begin_trial();
    // Process 0: the plan and the part's customers to `island`.
    void send(int island, const Solution& plan, const std::vector<int>& part);
    int sent_to(int island) const { return _sent[static_cast<std::size_t>(island)]; }
    // Island, non-blocking: the latest waiting order into `plan` and `part`,
    // those before it dropped. False when none is waiting, or when the
    // latest is no tour of the plan's instance (then dropped too).
    bool take(Solution& plan, std::vector<int>& part);
    // Island: drops the orders of this trial not yet taken, of the `sent`
    // that process 0 says it sent.
    void take_owed(int sent);

    static const int kTag = 2;

private:
    bool waiting();
    void receive();

    Send_Pool& _pool;
    MPI_Comm _control;
    std::vector<int> _sent;
    int _received;
    std::vector<int> _message;
};

} // namespace Varlo

#endif
