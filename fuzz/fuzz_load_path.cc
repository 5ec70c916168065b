// Fuzz target: the whole path from an instance's bytes to a first plan, as
// vrp-solve takes it: either format read, the legs measured and rounded
// into the problem's tables, the route slots chosen, one solution evaluated
// and read as a plan. Bytes after a first zero byte are a .sol, read against
// the instance and priced. The rounding follows from the input's length.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"
#include "solve/Instance.hh"
#include "solve/Plan.hh"

namespace {

// The tables are checked whole only for instances this small: quadratic.
const int kMaxChecked = 100;

const Varlo::Problem::Rounding kRoundings[] = {
    Varlo::Problem::Rounding::none, Varlo::Problem::Rounding::nearest_integer,
    Varlo::Problem::Rounding::truncate, Varlo::Problem::Rounding::one_decimal};

bool one_line_about(const std::string& error, const std::string& file) {
    return error.rfind(file + ": ", 0) == 0 && error.find('\n') == std::string::npos;
}

void check_tables(const Varlo::Problem& pbm) {
    const int n = pbm.nCustomers();
    FUZZ_CHECK(pbm.demand(0) == 0);
    if (n > kMaxChecked)
        return;
    for (int i = 0; i <= n; i++) {
        FUZZ_CHECK(pbm.distance(i, i) == pbm.service_time());
        for (int j = i + 1; j <= n; j++) {
            FUZZ_CHECK(std::isfinite(pbm.distance(i, j)));
            FUZZ_CHECK(pbm.distance(i, j) == pbm.distance(j, i));
        }
    }
}

// The identity tour: every customer once, its cost what its fitness says.
void check_one_solution(const Varlo::Problem& pbm) {
    const Varlo::Solution sol(pbm);
    FUZZ_CHECK(sol.is_permutation());
    const double fitness = sol.fitness();
    FUZZ_CHECK(std::isfinite(fitness));
    const Varlo::Plan plan = Varlo::plan_of(sol);
    std::size_t served = 0;
    for (const std::vector<int>& route : plan.routes)
        served += route.size();
    FUZZ_CHECK(served == static_cast<std::size_t>(pbm.nCustomers()));
    if (sol.feasible()) {
        const double priced = Varlo::fitness_of_feasible_cost(pbm, plan.cost);
        FUZZ_CHECK(std::fabs(priced - fitness) <= 1e-9 * (std::fabs(fitness) + plan.cost + 1e7));
    }
}

void check_sol(const std::string& text, const Varlo::Problem& pbm) {
    std::istringstream in(text);
    std::vector<std::vector<int>> routes;
    std::string error;
    if (!Varlo::read_sol_routes(in, "fuzz.sol", pbm, routes, error)) {
        FUZZ_CHECK(one_line_about(error, "fuzz.sol"));
        return;
    }
    std::size_t served = 0;
    for (const std::vector<int>& route : routes)
        served += route.size();
    FUZZ_CHECK(served == static_cast<std::size_t>(pbm.nCustomers()));
    double cost = -1;
    if (!Varlo::feasible_plan_cost(routes, "fuzz.sol", pbm, cost, error)) {
        FUZZ_CHECK(one_line_about(error, "fuzz.sol"));
        return;
    }
    FUZZ_CHECK(std::isfinite(cost) && cost >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = vrp_fuzz::text_of(data, size);
    const std::size_t zero = input.find('\0');
    std::istringstream in(input.substr(0, zero));
    const Varlo::Problem::Rounding rounding = kRoundings[size % 4];

    Varlo::Problem pbm;
    Varlo::Instance_Info info;
    std::string error;
    if (!Varlo::load_instance_text(in, "fuzz.vrp", rounding, pbm, info, error)) {
        FUZZ_CHECK(one_line_about(error, "fuzz.vrp"));
        return 0;
    }
    check_tables(pbm);
    int slots = 0;
    if (!Varlo::choose_route_slots(0, info, pbm, slots, error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(slots >= 1 && slots <= Varlo::Problem::kMaxRouteSlots);
    pbm.route_slots(slots);
    check_one_solution(pbm);
    if (zero != std::string::npos)
        check_sol(input.substr(zero + 1), pbm);
    return 0;
}
