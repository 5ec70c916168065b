#include "req/Local_Search.hh"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Quorra/check.hh"
#include "Quorra/deadline.hh"
#include "Quorra/fatal.hh"
#include "Quorra/random.hh"
#include "req/Line_Rest.hh"
#include "req/Neighbour_Lists.hh"
#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"
#include "req/search/Descent.hh"
#include "req/search/Swap_Star.hh"

namespace Varlo {

const char* const kNeighboursPositive =
    "what follows the probability is a positive number of neighbours or a comment";
const char* const kSwapStarFlag = "a number after the neighbour count is 0 or 1 (SWAP*)";

namespace {

thread_local NeighbourLists neighbour_cache;
thread_local Polar_Angles polar_angles;

thread_local Descent scratch;

} // namespace

Local_Search::Local_Search()
    : Intra_Operator(7), _neighbours(kDefaultNeighbours), _swap_star(false) {
    probability = new float[1]{0.0f};
}

Local_Search::~Local_Search() { delete[] probability; }

void Local_Search::execute(Rarray<Solution*>& sols) const {
    each_drawn(sols, [this](Solution& sol) { improve(sol); });
}

void Local_Search::execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const {
    each_drawn(sols, [this, &weights](Solution& sol) { improve(sol, weights); });
}

void Local_Search::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
    Line_Rest rest(after_probability(line));
    int neighbours = kDefaultNeighbours;
    if (!rest.at_end() && !rest.positive(neighbours))
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kNeighboursPositive);
    // A number after the count is the SWAP* flag; anything else is left unread.
    bool swap_star = false;
    if (rest.starts_number() && !rest.flag(swap_star))
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kSwapStarFlag);
    _neighbours = neighbours;
    _swap_star = swap_star;
}

bool Local_Search::vary(Island_Setting setting, int value) {
    if (setting == Island_Setting::neighbours && value >= 1) {
        _neighbours = value;
        return true;
    }
    if (setting == Island_Setting::swap_star && (value == 0 || value == 1)) {
        _swap_star = value == 1;
        return true;
    }
    return false;
}

void Local_Search::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Local_Search::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

// The descent prices every move from the routes' figures; the result is
// then checked against a whole evaluation, so that rounding in those
// figures can never hand back a worse tour.
void Local_Search::improve(Solution& sol) const { improve(sol, fixed_weights(sol.pbm())); }

void Local_Search::improve(Solution& sol, const Penalty_Weights& weights) const {
    const Problem& pbm = sol.pbm();
    const int n = pbm.nCustomers();
    const int slots = static_cast<int>(sol.dimension()) - n + 1;
    if (n < 1 || slots < 1 || deadline_passed())
        return;
    const int width = std::min(_neighbours, n - 1);
    neighbour_cache.ensure(pbm, width);
    Descent& descent = scratch;
    descent.size_for(n, slots);
    int* tour = sol.routes().get_first();
    const double before = sol.fitness(weights);
    descent.read(pbm, weights, tour);
    descent.shuffle_order();
    const Polar_Angles* angles = nullptr;
    if (_swap_star) {
        polar_angles.ensure(pbm);
        angles = &polar_angles;
    }
    descent.descend(neighbour_cache, width, angles);
    if (descent.moves() == 0)
        return;
    descent.write(tour);
    if (sol.fitness(weights) < before)
        descent.restore(tour);
}

std::ostream& operator<<(std::ostream& os, const Local_Search& search) {
    return os << static_cast<const Intra_Operator&>(search);
}

} // namespace Varlo
