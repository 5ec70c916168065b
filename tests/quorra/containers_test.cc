// Rarray and Rlist: sizes, copies, the reversal the mutation relies on, and
// the ownership rules of the list.
#include <gtest/gtest.h>

#include <vector>

#include "Quorra/Rarray.hh"
#include "Quorra/Rlist.hh"

namespace {

// Each element equals its index, so after a reordering a value tells which position it came from.
Rarray<int> iota(int n) {
    Rarray<int> a(n);
    for (int i = 0; i < n; i++)
        a[i] = i;
    return a;
}

std::vector<int> values(const Rarray<int>& a) {
    return std::vector<int>(a.get_first(), a.get_first() + a.size());
}

TEST(Rarray, SizeBelowOnePrintsItsMessageAndYieldsAnEmptyArray) {
    // Zero and a negative size are handled alike: the constructor prints its message, returns
    // normally and leaves no storage, so get_first() is null.
    for (int size : {0, -4}) {
        testing::internal::CaptureStdout();
        Rarray<int> a(size);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\nThe size of array must be upper that 0 !!!");
        EXPECT_EQ(a.size(), 0);
        EXPECT_EQ(a.get_first(), nullptr);
    }
    testing::internal::CaptureStdout();
    Rarray<int> five(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(five.size(), 5);
}

TEST(Rarray, AssignmentCopiesIntoStorageOfItsOwn) {
    Rarray<int> b = iota(4);
    Rarray<int> a(2);
    // The sizes differ, 2 against 4, so the target has to take on new storage and not just
    // overwrite its elements.
    a = b;
    ASSERT_EQ(a.size(), 4);
    a[0] = 42;
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(values(a), (std::vector<int>{42, 1, 2, 3}));

    // Self-assignment must keep the values; releasing the old storage before copying would lose
    // them.
    a = a;
    EXPECT_EQ(values(a), (std::vector<int>{42, 1, 2, 3}));

    Rarray<int> empty;
    a = empty;
    EXPECT_EQ(a.size(), 0);
}

// Both positions are inclusive and may come in either order; expected is the result on the array 0
// 1 2 3 4 5.
struct InvertCase {
    int pos1, pos2;
    std::vector<int> expected;
};

TEST(Rarray, InvertReversesTheClosedRange) {
    const InvertCase cases[] = {
        {1, 4, {0, 4, 3, 2, 1, 5}},
        {4, 1, {0, 4, 3, 2, 1, 5}},
        {2, 2, {0, 1, 2, 3, 4, 5}},
        {0, 5, {5, 4, 3, 2, 1, 0}},
        {4, 5, {0, 1, 2, 3, 5, 4}},
    };
    for (const InvertCase& c : cases) {
        Rarray<int> a = iota(6);
        a.invert(c.pos1, c.pos2);
        EXPECT_EQ(values(a), c.expected) << c.pos1 << "," << c.pos2;
    }
    Rarray<int> whole = iota(4);
    // Without arguments the whole array is reversed, and the result can be used directly as an
    // array.
    EXPECT_EQ(values(whole.invert()), (std::vector<int>{3, 2, 1, 0}));
}

TEST(RarrayDeathTest, InvertOutsideTheArrayFails) {
    Rarray<int> a = iota(6);
    // With six elements the valid positions are 0 to 5, so -1 breaks the lower bound and 6, one
    // past the end, breaks the upper one.
    EXPECT_DEATH(a.invert(-1, 3), "Rarray:.*Assertion `\\(0 <= min\\) && \\(max < count\\)'");
    EXPECT_DEATH(a.invert(2, 6), "Rarray:.*invert");
}

TEST(Rarray, SortOrdersByTheComparison) {
    Rarray<int> a(5);
    int v[] = {3, 1, 4, 1, 5};
    for (int i = 0; i < 5; i++)
        a[i] = v[i];
    // The comparison returns a negative, zero or positive number, as for qsort. A plain difference
    // works for values this small, and the two equal 1s are both kept.
    a.sort([](const int& x, const int& y) { return x - y; });
    EXPECT_EQ(values(a), (std::vector<int>{1, 1, 3, 4, 5}));
}

// Counts destructions, to check who owns what.
struct Tracked {
    // Static, so the count carries over between tests; a test that checks it sets it to zero
    // first.
    static int destroyed;
    int value;
    explicit Tracked(int v = 0) : value(v) {}
    virtual ~Tracked() { destroyed++; }
};
int Tracked::destroyed = 0;

struct Derived : Tracked {
    static int derived_destroyed;
    // The base destructor runs after this one, so destroying a Derived raises both counters by
    // one.
    ~Derived() override { derived_destroyed++; }
};
int Derived::derived_destroyed = 0;

TEST(Rlist, AppendKeepsOrderAndPositionsAreByIdentity) {
    Rlist<int> list;
    int* a = new int(7);
    int* b = new int(8);
    // An element can be passed as a pointer or as a reference. Either way the list holds that very
    // object and takes ownership, so it must come from new and is not deleted here.
    list.append(a).append(*b);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(&list[1], b);
    EXPECT_EQ(list.get_position(*b), 1);
    int same_value = 7;
    // The search compares addresses: another int that is also 7 is not found and gives -1.
    EXPECT_EQ(list.get_position(same_value), -1);
    EXPECT_TRUE(list.get_first()->is_first());
    EXPECT_TRUE(list.get_last()->is_last());
}

TEST(Rlist, DeleteItem1UnlinksWithoutDestroying) {
    Tracked::destroyed = 0;
    Rlist<Tracked> list;
    Tracked* only = new Tracked(1);
    list.append(only);
    // Unlinking hands ownership back to the caller, which is why the same object can be appended
    // again below.
    list.delete_item_1(*only);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.get_first(), nullptr);
    EXPECT_EQ(list.get_last(), nullptr);
    EXPECT_EQ(Tracked::destroyed, 0);
    EXPECT_EQ(only->value, 1);

    Tracked stranger(2);
    list.append(only);
    // An object that is not in the list is ignored, even though it lives on the stack and was
    // never appended.
    list.delete_item_1(stranger);
    EXPECT_EQ(list.size(), 1);

    Tracked* second = new Tracked(3);
    Tracked* third = new Tracked(4);
    list.append(second).append(third);
    list.delete_item_1(*second); // from the middle
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(&list[1], third);
    // After the middle element goes, the links must agree both ways: the new neighbour of the
    // first has to point back to it.
    EXPECT_EQ(list.get_first()->next->previous, list.get_first());
    list.delete_item_1(*only); // the first
    EXPECT_EQ(&list[0], third);
    EXPECT_TRUE(list.get_first()->is_first());
    // These two were unlinked and belong to the test again; third is still in the list, which
    // destroys it.
    delete only;
    delete second;
}

TEST(Rlist, RemoveDestroysEachElementThroughItsVirtualDestructor) {
    Tracked::destroyed = 0;
    Derived::derived_destroyed = 0;
    {
        // Leaving the scope destroys the list and its elements. Two Derived and one Tracked give 3
        // base destructions and 2 derived ones.
        Rlist<Tracked> list;
        list.append(new Derived).append(new Tracked).append(new Derived);
    }
    EXPECT_EQ(Tracked::destroyed, 3);
    EXPECT_EQ(Derived::derived_destroyed, 2);
}

struct Row {
    int trial;
    double cost;
};

TEST(Rlist, AssignmentCopiesRecordsIntoElementsOfItsOwn) {
    Rlist<Row> source;
    source.append(new Row{1, 2.5}).append(new Row{2, 3.5});
    Rlist<Row> copy;
    // The target starts with an element of its own, so a final size of 2 shows that it was
    // dropped.
    copy.append(new Row{9, 9.0});
    copy = source;
    ASSERT_EQ(copy.size(), 2);
    EXPECT_NE(&copy[0], &source[0]);
    // Emptying the source first proves that the copy does not refer to the source's records.
    source.remove();
    EXPECT_EQ(copy[1].trial, 2);

    copy = copy;
    EXPECT_EQ(copy.size(), 2);
    Rlist<Row> empty;
    copy = empty;
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(copy.get_first(), nullptr);
}

TEST(Rlist, UnusedOperationsKeepTheListConsistent) {
    Rlist<int> list;
    list.append(new int(1)).append(new int(3));
    // Inserting 2 at position 1 turns 1 3 into 1 2 3; add() then places 4 after the element it is
    // given, the one at position 2.
    list.add_pos(*new int(2), 1);
    list.add(*new int(4), &list[2]);
    ASSERT_EQ(list.size(), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(list[i], i + 1);
    list.invert();
    EXPECT_EQ(list[0], 4);
    EXPECT_EQ(list.get_last()->data(), 1);
    // The reversed list is 4 3 2 1; removing its first and last elements leaves 3 2.
    list.delete_item_by_position(0).delete_last();
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], 3);
    Rlist<int> other;
    other.append(new int(9));
    // Joining moves the elements and empties the other list, so the 9 has a single owner.
    list.join(other);
    EXPECT_EQ(other.size(), 0);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list[2], 9);
}

} // namespace
