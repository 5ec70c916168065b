#include "Quorra/netstream.hh"
#include "req/Solution.hh"

namespace Varlo {

// One int per entry in tour order, in one run when inside a packet.
NetStream& operator<<(NetStream& ns, const Solution& sol) {
    return ns.put_ints(sol._routes.get_first(), static_cast<int>(sol._dimension));
}

NetStream& operator>>(NetStream& ns, Solution& sol) {
    return ns.get_ints(sol._routes.get_first(), static_cast<int>(sol._dimension));
}

} // namespace Varlo
