/*
 * Splits the directory off a path and ends the process when a check fails. Assertion failures
 * abort at once, while fatal conditions go through a replaceable handler kept in one file-level
 * pointer. That pointer is never null, because the setter turns null into the default printer, so
 * it is called without a test.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Quorra/Quorra.hh"
#include "Quorra/check.hh"
#include "Quorra/fatal.hh"

bool get_path(const char* source, char* target, std::size_t target_size) {
    if (target_size == 0)
        return false;
    target[0] = '\0';
    const char* slash = std::strrchr(source, '/');
    if (slash == nullptr)
        return true;
    // Counts the slash too: `a/vrp` gives 2, and the target then needs 3 bytes.
    std::size_t n = static_cast<std::size_t>(slash - source) + 1;
    if (n >= target_size)
        return false;
    std::memcpy(target, source, n);
    target[n] = '\0';
    return true;
}

namespace quorra_detail {
void check_failed(const char* source, int line, const char* operation, const char* condition) {
    std::fflush(stdout);
    std::fprintf(stderr, "vrp: %s:%d: %s: Assertion `%s' failed.\n", source, line, operation,
                 condition);
    std::fflush(stderr);
    std::abort();
}
} // namespace quorra_detail

namespace {

[[noreturn]] void print_and_exit(const char* source, const char* operation, const char* condition) {
    std::fflush(stdout);
    std::fprintf(stderr, "vrp: %s: %s: check \"%s\" failed\n", source, operation, condition);
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

FatalHandler fatal_handler = print_and_exit;

} // namespace

FatalHandler set_fatal_handler(FatalHandler handler) {
    FatalHandler previous = fatal_handler;
    fatal_handler = handler != nullptr ? handler : print_and_exit;
    return previous;
}

void fatal_condition(const char* source, const char* operation, const char* condition) {
    fatal_handler(source, operation, condition);
    // Reached when an installed handler returns, so a fatal condition still ends the process.
    print_and_exit(source, operation, condition);
}
