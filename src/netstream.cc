/*
 * Sends and receives typed values over MPI with stream operators. Outside a pack, a value travels
 * as its own message with the tag regular. Between _pack_begin and _pack_end, values are gathered
 * in packout_buffer or read from packin_buffer, and _pack_end sends what was gathered as one
 * message with the tag packed. The operators go through send and rcv, which choose between the two
 * modes, so the receiver must read the same types in the same order as they were written. One pack
 * may write or read, not both.
 */
#include "Quorra/netstream.hh"

#include "Quorra/Messages.hh"
#include "Quorra/backoff.hh"
#include "Quorra/check.hh"

#include <cstring>
#include <new>

static_assert(sizeof(bool) == 1, "a bool travels as one MPI_CHAR");

NetStream::NetStream() : packin_buffer(nullptr), packout_buffer(nullptr) {
    reset();
    packin_buffer = new (std::nothrow) char[pack_size];
    packout_buffer = new (std::nothrow) char[pack_size];
    if (packin_buffer == nullptr || packout_buffer == nullptr)
        show_message(7);
}

NetStream::NetStream(int argc, char** argv) : NetStream() { init(argc, argv); }

NetStream::~NetStream() {
    delete[] packin_buffer;
    delete[] packout_buffer;
    packin_buffer = nullptr;
    packout_buffer = nullptr;
    reset();
}

// Leaves the two buffers alone, so the constructor can call it before allocating them and the
// destructor after freeing them.
void NetStream::reset() {
    default_target = 0;
    default_source = 0;
    pack_in_progress = false;
    pack_in = false;
    pack_out = false;
    broadcast = false;
    packin_index = 0;
    packout_index = 0;
    pending_input_packet = 0;
    packin_size = 0;
    my_communicator = MPI_COMM_WORLD;
}

void NetStream::init(int argc, char** argv) {
    // Shared by all streams: only the first init in the process has an effect, and an MPI that the
    // program started itself is accepted.
    static bool system_up = false;
    if (system_up)
        return;
    int already = 0;
    MPI_Initialized(&already);
    if (!already)
        MPI_Init(&argc, &argv);
    // Errors come back as codes, so that the stream's own checks report them.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    system_up = true;
}

// Ends MPI for the whole process, not just for this stream; it cannot be started again.
void NetStream::finalize() { MPI_Finalize(); }

void NetStream::set_communicator(MPI_Comm comm) { my_communicator = comm; }

MPI_Comm NetStream::get_communicator() { return my_communicator; }

// Collective over comm. Processes that pass the same color form a group, ranked by key;
// MPI_UNDEFINED as color yields MPI_COMM_NULL.
MPI_Comm NetStream::create_group(MPI_Comm comm, int color, int key) {
    MPI_Comm newcomm = MPI_COMM_NULL;
    int rvalue = MPI_Comm_split(comm, color, key, &newcomm);
    QUORRA_CHECK("netstream", rvalue==0);
    return newcomm;
}

// Collective over both groups, which must use the same tag. peer_comm and remote_leader matter
// only at the two leaders.
MPI_Comm NetStream::create_inter_group(MPI_Comm local_comm, int local_leader, MPI_Comm peer_comm,
                                       int remote_leader, int tag) {
    MPI_Comm newcomm = MPI_COMM_NULL;
    int rvalue =
        MPI_Intercomm_create(local_comm, local_leader, peer_comm, remote_leader, tag, &newcomm);
    QUORRA_CHECK("netstream", rvalue==0);
    return newcomm;
}

int NetStream::pnumber() {
    int numprocs = 0;
    int rvalue = MPI_Comm_size(my_communicator, &numprocs);
    QUORRA_CHECK("netstream", rvalue==0);
    return numprocs;
}

int NetStream::my_pid() {
    int pid = -1;
    MPI_Comm_rank(my_communicator, &pid);
    return pid;
}

void NetStream::send(const void* data, int size, MPI_Datatype type, int target) {
    if (pack_in_progress) {
        // A pack that has already been read from has pack_in set, so the check below fails when
        // the two directions are mixed.
        pack_out = true;
        QUORRA_CHECK("netstream", pack_out!=pack_in);
        // Characters get their count in front. The nested call uses MPI_INT and so adds no prefix
        // of its own: "abc" with its terminator becomes the int 4 followed by four bytes.
        if (type == MPI_CHAR)
            send(&size, 1, MPI_INT, target);
        // Other types are packed one value at a time, whatever size says.
        pack_run(data, type == MPI_CHAR ? size : 1, type);
        return;
    }
    int rvalue;
    if (broadcast) {
        // The mark set by _broadcast covers a single send. Inside a pack it is left standing for
        // _pack_end.
        broadcast = false;
        int root = -1;
        MPI_Comm_rank(my_communicator, &root);
        rvalue = MPI_Bcast(const_cast<void*>(data), size, type, root, my_communicator);
    } else {
        rvalue = MPI_Send(data, size, type, target, regular, my_communicator);
    }
    QUORRA_CHECK("netstream", rvalue==0);
}

void NetStream::pack_run(const void* data, int count, MPI_Datatype type) {
    // MPI_Pack does not look at the capacity, so the room is checked here.
    int needed = 0;
    // MPI_Pack_size gives an upper bound, so the check may turn away a value that would just have
    // fitted.
    int rvalue = MPI_Pack_size(count, type, my_communicator, &needed);
    if (rvalue == MPI_SUCCESS && needed > pack_size - packout_index)
        rvalue = MPI_ERR_TRUNCATE;
    // MPI_Pack advances packout_index, which is both the next free position and the length that
    // _pack_end sends.
    if (rvalue == MPI_SUCCESS)
        rvalue = MPI_Pack(data, count, type, packout_buffer, pack_size, &packout_index,
                          my_communicator);
    QUORRA_CHECK("netstream", rvalue==0);
}

void NetStream::unpack_run(void* data, int count, MPI_Datatype type) {
    // MPI_Unpack does not look at the packet's end either.
    int needed = 0;
    int rvalue = MPI_Pack_size(count, type, my_communicator, &needed);
    // packin_size is the length actually received, so reading beyond the last value fails. Without
    // a fetched packet it is 0 and the very first read fails.
    if (rvalue == MPI_SUCCESS && needed > packin_size - packin_index)
        rvalue = MPI_ERR_TRUNCATE;
    if (rvalue == MPI_SUCCESS)
        rvalue = MPI_Unpack(packin_buffer, packin_size, &packin_index, data, count, type,
                            my_communicator);
    QUORRA_CHECK("netstream", rvalue==0);
}

// Tells whether packing many ints takes exactly as much room as packing them singly, so that both
// give interchangeable bytes. With 4 bytes for one int, 1024 must take 4096. A library that added
// 8 bytes to each call would report 12 and 4104, not 12288, and the answer would be no. The result
// is kept after the first call.
bool NetStream::ints_pack_as_runs() {
    static int answer = -1;
    if (answer < 0) {
        int one = 0, many = 0;
        MPI_Pack_size(1, MPI_INT, MPI_COMM_WORLD, &one);
        MPI_Pack_size(1024, MPI_INT, MPI_COMM_WORLD, &many);
        answer = many == 1024 * one ? 1 : 0;
    }
    return answer == 1;
}

// A run is used only where its bytes equal those of single ints, so the other side may read it
// with get_ints or with >> alike. Outside a pack, each int is a message of its own.
NetStream& NetStream::put_ints(const int* data, int count) {
    if (pack_in_progress && ints_pack_as_runs()) {
        pack_out = true;
        QUORRA_CHECK("netstream", pack_out!=pack_in);
        pack_run(data, count, MPI_INT);
        return *this;
    }
    for (int i = 0; i < count; i++)
        *this << data[i];
    return *this;
}

NetStream& NetStream::get_ints(int* data, int count) {
    if (pack_in_progress && ints_pack_as_runs()) {
        // The same bookkeeping as in rcv, which this path bypasses.
        pack_in = true;
        pending_input_packet = 0;
        QUORRA_CHECK("netstream", pack_out!=pack_in);
        unpack_run(data, count, MPI_INT);
        return *this;
    }
    for (int i = 0; i < count; i++)
        *this >> data[i];
    return *this;
}

// For MPI_CHAR, size is the room at the destination, not the expected count. Inside a pack, any
// other type reads one value.
void NetStream::rcv(void* data, int size, MPI_Datatype type, int source) {
    if (pack_in_progress) {
        pack_in = true;
        // The first read uses up the packet. Until then _pack_begin would keep it for the next
        // pack, and a wait for a packed message would return at once.
        pending_input_packet = 0;
        QUORRA_CHECK("netstream", pack_out!=pack_in);
        int count = 1;
        if (type == MPI_CHAR) {
            // Reads the count that send put in front of the characters; being an MPI_INT, it has
            // no prefix itself.
            rcv(&count, 1, MPI_INT, source);
            // The prefix comes from the wire: never write past the destination.
            QUORRA_CHECK("netstream", count>=0&&count<=size);
        }
        unpack_run(data, count, type);
        return;
    }
    MPI_Status status;
    // A successful single receive leaves this field as it was.
    status.MPI_ERROR = MPI_SUCCESS;
    int rvalue = MPI_Recv(data, size, type, source, regular, my_communicator, &status);
    QUORRA_CHECK("netstream", status.MPI_ERROR==0);
    QUORRA_CHECK("netstream", rvalue==0);
}

NetStream& NetStream::operator<<(bool d) {
    const char c = d ? 1 : 0;
    send(&c, 1, MPI_CHAR, default_target);
    return *this;
}

NetStream& NetStream::operator>>(bool& d) {
    // Received as a byte, so that a stray value cannot make an invalid bool.
    char c = 0;
    rcv(&c, 1, MPI_CHAR, default_source);
    d = c != 0;
    return *this;
}

// Defines both operators for one type; DATATYPE must be the MPI counterpart of T, as MPI is told
// nothing else about the value. Inside a pack, a char also carries the count that goes with
// MPI_CHAR, while an unsigned char does not.
#define NETSTREAM_VALUE(T, DATATYPE)                                                              \
    NetStream& NetStream::operator<<(T d) {                                                       \
        send(&d, 1, DATATYPE, default_target);                                                    \
        return *this;                                                                             \
    }                                                                                             \
    NetStream& NetStream::operator>>(T& d) {                                                      \
        rcv(&d, 1, DATATYPE, default_source);                                                     \
        return *this;                                                                             \
    }

NETSTREAM_VALUE(char, MPI_CHAR)
NETSTREAM_VALUE(unsigned char, MPI_UNSIGNED_CHAR)
NETSTREAM_VALUE(short, MPI_SHORT)
NETSTREAM_VALUE(unsigned short, MPI_UNSIGNED_SHORT)
NETSTREAM_VALUE(int, MPI_INT)
NETSTREAM_VALUE(unsigned int, MPI_UNSIGNED)
NETSTREAM_VALUE(long, MPI_LONG)
NETSTREAM_VALUE(unsigned long, MPI_UNSIGNED_LONG)
NETSTREAM_VALUE(float, MPI_FLOAT)
NETSTREAM_VALUE(double, MPI_DOUBLE)
NETSTREAM_VALUE(long double, MPI_LONG_DOUBLE)

#undef NETSTREAM_VALUE

NetStream& NetStream::operator<<(const char* d) {
    // The terminator travels too, so the receiver gets a complete C string.
    send(d, static_cast<int>(std::strlen(d)) + 1, MPI_CHAR, default_target);
    return *this;
}

NetStream& NetStream::operator<<(char* d) { return *this << static_cast<const char*>(d); }

// The destination must have room for the string and its terminator: pack_size is the limit handed
// to rcv, not the size of the caller's array.
NetStream& NetStream::operator>>(char* d) {
    rcv(d, pack_size, MPI_CHAR, default_source);
    return *this;
}

// The pointer is treated as a C string, so the data must end in a zero byte and stops at the first
// one.
NetStream& NetStream::operator<<(void* d) { return *this << static_cast<const char*>(d); }

NetStream& NetStream::operator>>(void* d) { return *this >> static_cast<char*>(d); }

NetStream& NetStream::_set_target(int p) {
    QUORRA_CHECK("netstream", p>=0);
    default_target = p;
    return *this;
}

NetStream& NetStream::_get_target(int* p) {
    *p = default_target;
    return *this;
}

// Takes wildcards such as MPI_ANY_SOURCE, hence no check on the sign as in _set_target.
NetStream& NetStream::_set_source(int p) {
    default_source = p;
    return *this;
}

NetStream& NetStream::_get_source(int* p) {
    *p = default_source;
    return *this;
}

NetStream& NetStream::_my_pid(int* pid) {
    MPI_Comm_rank(my_communicator, pid);
    return *this;
}

NetStream& NetStream::_wait(int stream_type) {
    QUORRA_CHECK("netstream", stream_type==regular||stream_type==packed||stream_type==any);
    // _pack_begin has already received this packet into packin_buffer. A probe could no longer see
    // it, and the wait would go on until another one came.
    if (stream_type == packed && pending_input_packet)
        return *this;
    // MPI's blocking probe keeps polling the transport for the whole wait,
    // a processor taken from the search; this one sleeps between looks.
    Backoff backoff = Backoff::idle();
    await_ready(
        [&] {
            int pending = 0;
            MPI_Status status;
            int rvalue =
                MPI_Iprobe(default_source, stream_type, my_communicator, &pending, &status);
            QUORRA_CHECK("netstream", rvalue==0);
            // The probe only looks; the message stays queued for the next receive.
            return pending != 0;
        },
        [&backoff] { backoff.pause(); });
    return *this;
}

// The counterpart of _wait that returns at once, with pending nonzero if a message is queued. It
// does not count a packet that _pack_begin has already fetched.
NetStream& NetStream::_probe(int stream_type, int& pending) {
    QUORRA_CHECK("netstream", stream_type==regular||stream_type==packed||stream_type==any);
    MPI_Status status;
    int rvalue = MPI_Iprobe(default_source, stream_type, my_communicator, &pending, &status);
    QUORRA_CHECK("netstream", rvalue==0);
    return *this;
}

// Does not block: if no packet has arrived yet, the pack can only be written to, so a reader waits
// for packed first. A second call within an open pack changes nothing.
NetStream& NetStream::_pack_begin() {
    if (pack_in_progress)
        return *this;
    pack_in_progress = true;
    packin_index = 0;
    packout_index = 0;
    pack_in = false;
    pack_out = false;
    // A packet fetched by an earlier pack that only wrote is still unread. It stays in
    // packin_buffer with its packin_size, and this pack reads it from the start.
    if (pending_input_packet)
        return *this;
    // Nothing to read unless a packet is fetched now.
    packin_size = 0;
    MPI_Status status;
    int rvalue =
        MPI_Iprobe(default_source, packed, my_communicator, &pending_input_packet, &status);
    QUORRA_CHECK("netstream", rvalue==0);
    if (pending_input_packet) {
        // From the probed sender, so that a wildcard source takes the packet just seen.
        rvalue = MPI_Recv(packin_buffer, pack_size, MPI_PACKED, status.MPI_SOURCE, packed,
                          my_communicator, &status);
        QUORRA_CHECK("netstream", rvalue==0);
        // The real length of the packet, which may be less than pack_size, becomes the limit for
        // unpack_run.
        MPI_Get_count(&status, MPI_PACKED, &packin_size);
    }
    return *this;
}

NetStream& NetStream::_pack_end() {
    if (!pack_in_progress)
        return *this;
    // Only a pack that was written to sends anything; an empty one, or one that was read, just
    // closes.
    if (pack_out) {
        int rvalue;
        if (broadcast) {
            broadcast = false;
            int root = -1;
            MPI_Comm_rank(my_communicator, &root);
            rvalue = MPI_Bcast(packout_buffer, packout_index, MPI_PACKED, root, my_communicator);
        } else {
            rvalue = MPI_Send(packout_buffer, packout_index, MPI_PACKED, default_target, packed,
                              my_communicator);
        }
        QUORRA_CHECK("netstream", rvalue==0);
    }
    // pending_input_packet is left as it is, so that an unread packet survives for the next pack.
    pack_in_progress = false;
    pack_out = false;
    pack_in = false;
    packin_index = 0;
    packout_index = 0;
    return *this;
}

NetStream& NetStream::_barrier() {
    // A blocking barrier polls the transport until the last process comes;
    // this one polls for a while, then sleeps between looks. Processes come
    // to a trial's barriers at about the same time, and leaving together
    // keeps the trial's start even.
    MPI_Request request = MPI_REQUEST_NULL;
    int status = MPI_Ibarrier(my_communicator, &request);
    Backoff backoff = Backoff::brief();
    int done = 0;
    await_ready(
        [&] {
            // If starting the barrier or a test fails, the error ends the wait and reaches the
            // check below; otherwise the test repeats until the barrier completes.
            if (status == 0)
                status = MPI_Test(&request, &done, MPI_STATUS_IGNORE);
            return status != 0 || done != 0;
        },
        [&backoff] { backoff.pause(); });
    QUORRA_CHECK("netstream", status==0);
    return *this;
}

// Only sets a mark: the next send, or the current pack when it ends, goes out as a broadcast with
// this process as root instead of to default_target.
NetStream& NetStream::_broadcast() {
    broadcast = true;
    return *this;
}

// Manipulators that take a value come in pairs: a forwarding function with two underscores, and a
// public one that wraps it with its argument in a small object for use in a stream expression.
NetStream& __set_target(NetStream& n, int p) { return n._set_target(p); }
smanip1c set_target(int p) { return smanip1c(__set_target, p); }
NetStream& __get_target(NetStream& n, int* p) { return n._get_target(p); }
smanip1 get_target(int* p) { return smanip1(__get_target, p); }
NetStream& __set_source(NetStream& n, int p) { return n._set_source(p); }
smanip1c set_source(int p) { return smanip1c(__set_source, p); }
NetStream& __get_source(NetStream& n, int* p) { return n._get_source(p); }
smanip1 get_source(int* p) { return smanip1(__get_source, p); }
NetStream& __my_pid(NetStream& n, int* p) { return n._my_pid(p); }
NetStream& __wait(NetStream& n, int stream_type) { return n._wait(stream_type); }
smanip1c wait(int stream_type) { return smanip1c(__wait, stream_type); }
// Takes two arguments besides the stream, so it is called as a plain function and not written into
// a stream expression.
NetStream& probe(NetStream& n, int stream_type, int& pending) {
    return n._probe(stream_type, pending);
}
// Manipulators without a value need no wrapper, as they take and return the stream itself.
NetStream& pack_begin(NetStream& n) { return n._pack_begin(); }
NetStream& pack_end(NetStream& n) { return n._pack_end(); }
NetStream& barrier(NetStream& n) { return n._barrier(); }
NetStream& broadcast(NetStream& n) { return n._broadcast(); }
