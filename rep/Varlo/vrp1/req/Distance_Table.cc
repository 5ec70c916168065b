/*
 * Obtains, shares and frees a square table of doubles, kept as one block of values plus an array
 * of row pointers into it. A null _block means the table owns its values; otherwise the host block
 * holds them and copies share it by reference count. obtain and copy release the old storage
 * first, then set _points, which sizes the row pointers.
 */
#include "req/Distance_Table.hh"

#include <new>

#include "Quorra/Quorra.hh"
#include "Quorra/host_block.hh"

namespace Varlo {

namespace {

template <class T> T* obtain_array(std::size_t count) {
    T* block = new (std::nothrow) T[count];
    if (block == nullptr)
        show_message(7);
    return block;
}

std::size_t square(int points) {
    // Widened before multiplying: 50000 points give 2500000000, more than a 32-bit int holds.
    return static_cast<std::size_t>(points) * static_cast<std::size_t>(points);
}

} // namespace

void Distance_Table::point_rows_at(double* block) {
    _rows = obtain_array<double*>(static_cast<std::size_t>(_points));
    for (int i = 0; i < _points; i++)
        _rows[i] = block + static_cast<std::size_t>(i) * static_cast<std::size_t>(_points);
}

void Distance_Table::obtain(int points, bool on_host) {
    release();
    _points = points;
    if (on_host) {
        _block = Host_Block::obtain(square(points) * sizeof(double));
        point_rows_at(static_cast<double*>(_block->data()));
        return;
    }
    double* values = obtain_array<double>(square(points));
    point_rows_at(values);
}

void Distance_Table::copy(const Distance_Table& other) {
    if (this == &other)
        return;
    release();
    if (other.empty())
        return;
    _points = other._points;
    if (other._block != nullptr) {
        _block = other._block;
        point_rows_at(other._rows[0]);
        return;
    }
    point_rows_at(obtain_array<double>(square(_points)));
    for (int i = 0; i < _points; i++)
        for (int j = 0; j < _points; j++)
            _rows[i][j] = other._rows[i][j];
}

void Distance_Table::release() {
    // Row 0 is the start of the value block, so a private block is freed through it before the
    // pointers go and while _block still tells who owns it.
    if (_rows != nullptr && _block == nullptr)
        delete[] _rows[0];
    delete[] _rows;
    _rows = nullptr;
    _block.reset();
    _points = 0;
}

Distance_Table::Stripe Distance_Table::stripe() const {
    if (_block == nullptr)
        return {0, 1};
    // With 4 processes, rank 1 fills rows 1, 5, 9 and so on.
    return {_block->rank(), _block->size()};
}

void Distance_Table::written() {
    if (_block != nullptr)
        _block->written();
}

} // namespace Varlo
