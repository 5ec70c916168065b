#include "req/Route_Split.hh"

namespace Varlo {

Route_Split::Route_Split() : Intra_Operator(6) { probability = new float[1]{0.0f}; }

Route_Split::~Route_Split() { delete[] probability; }

void Route_Split::execute(Rarray<Solution*>& sols) const {
    for (int i = 0; i < sols.size(); i++)
        if (rand01() <= probability[0])
            split(*sols[i]);
}

void Route_Split::setup(char* line) { setup_probability(line, __PRETTY_FUNCTION__); }

void Route_Split::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Route_Split::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Route_Split::split(Solution&) const {}

std::ostream& operator<<(std::ostream& os, const Route_Split& split) {
    return os << static_cast<const Intra_Operator&>(split);
}

} // namespace Varlo
