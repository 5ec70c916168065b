/*
 * Gives the processes of one host a common block of memory through an MPI shared window. obtain
 * splits the world by host, lets rank 0 supply the storage and opens a lock epoch; written makes
 * stores visible to the other processes, and release closes the epoch before it frees the window
 * and the communicator. A block stays listed from obtain until its destructor or MPI_Finalize,
 * whichever comes first.
 */
#include "Quorra/host_block.hh"

#include <mpi.h>

#include <algorithm>
#include <vector>

#include "Quorra/Messages.hh"

struct Host_Block::Handles {
    MPI_Comm host = MPI_COMM_NULL;
    MPI_Win window = MPI_WIN_NULL;
};

namespace {

// The blocks alive now: MPI_Finalize gives back those still held, as windows
// must go before the message passing ends.
std::vector<Host_Block*>& live_blocks() {
    static std::vector<Host_Block*> blocks;
    return blocks;
}

int release_at_finalize(MPI_Comm, int, void*, void*) {
    std::vector<Host_Block*> blocks;
    blocks.swap(live_blocks());
    for (Host_Block* block : blocks)
        block->release();
    return MPI_SUCCESS;
}

void watch_finalize() {
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    int key = MPI_KEYVAL_INVALID;
    // MPI_Finalize deletes the attributes of MPI_COMM_SELF before anything else, so this callback
    // runs while MPI calls still work.
    MPI_Comm_create_keyval(MPI_COMM_NULL_COPY_FN, release_at_finalize, &key, nullptr);
    MPI_Comm_set_attr(MPI_COMM_SELF, key, nullptr);
}

bool mpi_running() {
    int started = 0, ended = 0;
    MPI_Initialized(&started);
    MPI_Finalized(&ended);
    return started && !ended;
}

} // namespace

// Collective: every process of MPI_COMM_WORLD must call it, or the split waits.
std::shared_ptr<Host_Block> Host_Block::obtain(std::size_t bytes) {
    std::unique_ptr<Handles> handles(new Handles);
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &handles->host);
    int rank = 0, size = 1;
    MPI_Comm_rank(handles->host, &rank);
    MPI_Comm_size(handles->host, &size);
    void* mine = nullptr;
    // Rank 0 asks for the whole block and the others for nothing; a request for 0 bytes still
    // allocates 1.
    const MPI_Aint own = rank == 0 ? static_cast<MPI_Aint>(std::max<std::size_t>(bytes, 1)) : 0;
    if (MPI_Win_allocate_shared(own, 1, MPI_INFO_NULL, handles->host, &mine, &handles->window) !=
        MPI_SUCCESS)
        show_message(7);
    MPI_Aint got = 0;
    int unit = 0;
    void* data = nullptr;
    // Asks for rank 0's segment as mapped in this process. The address may differ between
    // processes, so pointers stored in the block mean nothing to the others.
    MPI_Win_shared_query(handles->window, 0, &got, &unit, &data);
    // An epoch for the whole life of the block, so that written() may
    // synchronise the public and private copies.
    MPI_Win_lock_all(MPI_MODE_NOCHECK, handles->window);
    watch_finalize();
    std::shared_ptr<Host_Block> block(new Host_Block(std::move(handles), data, bytes, rank, size));
    live_blocks().push_back(block.get());
    return block;
}

Host_Block::Host_Block(std::unique_ptr<Handles> handles, void* data, std::size_t bytes, int rank,
                       int size)
    : _handles(std::move(handles)), _data(data), _bytes(bytes), _rank(rank), _size(size) {}

Host_Block::~Host_Block() {
    std::vector<Host_Block*>& blocks = live_blocks();
    blocks.erase(std::remove(blocks.begin(), blocks.end(), this), blocks.end());
    if (mpi_running())
        release();
}

// Collective over the host. The first sync publishes this process's stores, the barrier waits for
// everyone to do so, and the second sync lets it see theirs.
void Host_Block::written() {
    MPI_Win_sync(_handles->window);
    MPI_Barrier(_handles->host);
    MPI_Win_sync(_handles->window);
}

void Host_Block::release() {
    // MPI_Win_free sets the handle to null, which makes a second release do nothing.
    if (_handles->window == MPI_WIN_NULL)
        return;
    MPI_Win_unlock_all(_handles->window);
    MPI_Win_free(&_handles->window);
    MPI_Comm_free(&_handles->host);
    _data = nullptr;
}
