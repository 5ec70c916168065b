#ifndef VARLO_PRO_HOSTS_HH
#define VARLO_PRO_HOSTS_HH

#include <mpi.h>

namespace Varlo {

// Collective over `comm`: the processes of `comm` that share this one's
// host, this one included.
int processes_on_this_host(MPI_Comm comm);

} // namespace Varlo

#endif
