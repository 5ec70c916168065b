#include "pro/Island_Link.hh"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Quorra/backoff.hh"
#include "Quorra/check.hh"
#include "Quorra/netstream.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

// Tags on the hand-over communicator, which carries nothing else.
const int tally_tag = 0;
const int notice_tag = 1;
const int greeting_tag = 2;
// The wire type of a tally, as wide as the counts.
const MPI_Datatype tally_type = MPI_INT64_T;
static_assert(sizeof(Island_Link::message_count) == 8, "a tally travels as MPI_INT64_T");

struct Registration {
    NetStream* stream;
    Island_Link* link;
};

// Never destroyed: links made on first use unregister during static destruction.
std::vector<Registration>& registry() {
    static std::vector<Registration>* entries = new std::vector<Registration>;
    return *entries;
}

void enroll(NetStream* stream, Island_Link* link) { registry().push_back({stream, link}); }

void withdraw(Island_Link* link) {
    std::vector<Registration>& entries = registry();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [link](const Registration& r) { return r.link == link; }),
                  entries.end());
}

// Longer than a loaded machine takes to let every process leave an exchange.
const double shutdown_notice = 0.5;

double wall_clock() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

bool mpi_running() {
    int initialized = 0, finalized = 0;
    MPI_Initialized(&initialized);
    MPI_Finalized(&finalized);
    return initialized && !finalized;
}

} // namespace

Island_Link::Island_Link(NetStream& stream)
    : _comm(stream.get_communicator()), _control(MPI_COMM_NULL), _mypid(stream.my_pid()),
      _nb_proc(stream.pnumber()), _packet_position(0), _sent_to_successor(0),
      _received_from_predecessor(0), _tally_known(false), _predecessor_tally(0),
      _stop_orders_received(0), _pending_requests(0), _spans_hosts(false) {
    int rvalue = MPI_Comm_dup(_comm, &_control);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    _spans_hosts = processes_on_this_host(_comm) < _nb_proc;
    enroll(&stream, this);
}

Island_Link::~Island_Link() {
    withdraw(this);
    if (!mpi_running())
        return;
    // A send still open here belongs to a run that was cut short; MPI finishes it alone.
    for (auto& slot : _in_flight)
        for (MPI_Request& request : slot->requests)
            if (request != MPI_REQUEST_NULL)
                MPI_Request_free(&request);
    if (_control != MPI_COMM_NULL)
        MPI_Comm_free(&_control);
}

Island_Link& Island_Link::of(NetStream& stream) {
    for (const Registration& r : registry())
        if (r.stream == &stream)
            return *r.link;
    // Without a solver there is no trial to hand over: only the sends are kept.
    static std::vector<std::unique_ptr<Island_Link>> made_on_first_use;
    std::unique_ptr<Island_Link> link(new Island_Link(stream, false));
    made_on_first_use.push_back(std::move(link));
    return *made_on_first_use.back();
}

Island_Link::Island_Link(NetStream& stream, bool)
    : _comm(stream.get_communicator()), _control(MPI_COMM_NULL), _mypid(stream.my_pid()),
      _nb_proc(stream.pnumber()), _packet_position(0), _sent_to_successor(0),
      _received_from_predecessor(0), _tally_known(false), _predecessor_tally(0),
      _stop_orders_received(0), _pending_requests(0), _spans_hosts(false) {
    enroll(&stream, this);
}

int Island_Link::successor(int pid, int nb_proc) {
    const int to = (pid + 1) % nb_proc;
    return to == 0 ? 1 : to;
}

int Island_Link::predecessor(int pid, int nb_proc) {
    const int from = (pid + nb_proc - 1) % nb_proc;
    return from == 0 ? nb_proc - 1 : from;
}

void Island_Link::begin_trial() {
    _backlog.clear();
    _sent_to_successor = 0;
    _received_from_predecessor = 0;
    _tally_known = false;
    _predecessor_tally = 0;
    _stop_orders_received = 0;
}

void Island_Link::count_from(message_count count) {
    _sent_to_successor = count;
    _received_from_predecessor = count;
}

std::unique_ptr<Island_Link::Send_Slot> Island_Link::new_slot(std::size_t bytes,
                                                              std::size_t requests) {
    std::unique_ptr<Send_Slot> slot;
    if (_spare.empty()) {
        slot.reset(new Send_Slot);
    } else {
        slot = std::move(_spare.back());
        _spare.pop_back();
    }
    // Reused slots keep their capacity, so steady traffic allocates nothing.
    slot->bytes.resize(bytes);
    slot->requests.assign(requests, MPI_REQUEST_NULL);
    return slot;
}

void Island_Link::post(std::unique_ptr<Send_Slot> slot) {
    _pending_requests += slot->requests.size();
    _in_flight.push_back(std::move(slot));
}

void Island_Link::progress() {
    // Sends complete roughly in posting order; the rest are freed later.
    while (!_in_flight.empty()) {
        Send_Slot& front = *_in_flight.front();
        int done = 0;
        int rvalue = MPI_Testall(static_cast<int>(front.requests.size()), front.requests.data(),
                                 &done, MPI_STATUSES_IGNORE);
        QUORRA_CHECK("Varlo.pro", rvalue==0);
        if (!done)
            return;
        _pending_requests -= front.requests.size();
        _spare.push_back(std::move(_in_flight.front()));
        _in_flight.pop_front();
    }
}

// MPI's blocking calls poll the transport for as long as they wait, a
// processor taken from the search; every wait here polls with MPI's
// non-blocking calls and pauses in between. A send that the transport could
// not hand over at once (a receiver's queue holds a few dozen messages, a
// migrant is one message per tour entry) moves on only when this process
// calls MPI, and its receiver may be waiting for it: while one is left, a
// pause only yields the processor.
void Island_Link::pause(Backoff& backoff) {
    progress();
    if (_in_flight.empty())
        backoff.pause();
    else
        sched_yield();
}

template <class Ready> void Island_Link::await(Ready ready, Backoff backoff) {
    await_ready(ready, [this, &backoff] { pause(backoff); });
}

void Island_Link::await_request(MPI_Request& request) {
    await(
        [&request] {
            int done = 0;
            int rvalue = MPI_Test(&request, &done, MPI_STATUS_IGNORE);
            QUORRA_CHECK("Varlo.pro", rvalue==0);
            return done != 0;
        },
        Backoff::brief());
}

void Island_Link::complete_sends() {
    await(
        [this] {
            progress();
            return _in_flight.empty();
        },
        Backoff::brief());
    _pending_requests = 0;
}

bool Island_Link::regular_queued(int from) {
    int pending = 0;
    int rvalue = MPI_Iprobe(from, regular, _comm, &pending, MPI_STATUS_IGNORE);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    return pending != 0;
}

void Island_Link::absorb_migrants() {
    const int from = predecessor(_mypid, _nb_proc);
    while (regular_queued(from)) {
        int entry = 0;
        int rvalue = MPI_Recv(&entry, 1, MPI_INT, from, regular, _comm, MPI_STATUS_IGNORE);
        QUORRA_CHECK("Varlo.pro", rvalue==0);
        _backlog.push_back(entry);
        _received_from_predecessor++;
    }
}

void Island_Link::make_room(std::size_t requests) {
    progress();
    Backoff backoff = Backoff::brief();
    while (!_in_flight.empty() && _pending_requests + requests > max_pending_requests) {
        const std::size_t backlog = _backlog.size();
        absorb_migrants();
        progress();
        if (_backlog.size() != backlog)
            backoff.reset();
        else
            pause(backoff);
    }
}

void Island_Link::send_migrant(const Solution& sol, int to) {
    const int entries = static_cast<int>(sol.dimension());
    make_room(static_cast<std::size_t>(entries));
    std::unique_ptr<Send_Slot> slot = new_slot(entries * sizeof(int), entries);
    int* tour = reinterpret_cast<int*>(slot->bytes.data());
    for (int i = 0; i < entries; i++)
        tour[i] = sol.pos(i);
    // One message per entry, posted in tour order: MPI keeps that order.
    for (int i = 0; i < entries; i++) {
        int rvalue = MPI_Isend(&tour[i], 1, MPI_INT, to, regular, _comm, &slot->requests[i]);
        QUORRA_CHECK("Varlo.pro", rvalue==0);
    }
    post(std::move(slot));
    _sent_to_successor += entries;
}

bool Island_Link::migrant_waiting(int from) { return !_backlog.empty() || regular_queued(from); }

// The entries of a migrant come in batches as its sender's transport moves
// them, which it does only while the sender calls MPI: reading a migrant as
// soon as its first entry shows would wait for the sender's next call.
bool Island_Link::migrant_whole(std::size_t entries) {
    absorb_migrants();
    return _backlog.size() >= entries;
}

Island_Link::Arrival Island_Link::wait_migrant(int from) {
    progress();
    Backoff backoff = Backoff::brief();
    for (;;) {
        if (stopped())
            return stop_arrived;
        if (migrant_waiting(from))
            return migrant_arrived;
        if (take_stop_order())
            return stop_arrived;
        poll_tally();
        // The tally comes after the predecessor's last migrant, so once it is
        // known the count says whether anything is still on its way.
        if (_tally_known && _received_from_predecessor >= _predecessor_tally)
            return predecessor_done;
        pause(backoff);
    }
}

void Island_Link::receive_migrant(NetStream& stream, Solution& sol) {
    // The sender posts every entry before anything else, so none is missing;
    // entries taken in while this island waited to send come first.
    const int entries = static_cast<int>(sol.dimension());
    int i = 0;
    for (; i < entries && !_backlog.empty(); i++) {
        sol.pos(i) = _backlog.front();
        _backlog.pop_front();
    }
    int from = 0;
    stream << get_source(&from);
    for (; i < entries; i++) {
        // MPI's blocking receive spins without giving the processor up: with
        // the sender on the same core, each batch the transport holds would
        // cost a whole time slice.
        await([this, from] { return regular_queued(from); }, Backoff::brief());
        int entry = 0;
        stream >> entry;
        sol.pos(i) = entry;
        _received_from_predecessor++;
    }
}

bool Island_Link::take_stop_order() {
    int pending = 0;
    int rvalue = MPI_Iprobe(0, packed, _comm, &pending, MPI_STATUS_IGNORE);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    if (!pending)
        return false;
    // Its content carries no meaning.
    discard_packet(0);
    _stop_orders_received++;
    return true;
}

void Island_Link::await_packet(int source) { await_message(source, packed, Backoff::idle()); }

void Island_Link::begin_packet() {
    if (!_packet)
        _packet = new_slot(0, 1);
    _packet->bytes.clear();
    _packet_position = 0;
}

void Island_Link::pack_bytes(const void* value, int count, MPI_Datatype type) {
    QUORRA_CHECK("Varlo.pro", _packet!=nullptr);
    int needed = 0;
    int rvalue = MPI_Pack_size(count, type, _comm, &needed);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    std::vector<char>& bytes = _packet->bytes;
    if (bytes.size() < static_cast<std::size_t>(_packet_position + needed))
        bytes.resize(_packet_position + needed);
    rvalue = MPI_Pack(value, count, type, bytes.data(), static_cast<int>(bytes.size()),
                      &_packet_position, _comm);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
}

// The stream packs each value on its own with its datatype; so does this.
void Island_Link::pack(int value) { pack_bytes(&value, 1, MPI_INT); }
void Island_Link::pack(unsigned int value) { pack_bytes(&value, 1, MPI_UNSIGNED); }
void Island_Link::pack(float value) { pack_bytes(&value, 1, MPI_FLOAT); }
void Island_Link::pack(double value) { pack_bytes(&value, 1, MPI_DOUBLE); }

void Island_Link::pack(const Solution& sol) {
    const int entries = static_cast<int>(sol.dimension());
    if (NetStream::ints_pack_as_runs()) {
        pack_bytes(sol.routes().get_first(), entries, MPI_INT);
        return;
    }
    for (int i = 0; i < entries; i++) {
        const int entry = sol.pos(i);
        pack_bytes(&entry, 1, MPI_INT);
    }
}

void Island_Link::send_packet(int target) {
    QUORRA_CHECK("Varlo.pro", _packet!=nullptr);
    int rvalue = MPI_Isend(_packet->bytes.data(), _packet_position, MPI_PACKED, target, packed,
                           _comm, &_packet->requests[0]);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    post(std::move(_packet));
    _packet_position = 0;
}

void Island_Link::send_stop_order(const Solution& sol, int island) {
    begin_packet();
    pack(sol);
    send_packet(island);
}

void Island_Link::poll_tally() {
    if (_tally_known || _control == MPI_COMM_NULL)
        return;
    int pending = 0;
    int rvalue =
        MPI_Iprobe(predecessor(_mypid, _nb_proc), tally_tag, _control, &pending, MPI_STATUS_IGNORE);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    if (pending)
        receive_tally();
}

void Island_Link::receive_tally() {
    int rvalue = MPI_Recv(&_predecessor_tally, 1, tally_type, predecessor(_mypid, _nb_proc),
                          tally_tag, _control, MPI_STATUS_IGNORE);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    _tally_known = true;
}

MPI_Status Island_Link::await_message(int source, int tag, Backoff backoff) {
    MPI_Status status;
    await(
        [&] {
            int pending = 0;
            int rvalue = MPI_Iprobe(source, tag, _comm, &pending, &status);
            QUORRA_CHECK("Varlo.pro", rvalue==0);
            return pending != 0;
        },
        backoff);
    return status;
}

void Island_Link::discard_regular(int source) { discard(source, regular, MPI_BYTE); }

void Island_Link::discard_packet(int source) { discard(source, packed, MPI_PACKED); }

void Island_Link::discard(int source, int tag, MPI_Datatype type) {
    MPI_Status status = await_message(source, tag, Backoff::brief());
    int bytes = 0;
    MPI_Get_count(&status, type, &bytes);
    if (_scratch.size() < static_cast<std::size_t>(bytes))
        _scratch.resize(bytes);
    int rvalue =
        MPI_Recv(_scratch.data(), bytes, type, status.MPI_SOURCE, tag, _comm, MPI_STATUS_IGNORE);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
}

void Island_Link::finish_island_trial() {
    if (_control == MPI_COMM_NULL) {
        complete_sends();
        return;
    }
    const int to = successor(_mypid, _nb_proc);
    const int from = predecessor(_mypid, _nb_proc);

    // Posted before anything blocks: a successor waiting for migrants sees it.
    std::unique_ptr<Send_Slot> slot = new_slot(sizeof _sent_to_successor, 1);
    std::memcpy(slot->bytes.data(), &_sent_to_successor, sizeof _sent_to_successor);
    int rvalue =
        MPI_Isend(slot->bytes.data(), 1, tally_type, to, tally_tag, _control, &slot->requests[0]);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    post(std::move(slot));

    // The predecessor may still be waiting to send its last migrants: keep
    // taking them while its count is on its way.
    Backoff backoff = Backoff::brief();
    while (!_tally_known) {
        if (regular_queued(from)) {
            discard_regular(from);
            _received_from_predecessor++;
            backoff.reset();
        } else {
            poll_tally();
            if (!_tally_known)
                pause(backoff);
        }
    }
    _backlog.clear();
    QUORRA_CHECK("Varlo.pro", _received_from_predecessor<=_predecessor_tally);
    while (_received_from_predecessor < _predecessor_tally) {
        discard_regular(from);
        _received_from_predecessor++;
    }

    int stop_orders_sent = 0;
    MPI_Request notice = MPI_REQUEST_NULL;
    rvalue = MPI_Irecv(&stop_orders_sent, 1, MPI_INT, 0, notice_tag, _control, &notice);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    await_request(notice);
    QUORRA_CHECK("Varlo.pro", _stop_orders_received<=stop_orders_sent);
    while (_stop_orders_received < stop_orders_sent) {
        discard_packet(0);
        _stop_orders_received++;
    }

    complete_sends();
}

void Island_Link::finish_coordinator_trial(bool stop_orders_sent) {
    if (_control != MPI_COMM_NULL) {
        for (int island = 1; island < _nb_proc; island++) {
            std::unique_ptr<Send_Slot> slot = new_slot(sizeof(int), 1);
            const int sent = stop_orders_sent ? 1 : 0;
            std::memcpy(slot->bytes.data(), &sent, sizeof(int));
            int rvalue = MPI_Isend(slot->bytes.data(), 1, MPI_INT, island, notice_tag, _control,
                                   &slot->requests[0]);
            QUORRA_CHECK("Varlo.pro", rvalue==0);
            post(std::move(slot));
        }
    }
    complete_sends();
}

bool Island_Link::share_outcome(bool ok) {
    int outcome = ok ? 1 : 0;
    int rvalue = MPI_Bcast(&outcome, 1, MPI_INT, 0, _control != MPI_COMM_NULL ? _control : _comm);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    return outcome != 0;
}

int Island_Link::processes_on_this_host(MPI_Comm comm) {
    MPI_Comm host;
    int rvalue = MPI_Comm_split_type(comm, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &host);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    int processes = 1;
    MPI_Comm_size(host, &processes);
    MPI_Comm_free(&host);
    return processes;
}

// The library's shut-down over TCP closes every connection between hosts and
// then waits for the other processes without serving them any more. Two
// things could leave a process waiting there for ever: a connection that has
// carried messages one way only, whose closing needs the other end, and a
// process that starts closing after another has finished. So every process
// first exchanges one message with every other one, and then all start at one
// moment agreed on in advance and reached without any call into the library:
// how late each leaves the last exchange does not matter then.
void Island_Link::align_shutdown() {
    if (!_spans_hosts || _control == MPI_COMM_NULL || !mpi_running())
        return;
    greet_every_process();
    double moment = wall_clock() + shutdown_notice;
    int rvalue = MPI_Bcast(&moment, 1, MPI_DOUBLE, 0, _control);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
    // A host whose clock is far off waits no longer than the notice.
    const double wait = std::min(moment - wall_clock(), shutdown_notice);
    if (wait > 0)
        usleep(static_cast<useconds_t>(wait * 1e6));
}

void Island_Link::greet_every_process() {
    std::vector<int> greetings(static_cast<std::size_t>(_nb_proc), 0);
    std::vector<MPI_Request> requests;
    for (int other = 0; other < _nb_proc; other++) {
        if (other == _mypid)
            continue;
        requests.emplace_back();
        int rvalue = MPI_Irecv(&greetings[other], 1, MPI_INT, other, greeting_tag, _control,
                               &requests.back());
        QUORRA_CHECK("Varlo.pro", rvalue==0);
        requests.emplace_back();
        rvalue = MPI_Isend(&_mypid, 1, MPI_INT, other, greeting_tag, _control, &requests.back());
        QUORRA_CHECK("Varlo.pro", rvalue==0);
    }
    int rvalue =
        MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE);
    QUORRA_CHECK("Varlo.pro", rvalue==0);
}

void Island_Link::discard_waiting() {
    for (;;) {
        int regular_waiting = 0, packet_waiting = 0;
        MPI_Status regular_status, packet_status;
        int rvalue = MPI_Iprobe(MPI_ANY_SOURCE, regular, _comm, &regular_waiting, &regular_status);
        QUORRA_CHECK("Varlo.pro", rvalue==0);
        rvalue = MPI_Iprobe(MPI_ANY_SOURCE, packed, _comm, &packet_waiting, &packet_status);
        QUORRA_CHECK("Varlo.pro", rvalue==0);
        if (regular_waiting)
            discard_regular(regular_status.MPI_SOURCE);
        if (packet_waiting)
            discard_packet(packet_status.MPI_SOURCE);
        if (!regular_waiting && !packet_waiting)
            return;
    }
}

} // namespace Varlo
