#ifndef QUORRA_FATAL_HH
#define QUORRA_FATAL_HH

// The one routine for fatal configuration errors and index checks of the
// skeleton. It writes one line on the standard error stream,
//   vrp: <source>: <operation>: check "<condition>" failed
// and ends the process with status 1 (EXIT_FAILURE).
[[noreturn]] void fatal_condition(const char* source, const char* operation,
                                  const char* condition);

// What fatal_condition does instead of the line and the exit: a fuzzer or a
// test harness installs one that throws or jumps back to its caller. A
// handler that returns gets the default ending after all.
using FatalHandler = void (*)(const char* source, const char* operation, const char* condition);

// Installs `handler` (nullptr restores the default) and returns the previous one.
FatalHandler set_fatal_handler(FatalHandler handler);

// Fatal check with the enclosing function as the operation.
#define FATAL_CHECK(source, cond)                                                             \
    ((cond) ? static_cast<void>(0) : ::fatal_condition(source, __PRETTY_FUNCTION__, #cond))

#endif
