#ifndef VRP_FUZZ_SUPPORT_HH
#define VRP_FUZZ_SUPPORT_HH

// Shared by the fuzz targets: a fatal configuration error becomes an exception,
// so that one input's rejection unwinds back to the target, its objects are
// destroyed as usual and the next input starts clean.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Quorra/check.hh"
#include "Quorra/fatal.hh"

namespace vrp_fuzz {

struct FatalError {
    const char* condition;
};

[[noreturn]] inline void throw_fatal(const char*, const char*, const char* condition) {
    throw FatalError{condition};
}

inline void catch_fatal_errors() { set_fatal_handler(throw_fatal); }

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace vrp_fuzz

// A property of the readers that an input broke: abort, so the fuzzer keeps the input.
#define FUZZ_CHECK(cond) QUORRA_CHECK("fuzz", cond)

#endif
