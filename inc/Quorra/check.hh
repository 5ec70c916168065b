#ifndef QUORRA_CHECK_HH
#define QUORRA_CHECK_HH

// Invariant checks that stay active in every build type (NDEBUG does not
// switch them off). A failure writes the standard assertion report, naming
// the source, the line, the operation and the condition, and aborts.

namespace quorra_detail {
[[noreturn]] void check_failed(const char* source, int line, const char* operation,
                               const char* condition);
}

#define QUORRA_CHECK(source, cond)                                                            \
    ((cond) ? static_cast<void>(0)                                                            \
            : ::quorra_detail::check_failed(source, __LINE__, __PRETTY_FUNCTION__, #cond))

#endif
