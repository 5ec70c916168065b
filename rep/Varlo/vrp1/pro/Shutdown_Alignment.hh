#ifndef VARLO_PRO_SHUTDOWN_ALIGNMENT_HH
#define VARLO_PRO_SHUTDOWN_ALIGNMENT_HH

#include <mpi.h>

namespace Varlo {

// The last step before the message passing ends, when the group spans
// several hosts. The library's shut-down over TCP closes every connection
// between hosts and then waits for the other processes without serving them
// any more. Two things could leave a process waiting there for ever: a
// connection that has carried messages one way only, whose closing needs the
// other end, and a process that starts closing after another has finished.
// So every process first exchanges one message with every other one, and
// then all start at one moment agreed on in advance and reached without any
// call into the library: how late each leaves the last exchange does not
// matter then. Uses a communicator of its own (the hand-over's) and nothing
// else of the run.
class Shutdown_Alignment {
public:
    // Collective over `comm`: learns whether the group spans hosts.
    explicit Shutdown_Alignment(MPI_Comm comm);

    // Collective: on a group that spans hosts, the greetings and the agreed
    // moment; otherwise nothing.
    void align() const;

private:
    // One message to and from every other process of the group.
    void greet_every_process() const;

    MPI_Comm _comm;
    int _mypid;
    int _nb_proc;
    bool _spans_hosts;
};

} // namespace Varlo

#endif
