// A problem, an operator pool and run parameters read from text, built in the
// driver's order and destroyed in reverse.
#ifndef VRP_TESTS_SOLVER_FIXTURE_HH
#define VRP_TESTS_SOLVER_FIXTURE_HH

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "pro/Solver.hh"
#include "req/Problem.hh"

namespace solver_test {

// The defaults give one short trial of 10 generations; a test overrides just the fields it cares
// about before building a Setting, because the text is produced once, at construction.
struct Config {
    unsigned int runs = 1;
    unsigned int generations = 10;
    unsigned int population = 6;
    unsigned int offspring = 6;
    unsigned int display = 0;
    unsigned int refresh = 1;
    double pmx1 = 0.8;
    double mutation = 0.2;

    // The numbers are told apart by position, so the order of these lines matters. The fifth
    // General number is fixed at 1, and the selection and inter-operator lines are the same for
    // every test; pmx1 and mutation are the rates of intra-operators 0 and 1.
    std::string text() const {
        std::ostringstream os;
        os << "General\n"
           << runs << "\n"
           << generations << "\n"
           << population << "\n"
           << offspring << "\n"
           << "1\n"
           << display << "\n"
           << "Selections\n"
           << "1 2\n"
           << "4 0\n"
           << "Intra-Operators\n"
           << "0 " << pmx1 << "\n"
           << "1 " << mutation << "\n"
           << "Inter-Operators\n"
           << "0 25 1 1 2 5 1\n"
           << "LAN-configuration\n"
           << refresh << "\n"
           << "0\n"
           << "1\n";
        return os.str();
    }
};

inline std::string data_file(const char* name) { return std::string(VRP_TEST_DATA) + "/" + name; }

// The problem is a public member so that a test can still adjust it, say its route slots, before
// constructing a solver on it. A solver built from a Setting must not outlive it.
struct Setting {
    Varlo::Problem pbm;
    std::unique_ptr<Varlo::Operator_Pool> pool;
    std::unique_ptr<Varlo::SetUpParams> params;

    Setting(std::istream& instance, const Config& config) { init(instance, config); }

    Setting(const char* instance_file, const Config& config) {
        std::ifstream instance(data_file(instance_file));
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor. After a missing file the construction therefore carries on with
        // an unreadable stream.
        EXPECT_TRUE(instance.good()) << instance_file;
        init(instance, config);
    }

    // Parameters go before the pool they were built on, and the problem, a plain member, goes
    // last. The explicit resets keep this order even if the members are rearranged.
    ~Setting() {
        params.reset();
        pool.reset();
    }

private:
    // Each step needs the one before: the pool is built on a problem already read, and the
    // parameters need the pool before they can parse their operator lines.
    void init(std::istream& instance, const Config& config) {
        instance >> pbm;
        pool.reset(new Varlo::Operator_Pool(pbm));
        params.reset(new Varlo::SetUpParams(*pool));
        std::istringstream cfg(config.text());
        cfg >> *params;
    }
};

// The bookkeeping alone: trials and generations are driven by the test.
class BookkeepingSolver : public Varlo::Solver {
public:
    // A non-zero id lets a test pose as another process, for which no statistics are recorded.
    BookkeepingSolver(const Varlo::Problem& pbm, const Varlo::SetUpParams& setup, int id = 0)
        : Varlo::Solver(pbm, setup), id(id) {}

    int pid() const override { return id; }
    // The empty overrides make the class instantiable and ensure that nothing moves unless the
    // test sets it.
    void run() override {}
    void run(Varlo::uint32) override {}
    void run(const Varlo::Population&, Varlo::uint32) override {}
    void StartUp() override {}
    void StartUp(const Varlo::Population&) override {}
    void DoStep() override {}

    // The working figures that RefreshState stores.
    void figures(const Varlo::Solution& sol, double best, double worst, double average,
                 double deviation, float total, float in_trial) {
        // Writes the inherited members directly, so the trial and global records stay untouched
        // until RefreshState is called.
        best_solution = sol;
        best_cost = best;
        worst_cost = worst;
        average_cost = average;
        standard_deviation = deviation;
        total_time_spent = total;
        time_spent_in_trial = in_trial;
    }
    double working_best() const { return best_cost; }
    double working_worst() const { return worst_cost; }
    float working_total_time() const { return total_time_spent; }
    const Varlo::Solution& working_solution() const { return best_solution; }

private:
    int id;
};

// A tour distinguishable from the identity: reversed.
inline Varlo::Solution reversed(const Varlo::Problem& pbm) {
    // Entry i becomes n - i, so a dimension of 4 gives 4, 3, 2, 1: still every value from 1 to n
    // once. A dimension of 1 would equal the identity.
    Varlo::Solution sol(pbm);
    const int n = static_cast<int>(sol.dimension());
    for (int i = 0; i < n; i++)
        sol.pos(i) = n - i;
    return sol;
}

inline bool same_tour(const Varlo::Solution& a, const Varlo::Solution& b) {
    // Checked first so that the loop never indexes past the shorter tour. Entries alone are
    // compared, not fitness.
    if (a.dimension() != b.dimension())
        return false;
    for (unsigned int i = 0; i < a.dimension(); i++)
        if (a.pos(static_cast<int>(i)) != b.pos(static_cast<int>(i)))
            return false;
    return true;
}

} // namespace solver_test

#endif
