#ifndef QUORRA_FATAL_HH
#define QUORRA_FATAL_HH

// The one routine for fatal configuration errors and index checks of the
// skeleton. It writes one line on the standard error stream,
//   vrp: <source>: <operation>: check "<condition>" failed
// and ends the process with status 1 (EXIT_FAILURE).
[[noreturn]] void fatal_condition(const char* source, const char* operation,
                                  const char* condition);

// Fatal check with the enclosing function as the operation.
#define FATAL_CHECK(source, cond)                                                             \
    ((cond) ? static_cast<void>(0) : ::fatal_condition(source, __PRETTY_FUNCTION__, #cond))

#endif
