#include "Quorra/netstream.hh"
#include "req/Solution.hh"

namespace Varlo {

NetStream& operator<<(NetStream& ns, const Solution& sol) {
    for (unsigned int i = 0; i < sol._dimension; i++)
        ns << sol._routes[i];
    return ns;
}

NetStream& operator>>(NetStream& ns, Solution& sol) {
    for (unsigned int i = 0; i < sol._dimension; i++)
        ns >> sol._routes[i];
    return ns;
}

} // namespace Varlo
