#include "req/Local_Search.hh"

namespace Varlo {

Local_Search::Local_Search() : Intra_Operator(7), _neighbours(kDefaultNeighbours) {
    probability = new float[1]{0.0f};
}

Local_Search::~Local_Search() { delete[] probability; }

void Local_Search::execute(Rarray<Solution*>& sols) const {
    for (int i = 0; i < sols.size(); i++)
        if (rand01() <= probability[0])
            improve(*sols[i]);
}

void Local_Search::setup(char* line) { setup_probability(line, __PRETTY_FUNCTION__); }

void Local_Search::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Local_Search::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Local_Search::improve(Solution&) const {}

std::ostream& operator<<(std::ostream& os, const Local_Search& search) {
    return os << static_cast<const Intra_Operator&>(search);
}

} // namespace Varlo
