#ifndef VRP_TESTS_PRO_FIXTURES_HH
#define VRP_TESTS_PRO_FIXTURES_HH

#include <string>

#include "req/Problem.hh"

namespace pro_test {

// The six-customer instance of the test data, read once per process.
const Varlo::Problem& tiny_problem();

// A regular expression matching `text` literally, for death-test messages.
std::string literal(const std::string& text);

// The regular expression of the fatal diagnostic for a failed `condition`.
std::string fatal_check(const std::string& condition);

} // namespace pro_test

#endif
