// Fuzz target: the VRPLIB reader, read_vrplib, on arbitrary bytes, and the
// edge lengths of what it accepts.
#include <cmath>
#include <sstream>
#include <string>

#include "fuzz_support.hh"
#include "solve/Vrplib.hh"

namespace {

// Every pair is measured only for instances this small: the check is quadratic.
const int kMaxMeasured = 100;

void check_instance(const Varlo::Vrplib_Instance& v) {
    FUZZ_CHECK(v.dimension >= 2);
    FUZZ_CHECK(v.capacity >= 1);
    FUZZ_CHECK(v.depot >= 1 && v.depot <= v.dimension);
    FUZZ_CHECK(v.demand[v.depot] == 0);
    for (int node = 1; node <= v.dimension; node++)
        FUZZ_CHECK(v.demand[node] >= 0);
    if (v.dimension > kMaxMeasured)
        return;
    for (int a = 1; a <= v.dimension; a++)
        for (int b = a + 1; b <= v.dimension; b++) {
            const double d = Varlo::edge_length(v, a, b);
            FUZZ_CHECK(std::isfinite(d) && d >= 0);
            FUZZ_CHECK(d == Varlo::edge_length(v, b, a));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(vrp_fuzz::text_of(data, size));
    Varlo::Vrplib_Instance v;
    std::string error;
    if (!Varlo::read_vrplib(in, "fuzz.vrp", v, error)) {
        // One line naming the file, and the instance untouched.
        FUZZ_CHECK(error.rfind("fuzz.vrp: ", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        FUZZ_CHECK(v.dimension == 0);
        return 0;
    }
    check_instance(v);
    return 0;
}
