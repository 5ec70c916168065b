#ifndef QUORRA_HOST_BLOCK_HH
#define QUORRA_HOST_BLOCK_HH

#include <cstddef>
#include <memory>

// One block of memory for all processes of a run that share a host: an
// MPI-3 shared window over the group MPI_Comm_split_type(MPI_COMM_TYPE_SHARED)
// forms, allocated by the group's first process and mapped by the others.
// Every process may write its own part of the block; after written() every
// process of the host reads what all of them wrote.
class Host_Block {
public:
    // Collective over every process of MPI_COMM_WORLD, `bytes` alike on all.
    static std::shared_ptr<Host_Block> obtain(std::size_t bytes);

    Host_Block(const Host_Block&) = delete;
    Host_Block& operator=(const Host_Block&) = delete;
    // Collective over the host's processes while MPI runs; a block still held
    // when MPI ends is given back by MPI_Finalize, and its memory goes with it.
    ~Host_Block();

    void* data() const { return _data; }
    std::size_t bytes() const { return _bytes; }
    // This process among the host's, and how many they are.
    int rank() const { return _rank; }
    int size() const { return _size; }
    // Collective over the host's processes: every write made before it is
    // seen by all of them after it.
    void written();

    // Gives back the window; called once, by the destructor or at MPI_Finalize.
    void release();

private:
    struct Handles;
    Host_Block(std::unique_ptr<Handles> handles, void* data, std::size_t bytes, int rank, int size);

    std::unique_ptr<Handles> _handles;
    void* _data;
    std::size_t _bytes;
    int _rank;
    int _size;
};

#endif
