/*
 * Parses with strtoll into a long long and checks the range before narrowing, so the full number
 * is still at hand for the error message.
 */
#include "pro/Line_Numbers.hh"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "Quorra/fatal.hh"

namespace Varlo {

bool scan_int(const char*& cursor, int& value, const char* source, const char* operation,
              const char* name) {
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(cursor, &end, 10);
    if (end == cursor)
        return false;
    // ERANGE catches what even a long long cannot hold; the comparisons catch the rest, such as
    // 3000000000.
    if (errno == ERANGE || number > INT_MAX || number < INT_MIN) {
        const char* first = cursor;
        // Skips the blanks strtoll skipped, so written[0] is the sign or first digit and picks the
        // bound to name.
        while (*first == ' ' || (*first >= '\t' && *first <= '\r'))
            first++;
        const std::string written(first, static_cast<const char*>(end));
        const std::string condition =
            std::string(name) +
            (written[0] == '-' ? ">=" + std::to_string(INT_MIN) : "<=" + std::to_string(INT_MAX)) +
            " (" + name + "=" + written + ")";
        fatal_condition(source, operation, condition.c_str());
    }
    value = static_cast<int>(number);
    cursor = end;
    return true;
}

} // namespace Varlo
