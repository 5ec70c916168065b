#include "req/Line_Rest.hh"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Varlo {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool comment(const char* p) { return p[0] == '/' && p[1] == '/'; }

// A token ends at the line's end, a blank or a comment.
bool ends_token(const char* p) { return *p == '\0' || blank(*p) || comment(p); }

bool digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

const char* Line_Rest::next() const {
    const char* p = _p;
    while (blank(*p))
        p++;
    return p;
}

bool Line_Rest::at_end() const {
    const char* p = next();
    return *p == '\0' || comment(p);
}

bool Line_Rest::starts_number() const { return digit(*next()); }

bool Line_Rest::positive(int& value) {
    const char* p = next();
    if (!digit(*p))
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (errno != 0 || !ends_token(end) || v < 1 || v > INT_MAX)
        return false;
    _p = end;
    value = static_cast<int>(v);
    return true;
}

bool Line_Rest::real(double& value) {
    const char* p = next();
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !ends_token(end))
        return false;
    _p = end;
    value = v;
    return true;
}

bool Line_Rest::flag(bool& value) {
    const char* p = next();
    if ((*p != '0' && *p != '1') || !ends_token(p + 1))
        return false;
    _p = p + 1;
    value = *p == '1';
    return true;
}

} // namespace Varlo
