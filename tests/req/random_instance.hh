#ifndef VARLO_TESTS_REQ_RANDOM_INSTANCE_HH
#define VARLO_TESTS_REQ_RANDOM_INSTANCE_HH

#include <random>
#include <vector>

#include "req/Problem.hh"

// A square of integer points with the depot at its centre and demands 1..10,
// the same for a seed.
struct Random_Instance {
    int side;
    int capacity;
    double max_route_time = 1e30;
    int service = 0;
    Varlo::Problem::Rounding rounding = Varlo::Problem::Rounding::none;

    Varlo::Problem make(int n, unsigned seed) const {
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> coord(0, side), demand(1, 10);
        std::vector<double> x{side / 2.0}, y{side / 2.0};
        std::vector<int> demands{0};
        for (int i = 1; i <= n; i++) {
            x.push_back(coord(gen));
            y.push_back(coord(gen));
            demands.push_back(demand(gen));
        }
        Varlo::Problem pbm;
        pbm.build(x, y, demands, capacity, max_route_time, service, 0.0, rounding);
        return pbm;
    }
};

#endif
