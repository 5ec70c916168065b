#ifndef VARLO_PRO_RING_HH
#define VARLO_PRO_RING_HH

namespace Varlo {

// The ring of islands 1 -> 2 -> ... -> nb_proc - 1 -> 1; process 0, the
// coordinator, takes no part in it. With one island the ring closes on itself.
inline int ring_successor(int pid, int nb_proc) {
    const int to = (pid + 1) % nb_proc;
    return to == 0 ? 1 : to;
}

inline int ring_predecessor(int pid, int nb_proc) {
    const int from = (pid + nb_proc - 1) % nb_proc;
    return from == 0 ? nb_proc - 1 : from;
}

} // namespace Varlo

#endif
