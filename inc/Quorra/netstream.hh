#ifndef QUORRA_NETSTREAM_HH
#define QUORRA_NETSTREAM_HH

#include <mpi.h>

// Message tags, and the kinds that wait and probe accept.
const int regular = 0;
const int packed = 1;
// The wildcards go to MPI unchanged, so they are the library's own values.
const int any = MPI_ANY_TAG;
const int any_source = MPI_ANY_SOURCE;

class NetStream;

// A manipulator with an int argument, such as set_target(p).
struct smanip1c {
    NetStream& (*f)(NetStream&, int);
    int i;
    smanip1c(NetStream& (*ff)(NetStream&, int), int ii) : f(ff), i(ii) {}
};

// A manipulator that stores a setting into *i, such as get_target(&p).
struct smanip1 {
    NetStream& (*f)(NetStream&, int*);
    int* i;
    smanip1(NetStream& (*ff)(NetStream&, int*), int* ii) : f(ff), i(ii) {}
};

// An iostream-like stream of typed messages between the processes of a run.
// `<<` sends to the current target, `>>` receives from the current source;
// between pack_begin and pack_end the values travel as one packed message.
class NetStream {
public:
    // Capacity of each pack buffer, and of a text received with `>>`: a state
    // report carries three plans, of 85 kB each at 20,000 customers.
    static const int pack_size = 1 << 22;

    NetStream();
    // Initialises MPI with the program's arguments first.
    NetStream(int argc, char** argv);
    // Releases the buffers; MPI stays up.
    ~NetStream();
    NetStream(const NetStream&) = delete;
    NetStream& operator=(const NetStream&) = delete;

    // Initialises MPI once per process; later calls do nothing.
    static void init(int argc, char** argv);
    static void finalize();

    void set_communicator(MPI_Comm comm);
    MPI_Comm get_communicator();
    static MPI_Comm create_group(MPI_Comm comm, int color, int key);
    static MPI_Comm create_inter_group(MPI_Comm local_comm, int local_leader, MPI_Comm peer_comm,
                                       int remote_leader, int tag);

    // Size of the communicator, and this process's rank in it.
    int pnumber();
    int my_pid();

    NetStream& operator<<(bool d);
    NetStream& operator>>(bool& d);
    NetStream& operator<<(char d);
    NetStream& operator>>(char& d);
    NetStream& operator<<(unsigned char d);
    NetStream& operator>>(unsigned char& d);
    NetStream& operator<<(short d);
    NetStream& operator>>(short& d);
    NetStream& operator<<(unsigned short d);
    NetStream& operator>>(unsigned short& d);
    NetStream& operator<<(int d);
    NetStream& operator>>(int& d);
    NetStream& operator<<(unsigned int d);
    NetStream& operator>>(unsigned int& d);
    NetStream& operator<<(long d);
    NetStream& operator>>(long& d);
    NetStream& operator<<(unsigned long d);
    NetStream& operator>>(unsigned long& d);
    NetStream& operator<<(float d);
    NetStream& operator>>(float& d);
    NetStream& operator<<(double d);
    NetStream& operator>>(double& d);
    NetStream& operator<<(long double d);
    NetStream& operator>>(long double& d);

    // Zero-terminated text, sent with its terminator. A text is read into a
    // buffer of at least pack_size bytes.
    NetStream& operator<<(char* d);
    NetStream& operator<<(const char* d);
    NetStream& operator>>(char* d);
    NetStream& operator<<(void* d);
    NetStream& operator>>(void* d);

    // `count` ints in a row, as `count` single ints would travel: inside a
    // pack section the same bytes, packed in one run (where MPI packs a run
    // as the concatenation of its elements, as MPICH does); outside, one
    // regular message each.
    NetStream& put_ints(const int* data, int count);
    NetStream& get_ints(int* data, int count);
    // Whether MPI packs a run of ints as the ints one after the other.
    static bool ints_pack_as_runs();

    // Manipulators; both directions accept them so that reads and settings chain.
    NetStream& operator<<(NetStream& (*f)(NetStream&)) { return f(*this); }
    NetStream& operator>>(NetStream& (*f)(NetStream&)) { return f(*this); }
    NetStream& operator<<(const smanip1c& m) { return m.f(*this, m.i); }
    NetStream& operator>>(const smanip1c& m) { return m.f(*this, m.i); }
    NetStream& operator<<(const smanip1& m) { return m.f(*this, m.i); }
    NetStream& operator>>(const smanip1& m) { return m.f(*this, m.i); }

    NetStream& _set_target(int p);
    NetStream& _get_target(int* p);
    NetStream& _set_source(int p);
    NetStream& _get_source(int* p);
    NetStream& _my_pid(int* pid);
    // Blocks until a message of the kind (regular, packed or any) can be read;
    // a packet already fetched by pack_begin counts for packed. Sleeps while
    // it waits and notices an arrival at most about half a millisecond late.
    NetStream& _wait(int stream_type);
    // Looks at the MPI queue only, never at a fetched packet.
    NetStream& _probe(int stream_type, int& pending);
    // Opens a pack section; fetches a waiting packet unless one is pending.
    NetStream& _pack_begin();
    // Closes the section, sending the packet if values were written.
    NetStream& _pack_end();
    // Every process of the communicator has come; sleeps while it waits, as _wait.
    NetStream& _barrier();
    NetStream& _broadcast();

    // One-shot: the next regular message or written packet is broadcast.
    bool broadcast;

private:
    void reset();
    void send(const void* data, int size, MPI_Datatype type, int target);
    void rcv(void* data, int size, MPI_Datatype type, int source);
    // Pack or unpack `count` elements at the section's position, bounds checked.
    void pack_run(const void* data, int count, MPI_Datatype type);
    void unpack_run(void* data, int count, MPI_Datatype type);

    int default_target;
    int default_source;
    bool pack_in_progress;
    int packin_index;
    int packout_index;
    int pending_input_packet;
    char* packin_buffer;
    char* packout_buffer;
    bool pack_in;
    bool pack_out;
    MPI_Comm my_communicator;
    // Bytes of the packet in packin_buffer: reads never go past its end.
    int packin_size;
};

NetStream& __set_target(NetStream& n, int p);
smanip1c set_target(int p);
NetStream& __get_target(NetStream& n, int* p);
smanip1 get_target(int* p);
NetStream& __set_source(NetStream& n, int p);
smanip1c set_source(int p);
NetStream& __get_source(NetStream& n, int* p);
smanip1 get_source(int* p);
NetStream& __my_pid(NetStream& n, int* p);
NetStream& __wait(NetStream& n, int stream_type);
smanip1c wait(int stream_type);
NetStream& probe(NetStream& n, int stream_type, int& pending);
NetStream& pack_begin(NetStream& n);
NetStream& pack_end(NetStream& n);
NetStream& barrier(NetStream& n);
NetStream& broadcast(NetStream& n);

#endif
