#ifndef VARLO_PRO_SHARED_PLAN_HH
#define VARLO_PRO_SHARED_PLAN_HH

#include <chrono>
#include <memory>
#include <vector>

#include "pro/Region_Rules.hh"
#include "req/Solution.hh"

namespace Varlo {

class Region_Orders;
class Plan_Sharing;
class Problem;

// Process 0's side of islands that share one plan (inter operator 1): every
// period it cuts the group's best feasible plan into parts and orders each
// island to improve one (island i the part (i - 1) mod parts), and it puts
// what an island reports for its part back into the plan when better,
// without pricing the whole plan again.
class Shared_Plan {
public:
    Shared_Plan(const Problem& pbm, const Plan_Sharing& settings, int nb_proc);
    ~Shared_Plan();

    // Forgets the plan and the parts of the trial before.
    void begin_trial();
    // Whether orders are due: none sent in this trial yet, or a period passed.
    bool due() const;
    // `best` (of fitness `fitness`) becomes the shared plan, cut from the next
    // turn on; each island gets its order.
    void send_orders(const Solution& best, double fitness, Region_Orders& orders);
    // What island `island` reported as its best feasible plan: its routes of
    // the island's part (or of its part in the orders before, which it may
    // not have taken yet) go into the shared plan if better. True when they did.
    bool take(int island, const Solution& reported);

    bool active() const { return _orders_sent > 0; }
    const Solution& plan() const { return _plan; }
    double fitness() const { return _fitness; }
    int parts() const { return static_cast<int>(_parts.size()); }
    // The part of the island in the current orders (empty before any).
    const std::vector<int>& part_of(int island) const;

private:
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<Region_Rules> _rules;
    Solution _plan;
    double _fitness;
    std::vector<std::vector<int>> _parts;
    std::vector<std::vector<int>> _previous; // the orders before
    int _nb_proc;
    double _period;
    int _least;
    unsigned int _orders_sent;
    Clock::time_point _last_orders;
};

} // namespace Varlo

#endif
