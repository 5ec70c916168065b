#ifndef VARLO_SOLVE_PLAN_HH
#define VARLO_SOLVE_PLAN_HH

#include <cstdio>
#include <string>
#include <vector>

#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

// A solution read as the routing researcher reads it: its non-empty routes
// (customers 1..n) and its travel cost, every route closed at the depot and
// no service time counted.
struct Plan {
    std::vector<std::vector<int>> routes;
    double cost = 0.0;
};

Plan plan_of(const Solution& sol);

// The fitness a feasible plan of travel cost `cost` has: what the stop
// condition of a trial compares with.
double fitness_of_feasible_cost(const Problem& pbm, double cost);

// A cost as the output files give it: an integer when distances are rounded
// to integers, else with fifteen significant digits.
std::string format_cost(double cost, bool integral);
// Percent above the best known cost, three decimals and a sign.
std::string format_gap(double cost, double best_known);

// The CVRPLIB solution format: "Route #k: c1 c2 ..." per route, then "Cost x".
std::string sol_text(const Plan& plan, bool integral);

// The per-trial table: a header, then one row per trial, each flushed as it
// is written, so that a run cut short keeps the rows of its finished trials.
class Trial_Table {
public:
    struct Row {
        unsigned int trial = 0;
        unsigned long long seed = 0;
        bool feasible = false;
        double cost = 0.0;
        std::size_t routes = 0;
        bool has_gap = false;
        double best_known = 0.0;
        unsigned long generation_found = 0;
        double time_found = 0.0; // seconds within the trial
        double trial_time = 0.0; // seconds
        unsigned long long generations = 0;
    };

    Trial_Table() = default;
    ~Trial_Table();
    Trial_Table(const Trial_Table&) = delete;
    Trial_Table& operator=(const Trial_Table&) = delete;

    // Replaces the file with the header line; false when it cannot be written.
    bool open(const std::string& path, bool integral);
    // Appends and flushes one row; false when it could not be written whole.
    bool write(const Row& row);
    static const char* header();
    static std::string format(const Row& row, bool integral);

private:
    std::FILE* _file = nullptr;
    bool _integral = false;
};

} // namespace Varlo

#endif
