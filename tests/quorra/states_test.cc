// State variables and their registry.
#include <gtest/gtest.h>

#include <cstring>

#include "Quorra/States.hh"

namespace {

const std::string duplicate_message =
    "\nYou are trying to introduce a state variable that is yet used in the skeleton !!";

TEST(StateCenter, DuplicateNameKeepsTheFirstAndWarnsOnce) {
    StateCenter sc;
    // Passing a center to the constructor registers the variable under its name at once.
    State_Vble a("x", sc);
    testing::internal::CaptureStdout();
    State_Vble b("x", sc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), duplicate_message);
    // The second variable is constructed but not registered: the size stays 1 and the name still
    // leads to the first.
    EXPECT_EQ(sc.size(), 1u);
    EXPECT_EQ(sc.find("x"), &a);
}

TEST(State_Vble, ContentsRoundTripAndAreReplacedWhole) {
    State_Vble v("v");
    int in[3] = {1, -2, 300};
    // The contents are raw bytes, described as a number of items and the length of each: 3 items
    // of 4 bytes make 12. The caller's types must match these sizes.
    v.set_contents(reinterpret_cast<const char*>(in), 3, 4);
    int out[3] = {0, 0, 0};
    unsigned long nitems = 0, length = 0;
    v.get_contents(reinterpret_cast<char*>(out), nitems, length);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    EXPECT_EQ(nitems, 3u);
    EXPECT_EQ(length, 4u);

    double d = 2.5;
    // The new contents replace both the bytes and the sizes, so the later read reports 1 item of 8
    // bytes and nothing of the earlier 12.
    v.set_contents(reinterpret_cast<const char*>(&d), 1, 8);
    double back = 0;
    v.get_contents(reinterpret_cast<char*>(&back), nitems, length);
    EXPECT_EQ(back, 2.5);
    EXPECT_EQ(nitems, 1u);
    EXPECT_EQ(length, 8u);
}

TEST(State_Vble, BoundedReadNeverWritesPastItsDestination) {
    State_Vble v("v");
    const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    v.set_contents(bytes, 1, 8);
    // The read is allowed 4 bytes; the two 0xEE bytes behind them would change if it wrote
    // further.
    unsigned char out[6] = {0, 0, 0, 0, 0xEE, 0xEE};
    unsigned long nitems = 0, length = 0;
    EXPECT_EQ(v.get_contents(reinterpret_cast<char*>(out), 4, nitems, length), 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(out[4], 0xEE);
    // The return value counts the bytes copied, 4, while the item figures still describe the full
    // contents, 8. A caller can tell from the difference that the read was cut short.
    EXPECT_EQ(nitems * length, 8u);
}

TEST(State_Vble, PrintsNameSizesAndTextUpToTheFirstZero) {
    // The size of 5 covers the zero in the middle, and printing stops there, so "cd" is stored but
    // not shown.
    State_Vble v("name", "ab\0cd", 5, 1);
    std::ostringstream os;
    os << v;
    EXPECT_EQ(os.str(), "\nname\n5\n1\nab");
    // These 3 bytes hold no terminating zero, so printing has to stop at the stored size instead
    // of searching for one.
    State_Vble unterminated("u", "xyz", 3, 1);
    std::ostringstream os2;
    os2 << unterminated;
    EXPECT_EQ(os2.str(), "\nu\n3\n1\nxyz");
}

TEST(StateCenter, RemoveUnregistersButTheVariableSurvives) {
    StateCenter sc;
    // The size of 5 includes the terminating zero of "data", which lets the copy read back below
    // be compared as a string.
    State_Vble v("keep", "data", 5, 1, sc);
    sc.remove("keep");
    EXPECT_EQ(sc.find("keep"), nullptr);
    EXPECT_STREQ(v.get_name(), "keep");
    unsigned long n, l;
    char out[5];
    v.get_contents(out, n, l);
    EXPECT_STREQ(out, "data");
    // Removing a name that is not registered does nothing.
    sc.remove("never-there");
    EXPECT_EQ(sc.size(), 0u);
}

TEST(StateCenter, RemoveAllOnEmptyAndFullCenters) {
    StateCenter sc;
    sc.removeAll();
    EXPECT_EQ(sc.size(), 0u);
    State_Vble a("a", sc), b("b", sc);
    sc.removeAll();
    EXPECT_EQ(sc.size(), 0u);
    EXPECT_STREQ(a.get_name(), "a");
}

TEST(StateCenter, GetNextFollowsRegistrationOrderByName) {
    StateCenter sc;
    State_Vble a("a", sc), b("b", sc), c("c", sc);
    EXPECT_EQ(sc.get_next(a), &b);
    EXPECT_EQ(sc.get_next(b), &c);
    EXPECT_EQ(sc.get_next(c), nullptr);
    State_Vble namesake("a");
    // The lookup goes by name, not by address: this unregistered variable called "a" still leads
    // to b. A null result means either the last variable or an unknown name.
    EXPECT_EQ(sc.get_next(namesake), &b);
    State_Vble stranger("z");
    EXPECT_EQ(sc.get_next(stranger), nullptr);
}

// Names are looked up over and over; a lookup must still follow every
// change of the registry and of the names in it.
TEST(StateCenter, RepeatedLookupsFollowRemovalsAndRenames) {
    StateCenter sc;
    State_Vble first("_mutation_probability", sc), other("_migration_rate", sc);
    ASSERT_EQ(sc.find("_mutation_probability"), &first);
    // The removed variable is still alive, so a remembered lookup result would keep returning it
    // without any visible failure.
    sc.remove("_mutation_probability");
    EXPECT_EQ(sc.find("_mutation_probability"), nullptr);
    State_Vble second("_mutation_probability", sc);
    EXPECT_EQ(sc.find("_mutation_probability"), &second);
    // Renaming a registered variable takes effect in the registry at once, without registering it
    // again.
    second.set_name("_crossover_probability");
    EXPECT_EQ(sc.find("_mutation_probability"), nullptr);
    EXPECT_EQ(sc.find("_crossover_probability"), &second);
    char buffer[30] = "_migration_rate";
    EXPECT_EQ(sc.find(buffer), &other);
    // The buffer keeps its address while its text changes, so a lookup must compare the characters
    // and not rely on the pointer.
    std::strcpy(buffer, "_migration_size");
    EXPECT_EQ(sc.find(buffer), nullptr);
    sc.removeAll();
    EXPECT_EQ(sc.find("_migration_rate"), nullptr);
    EXPECT_EQ(sc.find("_crossover_probability"), nullptr);
}

TEST(StateCenter, LookupIsCaseSensitive) {
    StateCenter sc;
    State_Vble v("Name", sc);
    EXPECT_EQ(sc.find("name"), nullptr);
    EXPECT_EQ(sc.find("Name"), &v);
}

TEST(StateCenter, UpdateAndContentsByName) {
    StateCenter sc;
    State_Vble target("t", sc);
    State_Vble source("s", "12345678", 2, 4);
    // Updating copies the source's contents and sizes into the registered variable, here 2 items
    // of 4 bytes. The source itself need not be registered, and an unknown target name is ignored.
    sc.update("t", source);
    EXPECT_EQ(target.get_nitems(), 2u);
    EXPECT_EQ(target.get_length(), 4u);
    sc.update("missing", source);

    float f = 0.75f;
    sc.set_contents_state_variable("t", reinterpret_cast<const char*>(&f), 1, 4);
    float back = 0;
    unsigned long n, l;
    sc.get_contents_state_variable("t", reinterpret_cast<char*>(&back), n, l);
    EXPECT_EQ(back, 0.75f);
    EXPECT_EQ(&sc.get("t"), &target);
}

} // namespace
