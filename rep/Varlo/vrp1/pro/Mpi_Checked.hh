#ifndef VARLO_PRO_MPI_CHECKED_HH
#define VARLO_PRO_MPI_CHECKED_HH

// The one check of every MPI call that the link's rooms make: a call that
// does not return MPI_SUCCESS ends the process with the assertion report,
// naming the source, the line, the operation and the call itself.

#include <mpi.h>

#include "Quorra/check.hh"

#define MPI_CHECKED(call) QUORRA_CHECK("Varlo.pro", (call) == MPI_SUCCESS)

namespace Varlo {

// MPI has been started and not yet ended in this process.
inline bool mpi_running() {
    int initialized = 0, finalized = 0;
    MPI_CHECKED(MPI_Initialized(&initialized));
    MPI_CHECKED(MPI_Finalized(&finalized));
    return initialized && !finalized;
}

} // namespace Varlo

#endif
