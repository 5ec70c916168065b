#include "solve/Plan.hh"

#include <cmath>

#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

Plan plan_of(const Solution& sol) {
    const Problem& pbm = sol.pbm();
    const double service = pbm.service_time();
    Plan plan;
    std::vector<int> route;
    walk_routes(
        pbm, sol.routes().get_first(), sol.dimension(), [&](int v) { route.push_back(v); },
        [&](int) {
            if (route.empty())
                return true;
            int last = 0;
            for (int v : route) {
                plan.cost += pbm.distance(last, v) - service;
                last = v;
            }
            plan.cost += pbm.distance(last, 0) - service;
            plan.routes.push_back(route);
            route.clear();
            return true;
        });
    return plan;
}

// Every matrix entry carries one service time and every route slot, empty
// or not, is closed: a feasible plan's penalised cost is its travel cost
// plus one service time per customer and per slot.
double fitness_of_feasible_cost(const Problem& pbm, double cost) {
    const double services = static_cast<double>(pbm.nCustomers() + pbm.route_slots()) *
                            static_cast<double>(pbm.service_time());
    return kFitnessBase - (cost + services);
}

std::string format_cost(double cost, bool integral) {
    char text[64];
    if (integral)
        std::snprintf(text, sizeof text, "%.0f", cost);
    else
        std::snprintf(text, sizeof text, "%.15g", cost);
    return text;
}

std::string format_gap(double cost, double best_known) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.3f", 100.0 * (cost - best_known) / best_known);
    return text;
}

std::string sol_text(const Plan& plan, bool integral) {
    std::string text;
    for (std::size_t k = 0; k < plan.routes.size(); k++) {
        text += "Route #" + std::to_string(k + 1) + ":";
        for (int v : plan.routes[k])
            text += " " + std::to_string(v);
        text += "\n";
    }
    text += "Cost " + format_cost(plan.cost, integral) + "\n";
    return text;
}

Trial_Table::~Trial_Table() {
    if (_file != nullptr)
        std::fclose(_file);
}

const char* Trial_Table::header() {
    return "trial,seed,best_feasible_cost,routes,gap_percent,generation_found,time_found_s,"
           "trial_time_s,generations";
}

std::string Trial_Table::format(const Row& row, bool integral) {
    char times[96];
    std::snprintf(times, sizeof times, "%.3f,%.3f", row.time_found, row.trial_time);
    std::string line = std::to_string(row.trial) + "," + std::to_string(row.seed) + ",";
    if (row.feasible) {
        line += format_cost(row.cost, integral) + "," + std::to_string(row.routes) + ",";
        line += row.has_gap ? format_gap(row.cost, row.best_known) : std::string();
        line += "," + std::to_string(row.generation_found) + "," + times;
    } else {
        char trial_time[48];
        std::snprintf(trial_time, sizeof trial_time, "%.3f", row.trial_time);
        line += ",,,,," + std::string(trial_time);
    }
    return line + "," + std::to_string(row.generations);
}

bool Trial_Table::open(const std::string& path, bool integral) {
    _integral = integral;
    _file = std::fopen(path.c_str(), "w");
    if (_file == nullptr)
        return false;
    return std::fprintf(_file, "%s\n", header()) > 0 && std::fflush(_file) == 0;
}

bool Trial_Table::write(const Row& row) {
    if (_file == nullptr)
        return false;
    const std::string line = format(row, _integral) + "\n";
    return std::fputs(line.c_str(), _file) >= 0 && std::fflush(_file) == 0;
}

} // namespace Varlo
