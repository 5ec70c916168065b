#ifndef VARLO_REQ_DISTANCE_TABLE_HH
#define VARLO_REQ_DISTANCE_TABLE_HH

#include <cstddef>
#include <memory>

class Host_Block;

namespace Varlo {

// The square table of travel times between the points of an instance: one
// block of values reached through a table of row pointers, private to this
// process or shared by the processes of its host. A shared table is filled by
// the host's processes in turn, each its own rows; fill() is the one place
// that knows which rows are whose.
class Distance_Table {
public:
    Distance_Table() = default;
    Distance_Table(const Distance_Table&) = delete;
    Distance_Table& operator=(const Distance_Table&) = delete;
    ~Distance_Table() { release(); }

    // A table of points x points values, not yet filled. With `on_host` every
    // process of MPI_COMM_WORLD must obtain one of the same size at the same
    // point (the block is collective). Storage that cannot be had ends the
    // process with message 7.
    void obtain(int points, bool on_host);
    // The values of `other`: a shared table is shared again, a private one copied.
    void copy(const Distance_Table& other);
    void release();

    // Calls row_values(i, row) for every row this process fills (all of them
    // for a private table) and then, for a shared one, waits until the whole
    // host has written its rows.
    template <class Row_Values> void fill(Row_Values row_values) {
        const Stripe s = stripe();
        for (int i = s.first; i < _points; i += s.step)
            row_values(i, _rows[i]);
        written();
    }

    bool empty() const { return _rows == nullptr; }
    bool shared_on_host() const { return _block != nullptr; }
    int points() const { return _points; }
    double at(int i, int j) const { return _rows[i][j]; }
    const double* row(int i) const { return _rows[i]; }
    double* row(int i) { return _rows[i]; }

private:
    struct Stripe {
        int first, step;
    };
    Stripe stripe() const;
    void written();
    void point_rows_at(double* block);

    double** _rows = nullptr;
    int _points = 0;
    std::shared_ptr<Host_Block> _block; // the values' block when shared on the host
};

} // namespace Varlo

#endif
