// Fuzz target: the instance reader, Problem::read, on arbitrary bytes.
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_support.hh"
#include "req/Problem.hh"

namespace {

// The reader obtains the whole matrix for the announced customers before it
// reads their lines, and refuses (message 7, process ends) a count whose
// matrix the machine cannot hold. Inputs announcing more than this are not
// fed: a complete instance of that size exceeds the fuzzer's input length
// anyway, and the refusal itself is a unit test.
const long kMaxCustomers = 1000;
// The printout is quadratic in the customers; only small instances are printed.
const int kMaxPrinted = 40;

long announced_customers(const std::string& text) {
    std::string header = text.substr(0, text.find('\n'));
    return std::strtol(header.c_str(), nullptr, 10);
}

void check_instance(const Varlo::Problem& pbm) {
    const int n = pbm.nCustomers();
    FUZZ_CHECK(n >= 0);
    FUZZ_CHECK(pbm.demand(0) == 0);
    for (int i = 0; i <= n; i++) {
        FUZZ_CHECK(pbm.distance(i, i) == pbm.service_time());
        for (int j = i + 1; j <= n; j++)
            FUZZ_CHECK(pbm.distance(i, j) == pbm.distance(j, i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = vrp_fuzz::text_of(data, size);
    if (announced_customers(text) > kMaxCustomers)
        return -1;

    Varlo::Problem pbm;
    std::string error;
    std::istringstream is(text);
    if (!pbm.read(is, "fuzz.txt", error)) {
        // One line naming the file and the line, and nothing read.
        FUZZ_CHECK(error.rfind("fuzz.txt: line ", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        FUZZ_CHECK(pbm.nCustomers() == 0);
        return 0;
    }
    check_instance(pbm);

    // The header's reals are taken as they come, "nan" included, and a NaN
    // route time never compares equal.
    const bool comparable = pbm.maxRouteTime() == pbm.maxRouteTime();
    Varlo::Problem copy;
    copy = pbm;
    FUZZ_CHECK(copy == pbm || !comparable);

    // A second reading into the same object replaces the first instance.
    std::istringstream again(text);
    FUZZ_CHECK(copy.read(again, "fuzz.txt", error));
    FUZZ_CHECK(copy == pbm || !comparable);

    if (pbm.nCustomers() <= kMaxPrinted) {
        std::ostringstream os;
        os << pbm;
        FUZZ_CHECK(os.str().rfind("\n\n  Vehicle capacity: ", 0) == 0);
    }
    return 0;
}
