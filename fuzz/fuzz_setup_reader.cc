// Fuzz target: the skeleton configuration reader (with the intra-operator and
// migration lines it hands to the operators), then the printer.
#include <sstream>
#include <string>

#include "fuzz_support.hh"
#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "req/Problem.hh"

namespace {

const unsigned int kSelections = 9;

void check_setup(const Varlo::SetUpParams& setup, const Varlo::Operator_Pool& pool) {
    // Every configured intra operator was created in the pool, in file order.
    FUZZ_CHECK(setup.intra_operators_size() ==
               static_cast<unsigned int>(pool.intra_operators().size()));
    for (unsigned int i = 0; i < setup.intra_operators_size(); i++) {
        FUZZ_CHECK(setup.intra_operator_index(i) == i);
        FUZZ_CHECK(pool.intra_operator(i).number_operator() < Varlo::intra_operator_count());
    }
    // The only inter operator is migration, number 0; its settings passed their checks.
    for (unsigned int i = 0; i < setup.inter_operators_size(); i++)
        FUZZ_CHECK(setup.inter_operator_index(i) == 0);
    const Varlo::Inter_Operator& migration = pool.inter_operator(0);
    FUZZ_CHECK(migration.rate() > 0 && migration.size() > 0);
    FUZZ_CHECK(setup.check_asynchronous() > 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vrp_fuzz::catch_fatal_errors();
    const std::string text = vrp_fuzz::text_of(data, size);

    Varlo::Problem pbm;
    Varlo::Operator_Pool pool(pbm);
    Varlo::SetUpParams setup(pool);
    std::istringstream is(text);
    try {
        is >> setup;
    } catch (const vrp_fuzz::FatalError&) {
        return 0; // rejected; the pool and the setup are destroyed as usual
    }
    check_setup(setup, pool);

    // Selection numbers are checked only when first used: printing an
    // unknown one is a fatal error by design, not a finding.
    if (setup.select_parents() < kSelections && setup.select_offsprings() < kSelections) {
        std::ostringstream os;
        os << setup;
        const std::string printed = os.str();
        FUZZ_CHECK(printed.rfind("CONFIGURATION ---", 0) == 0);
        const std::string end = "END CONFIGURATION -------------------------------------------\n\n";
        FUZZ_CHECK(printed.size() > end.size() &&
                   printed.compare(printed.size() - end.size(), end.size(), end) == 0);
    }
    try {
        setup.check_runnable();
    } catch (const vrp_fuzz::FatalError&) {
    }
    return 0;
}
