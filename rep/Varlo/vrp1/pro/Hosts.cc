/*
 * Splits the communicator into groups able to share memory, counts this process's group and frees
 * the split communicator.
 */
#include "pro/Hosts.hh"

#include "pro/Mpi_Checked.hh"

namespace Varlo {

int processes_on_this_host(MPI_Comm comm) {
    MPI_Comm host;
    MPI_CHECKED(MPI_Comm_split_type(comm, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &host));
    int processes = 1;
    MPI_CHECKED(MPI_Comm_size(host, &processes));
    MPI_CHECKED(MPI_Comm_free(&host));
    return processes;
}

} // namespace Varlo
