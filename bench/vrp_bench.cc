// Benchmarks of the hot path at two instance sizes: CMT01 (50 customers) and
// CMT05 (199 customers). Every benchmark starts from fixed seeds, and the
// ones that change state restore it before each iteration, so the plain
// mutation and the incremental one do the same work side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

#include "Quorra/random.hh"
#include "mutation_reference.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Population.hh"
#include "pro/Selection_Biased.hh"
#include "pro/SetUpParams.hh"
#include "pro/Solver_Seq.hh"
// The straightforward versions the tests also compare against.
#include "mutation_reference.hh"
#include "pmx_reference.hh"
#include "rank_reference.hh"
#include "req/Crossover_CX.hh"
#include "req/Crossover_ER.hh"
#include "req/Crossover_OX.hh"
#include "req/Crossover_PMX.hh"
#include "req/Local_Search.hh"
#include "req/Mutation.hh"
#include "req/Problem.hh"
#include "req/Route_Split.hh"
#include "req/Solution.hh"
#include "solve/Instance.hh"

// ---- allocation count ----------------------------------------------------
// Every allocation of the process is counted, so that each benchmark can
// report how many its operation makes per iteration.

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace Varlo;

const long kSeed = 12345;

// Allocations made between start() and stop(), summed, and reported per
// iteration. Counting starts at construction.
class AllocationCount {
    long total = 0;
    long since = allocations.load();

public:
    void start() { since = allocations.load(); }
    void stop() { total += allocations.load() - since; }
    void report(benchmark::State& state) const {
        state.counters["allocs"] =
            benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
    }
};

// The operations print a line break per random solution; keep it off the
// benchmark's report.
class Quiet {
    struct Null : std::streambuf {
        int overflow(int c) override { return c; }
    } null;
    std::streambuf* saved;

public:
    Quiet() : saved(std::cout.rdbuf(&null)) {}
    ~Quiet() { std::cout.rdbuf(saved); }
};

std::unique_ptr<Problem> load(const char* file) {
    const std::string path = std::string(VRP_BENCH_DATA) + "/" + file;
    std::ifstream in(path);
    auto pbm = std::make_unique<Problem>();
    std::string error;
    if (!in.good() || !pbm->read(in, path.c_str(), error)) {
        std::cerr << "vrp_bench: cannot read " << path << ": " << error << std::endl;
        std::exit(1);
    }
    return pbm;
}

// An instance by file name: a VRPLIB file as vrp-solve loads it (distances
// rounded to the nearest integer, its rule for the route slots), else the
// program's format.
std::unique_ptr<Problem> load_any(const char* file) {
    const std::string name(file);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".vrp") != 0)
        return load(file);
    const std::string path = std::string(VRP_BENCH_DATA) + "/vrplib/" + name;
    auto pbm = std::make_unique<Problem>();
    Instance_Info info;
    std::string error;
    if (!load_instance(path, Problem::Rounding::nearest_integer, *pbm, info, error)) {
        std::cerr << "vrp_bench: " << error << std::endl;
        std::exit(1);
    }
    const double needed =
        std::ceil(1.3 * static_cast<double>(pbm->total_demand()) / pbm->capacity()) + 3.0;
    pbm->route_slots(std::max(Problem::kDefaultRouteSlots, static_cast<int>(needed)));
    return pbm;
}

// The capacities the split is timed at: the file's; tight, where no plan in
// K routes is feasible and the K-route programme runs; loose, where one
// vehicle could carry every demand.
enum class Capacity { file, tight, loose };

std::unique_ptr<Problem> load_with(const char* file, Capacity kind) {
    auto pbm = load(file);
    if (kind == Capacity::file)
        return pbm;
    const long long total = pbm->total_demand();
    const long long capacity = kind == Capacity::tight ? total / (pbm->route_slots() + 4) : total;
    const std::string path = std::string(VRP_BENCH_DATA) + "/" + file;
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    std::istringstream fields(header);
    std::string n, old_capacity, rest;
    fields >> n >> old_capacity;
    std::getline(fields, rest);
    std::stringstream text;
    text << n << " " << capacity << rest << "\n" << in.rdbuf();
    std::string error;
    if (!pbm->read(text, path.c_str(), error)) {
        std::cerr << "vrp_bench: " << error << std::endl;
        std::exit(1);
    }
    return pbm;
}

// A random tour of `pbm` from the given seed.
void random_tour(Solution& sol, long seed) {
    Quiet quiet;
    random_seed(seed);
    sol.initialize();
}

// ---- the plain mutation as an operator -----------------------------------

class Reference_Mutation : public Mutation {
public:
    void execute(Rarray<Solution*>& sols) const override {
        for (int i = 0; i < sols.size(); i++)
            if (rand01() <= probability[0])
                req_test::reference_mutate(*sols[i]);
    }
};

// ---- the plain PMX1 ---------------------------------------------------------

// Crossover_PMX1 as it was: each clash searches the segment position by
// position. Same draws, same children.
struct Reference_PMX1 {
    void cross(Solution& sol1, Solution& sol2) const {
        const float D = static_cast<float>(sol1.dimension());
        const int limit2 = rand_int(1, D - 1);
        const int limit1 = rand_int(0, static_cast<float>(limit2) - 1);
        req_test::reference_pmx_cross(sol1, sol2, limit1, limit2);
    }
};

// The example configuration with the given mutation probability.
std::string example_configuration(double mutation) {
    std::ostringstream os;
    os << "General\n30\n1000\n60\n60\n1\n0\n"
       << "Selections\n1 2\n4 0\n"
       << "Intra-Operators\n0 0.8\n1 " << mutation << "\n"
       << "Inter-Operators\n0 25 1 1 2 5 1\n"
       << "LAN-configuration\n10\n0\n1\n";
    return os.str();
}

// A problem, its operator pool and run parameters, built in the driver's
// order. With `reference` the pool's mutation is the plain one.
struct Setting {
    std::unique_ptr<Problem> pbm;
    std::unique_ptr<Operator_Pool> pool;
    std::unique_ptr<SetUpParams> params;

    Setting(const char* file, double mutation, bool reference) : pbm(load(file)) {
        pool = std::make_unique<Operator_Pool>(*pbm);
        params = std::make_unique<SetUpParams>(*pool);
        std::istringstream cfg(example_configuration(mutation));
        cfg >> *params;
        if (reference) {
            // Position 1 is the mutation line; the pool owns and deletes its operators.
            Rlist_item<Intra_Operator>& item = pool->intra_operators().get_at(1);
            auto* plain = new Reference_Mutation();
            std::string line = "1 " + std::to_string(mutation);
            plain->setup(&line[0]);
            delete item.useful_data;
            item.useful_data = plain;
        }
    }
    ~Setting() {
        params.reset();
        pool.reset();
    }
};

// ---- benchmarks ----------------------------------------------------------

// A whole evaluation: the first two entries change places before each call,
// so the tour is never the one evaluated last.
void fitness(benchmark::State& state, const char* file) {
    auto pbm = load(file);
    Solution sol(*pbm);
    random_tour(sol, kSeed);
    sol.fitness();
    AllocationCount count;
    for (auto _ : state) {
        std::swap(sol.pos(0), sol.pos(1));
        benchmark::DoNotOptimize(sol.fitness());
    }
    count.stop();
    count.report(state);
}

// The fitness of the tour evaluated last, as a generation asks it again for
// parents and for the copies it makes of them.
void fitness_again(benchmark::State& state, const char* file) {
    auto pbm = load(file);
    Solution sol(*pbm);
    random_tour(sol, kSeed);
    sol.fitness();
    AllocationCount count;
    for (auto _ : state)
        benchmark::DoNotOptimize(sol.fitness());
    count.stop();
    count.report(state);
}

// One climb from a fixed tour with fixed draws; `climbed` starts from a tour
// that one climb has already improved, as the parents of a later generation are.
template <bool plain> void mutate(benchmark::State& state, const char* file, bool climbed) {
    auto pbm = load(file);
    Solution start(*pbm), sol(*pbm);
    random_tour(start, kSeed);
    const Mutation op;
    if (climbed) {
        random_seed(kSeed + 1);
        op.mutate(start);
    }
    AllocationCount count;
    for (auto _ : state) {
        sol = start;
        random_seed(kSeed);
        if (plain)
            req_test::reference_mutate(sol);
        else
            op.mutate(sol);
    }
    count.stop();
    count.report(state);
    benchmark::DoNotOptimize(sol.fitness());
}

// One cross of two fixed random parents; the segments follow one seeded sequence.
template <class Crossover> void cross(benchmark::State& state, const char* file) {
    auto pbm = load(file);
    Solution p1(*pbm), p2(*pbm), a(*pbm), b(*pbm);
    random_tour(p1, kSeed);
    random_tour(p2, kSeed + 1);
    const Crossover op;
    random_seed(kSeed);
    AllocationCount count;
    for (auto _ : state) {
        a = p1;
        b = p2;
        op.cross(a, b);
        benchmark::ClobberMemory();
    }
    count.stop();
    count.report(state);
}

// Which tour one local-search call starts from.
enum class Start { random, improved, offspring };

// One Local_Search::improve with the default lists, from a fixed tour with
// fixed draws: a random tour; a tour the search has already improved (one
// pass that finds nothing, the floor of a call); or an OX child of two
// improved tours, split, as the offspring of run/strong.cfg are.
void improve(benchmark::State& state, const char* file, Start from, const char* line) {
    auto pbm = load_any(file);
    Solution start(*pbm), other(*pbm), sol(*pbm);
    random_tour(start, kSeed);
    random_tour(other, kSeed + 1);
    Local_Search op;
    std::string text(line);
    op.setup(&text[0]);
    if (from != Start::random) {
        random_seed(kSeed);
        op.improve(start);
        op.improve(other);
    }
    if (from == Start::offspring) {
        random_seed(kSeed);
        Crossover_OX().cross(start, other);
        Route_Split().split(start);
    }
    sol = start;
    op.improve(sol); // the neighbour lists and the scratch storage are in place
    AllocationCount count;
    for (auto _ : state) {
        sol = start;
        random_seed(kSeed);
        op.improve(sol);
    }
    count.stop();
    count.report(state);
    state.counters["gain"] = sol.fitness() - start.fitness();
}

// One split of a fixed random tour; `routes` is how many the plan uses.
void split(benchmark::State& state, const char* file, Capacity kind) {
    auto pbm = kind == Capacity::file ? load_any(file) : load_with(file, kind);
    Solution start(*pbm), sol(*pbm);
    random_tour(start, kSeed);
    const Route_Split op;
    sol = start;
    op.split(sol); // the scratch storage is in place
    AllocationCount count;
    for (auto _ : state) {
        sol = start;
        op.split(sol);
    }
    count.stop();
    count.report(state);
    int routes = 1;
    for (unsigned int i = 0; i + 1 < sol.dimension(); i++)
        routes += sol.pos(i) > pbm->nCustomers() && sol.pos(i + 1) <= pbm->nCustomers();
    state.counters["routes"] = routes;
}

// One Population::evolution() from the same random population each time.
void evolution(benchmark::State& state, const char* file, double mutation, bool plain) {
    Quiet quiet;
    Setting s(file, mutation, plain);
    random_seed(kSeed);
    Population start(*s.pbm, *s.params), pop(*s.pbm, *s.params);
    start.initialize();
    pop = start;
    pop.evaluate_parents();
    pop.evolution(); // the scratch storage of every operator is in place
    AllocationCount count;
    for (auto _ : state) {
        state.PauseTiming();
        pop = start;
        pop.evaluate_parents();
        random_seed(kSeed);
        state.ResumeTiming();
        count.start();
        pop.evolution();
        count.stop();
    }
    count.report(state);
}

// One island generation of the sequential solver: evolution and the
// solver's bookkeeping (DoStep), from the same started trial each time.
void generation(benchmark::State& state, const char* file, double mutation, bool plain) {
    Quiet quiet;
    Setting s(file, mutation, plain);
    Solver_Seq solver(*s.pbm, *s.params);
    random_seed(kSeed);
    Population start(*s.pbm, *s.params);
    start.initialize();
    solver.StartUp(start);
    solver.DoStep();
    AllocationCount count;
    for (auto _ : state) {
        state.PauseTiming();
        solver.StartUp(start);
        random_seed(kSeed);
        state.ResumeTiming();
        count.start();
        solver.DoStep();
        count.stop();
    }
    count.report(state);
}

// The sort of the next-generation selection (best, number 4) over the table
// of a generation, 60 parents and 60 offspring: of the first generation from
// a random population (`generations` 0) or of a later one, where most
// offspring are worse than most parents. `plain` sorts entry by entry.
template <bool plain> void rank_sort(benchmark::State& state, const char* file, int generations) {
    Quiet quiet;
    Setting s(file, 0.01, false);
    random_seed(kSeed);
    Population pop(*s.pbm, *s.params);
    pop.initialize();
    for (int g = 0; g < generations; g++)
        pop.evolution();
    pop.select_parents();
    pop.evaluate_offsprings();
    const Rarray<individual> start = pop.fitness_values();
    Rarray<individual> table = start;
    Selection_Best best(maximize);
    AllocationCount count;
    for (auto _ : state) {
        table = start;
        if (plain)
            pro_test::plain_exchange_sort(table, true);
        else
            best.prepare(table, false);
        benchmark::ClobberMemory();
    }
    count.stop();
    count.report(state);
}

// The coordinator's bookkeeping for one state report (everything but the
// receive): the sender's trial figures, then its current figures, and the
// settings mirror and the generation record, as the collection loop does.
void coordinator_report(benchmark::State& state, const char* file) {
    Quiet quiet;
    Setting s(file, 0.01, false);
    Solver_Seq solver(*s.pbm, *s.params);
    random_seed(kSeed);
    Population start(*s.pbm, *s.params);
    start.initialize();
    solver.StartUp(start);
    const Solution sent = start.best_solution();
    const double best = start.best_cost(), worst = start.worst_cost();
    AllocationCount count;
    unsigned int report = 0;
    for (auto _ : state) {
        report++;
        solver.current_trial(1);
        solver.current_iteration(report);
        solver.KeepHistory(sent, best, worst, 1000.0f);
        solver.current_iteration(10 * report);
        solver.RefreshState();
        solver.RefreshCfgState();
        solver.statistics().update(solver);
    }
    count.stop();
    count.report(state);
}

// The local search from each start, without SWAP* (the default 20
// neighbours) and with it.
void register_improve(const std::string& at, const char* f) {
    using benchmark::RegisterBenchmark;
    struct Kind {
        const char* name;
        const char* line;
    };
    for (const Kind& k : {Kind{"", "7 1"}, Kind{"_swap_star", "7 1 20 1"}}) {
        const std::string with = k.name;
        RegisterBenchmark(("improve" + with + at).c_str(), improve, f, Start::random, k.line)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("improve_improved" + with + at).c_str(), improve, f, Start::improved,
                          k.line)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("improve_offspring" + with + at).c_str(), improve, f, Start::offspring,
                          k.line)
            ->Unit(benchmark::kMicrosecond);
    }
}

void register_all() {
    using benchmark::RegisterBenchmark;
    // X instances of about 200 customers, distances rounded: the local
    // search and the split as vrp-solve runs them there.
    for (const char* x : {"X-n186-k15.vrp", "X-n219-k73.vrp"}) {
        const std::string name(x);
        const std::string at = "/" + name.substr(0, name.size() - 4);
        register_improve(at, x);
        RegisterBenchmark(("split_file" + at).c_str(), split, x, Capacity::file)
            ->Unit(benchmark::kMicrosecond);
    }
    struct Size {
        const char* name;
        const char* file;
    };
    const Size sizes[] = {{"CMT01", "CMT01.txt"}, {"CMT05", "CMT05.txt"}};
    for (const Size& z : sizes) {
        const std::string at = std::string("/") + z.name;
        const char* f = z.file;
        RegisterBenchmark(("fitness" + at).c_str(), fitness, f);
        RegisterBenchmark(("fitness_again" + at).c_str(), fitness_again, f);
        RegisterBenchmark(("coordinator_report" + at).c_str(), coordinator_report, f);
        for (int g : {0, 50}) {
            const std::string when = g == 0 ? "_first" : "";
            RegisterBenchmark(("rank_sort" + when + at).c_str(), rank_sort<false>, f, g);
            RegisterBenchmark(("rank_sort" + when + "_plain" + at).c_str(), rank_sort<true>, f, g);
        }
        RegisterBenchmark(("mutate" + at).c_str(), mutate<false>, f, false)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("mutate_plain" + at).c_str(), mutate<true>, f, false)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("mutate_climbed" + at).c_str(), mutate<false>, f, true)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("mutate_climbed_plain" + at).c_str(), mutate<true>, f, true)
            ->Unit(benchmark::kMicrosecond);
        register_improve(at, f);
        RegisterBenchmark(("split_file" + at).c_str(), split, f, Capacity::file)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("split_tight" + at).c_str(), split, f, Capacity::tight)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("split_loose" + at).c_str(), split, f, Capacity::loose)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("cross_PMX1" + at).c_str(), cross<Crossover_PMX1>, f);
        RegisterBenchmark(("cross_PMX1_plain" + at).c_str(), cross<Reference_PMX1>, f);
        RegisterBenchmark(("cross_PMX2" + at).c_str(), cross<Crossover_PMX2>, f);
        RegisterBenchmark(("cross_OX" + at).c_str(), cross<Crossover_OX>, f);
        RegisterBenchmark(("cross_CX" + at).c_str(), cross<Crossover_CX>, f);
        RegisterBenchmark(("cross_ER" + at).c_str(), cross<Crossover_ER>, f);
        for (double m : {0.01, 1.0}) {
            const std::string p = m < 1 ? "_m0.01" : "_m1";
            RegisterBenchmark(("evolution" + p + at).c_str(), evolution, f, m, false)
                ->Unit(benchmark::kMillisecond);
            RegisterBenchmark(("evolution" + p + "_plain" + at).c_str(), evolution, f, m, true)
                ->Unit(benchmark::kMillisecond);
            RegisterBenchmark(("generation" + p + at).c_str(), generation, f, m, false)
                ->Unit(benchmark::kMillisecond);
            RegisterBenchmark(("generation" + p + "_plain" + at).c_str(), generation, f, m, true)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
