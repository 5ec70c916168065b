#ifndef VARLO_PRO_LAN_ISLAND_HH
#define VARLO_PRO_LAN_ISLAND_HH

#include <chrono>
#include <memory>
#include <vector>

#include "pro/Generation.hh"
#include "pro/Lan_Role.hh"

namespace Varlo {

class Island_Link;
class Region_Rules;
class Region_Search;
class Solution;
class Solver_Lan;

// An island of the distributed solver: it evolves its population, watches
// for the coordinator's stop order, exchanges migrants through the link's
// channel and reports its state to process 0 every refresh_global_state
// generations and once more, as its final report, at the end of its trial.
// Under a driver's control a better feasible plan is news: it goes to
// process 0 at the end of its generation, at most every kNewsInterval
// seconds, whatever the report interval, so that the plan on disk is never
// more than about a second behind the island.
// It works on its solver's population and figures and on the link; it
// receives nothing but migrants, stop orders and, when islands share one
// plan, region orders.
class Lan_Island : public Lan_Role, private Generation_Exchange {
public:
    Lan_Island(Solver_Lan& solver, Island_Link& link);
    ~Lan_Island() override;

    void start_trial(const Population& pop) override;
    void play_trial(uint32 nb_generations) override;
    void finish_trial() override;
    void clear_trial() override;

    // One generation (the solver's DoStep).
    void step();
    // One state report to process 0, `pid` as its first field.
    void send_report(int pid);

    static constexpr double kNewsInterval = 0.5;

private:
    using Clock = std::chrono::steady_clock;

    void exchange(uint32 generation) override;
    void report() override;
    void between_reports() override;
    bool evolve() override;
    // Whether the best feasible plan changed since the last report and the
    // news interval has passed.
    bool has_news() const;
    // Whether the best feasible plan changed since the last report.
    bool unreported() const;
    // With plan sharing: a region order from process 0, if one came, becomes
    // the parents, and the intra operators keep to its part.
    void take_region_order();
    // Every intra operator may change the whole plan again.
    void unfocus();

    Solver_Lan& _solver;
    Island_Link& _link;
    Clock::time_point _last_report;
    bool _reported_found = false;
    double _reported_fitness = 0.0;
    std::unique_ptr<Solution> _order; // the latest shared plan, with plan sharing
    std::vector<int> _part;
    std::unique_ptr<Region_Rules> _rules;          // with a part's own population
    std::unique_ptr<Region_Search> _region_search; // the same
};

} // namespace Varlo

#endif
