#ifndef VARLO_PRO_LINE_NUMBERS_HH
#define VARLO_PRO_LINE_NUMBERS_HH

namespace Varlo {

// Reads the next whole number of a configuration line the way " %d " does
// (blanks, an optional sign, digits) and moves `cursor` past it. Returns
// false, leaving `value` and `cursor` alone, when no number starts there. A
// number that an int cannot hold is never wrapped: it is a fatal
// configuration error of `operation`, whose condition names `name` and the
// number as written, e.g. "op<=2147483647 (op=3000000000)".
bool scan_int(const char*& cursor, int& value, const char* source, const char* operation,
              const char* name);

} // namespace Varlo

#endif
