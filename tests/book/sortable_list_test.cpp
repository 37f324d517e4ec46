/*
 * Checks SortableList<int> in three ways: Find on sorted lists through a table of hits and misses,
 * AddSorted against std::sort on random input, and how an unsorted list searches and then sorts
 * once sorting is switched on.
 */
#include "book/sortable_list.h"

#include <gtest/gtest.h>
#include <random>

namespace korvane {
namespace {

// A three-way comparison giving -1, 0 or 1, the form the list's comparison takes.
int Ascending(const int& a, const int& b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

SortableList<int> SortedList(std::initializer_list<int> items)
{
    SortableList<int> list;
    for (int item : items)
        list.Add(item);
    // Each case list is already ascending, and the comparison is set only after the items are in.
    list.SetCompare(&Ascending);
    return list;
}

std::vector<int> Items(const SortableList<int>& list)
{
    return { list.begin(), list.end() };
}

struct FindCase {
    std::initializer_list<int> list;
    int item;
    bool found;
    int index;
};

TEST(ListF, FindReportsTheItemOrItsPredecessor)
{
    // A miss reports the index of the last item below the one sought, or -1 when every item is
    // above it. For example, 4 in {1, 3, 5, 7} gives 1, the index of 3.
    const FindCase cases[] = {
        { {}, 5, false, -1 },
        { { 5 }, 5, true, 0 },
        { { 5 }, 3, false, -1 },
        { { 5 }, 7, false, 0 },
        { { 1, 3, 5, 7 }, 0, false, -1 },
        { { 1, 3, 5, 7 }, 4, false, 1 },
        { { 1, 3, 5, 7 }, 6, false, 2 },
        { { 1, 3, 5, 7 }, 9, false, 3 },
        { { 1, 3, 5, 7 }, 7, true, 3 },
        { { 1, 3, 5, 7, 9 }, 2, false, 0 },
        { { 1, 3, 5, 7, 9 }, 1, true, 0 },
    };
    for (const FindCase& c : cases) {
        const SortableList<int> list = SortedList(c.list);
        const FindResult result = list.Find(c.item);
        EXPECT_EQ(result.found, c.found) << "item " << c.item << " in " << c.list.size();
        EXPECT_EQ(result.index, c.index) << "item " << c.item << " in " << c.list.size();
    }
}

TEST(ListF, AddSortedKeepsTheOrderWhateverComesInWhatOrder)
{
    // The fixed seed keeps the 300 draws from 0 to 40 the same on every run. With only 41 possible
    // values there are many duplicates.
    std::mt19937 random(15);
    SortableList<int> list = SortedList({});
    std::vector<int> added;
    for (int i = 0; i < 300; ++i) {
        const int item = std::uniform_int_distribution<int>(0, 40)(random);
        list.AddSorted(item);
        added.push_back(item);
    }
    std::sort(added.begin(), added.end());
    EXPECT_EQ(Items(list), added);
}

TEST(ListF, UnsortedListsSearchFromTheFrontAndSortWhenSwitchedOn)
{
    SortableList<int> list;
    EXPECT_FALSE(list.Sorted());
    list.SetSorted(true); // no comparison yet: stays unsorted
    EXPECT_FALSE(list.Sorted());
    for (int item : { 4, 2, 9, 2 })
        list.Add(item);
    list.SetCompare(&Ascending);
    list.SetSorted(false);
    list.Add(1);
    // Setting the comparison put the four items in order. With sorting then switched off, 1 is
    // appended at the end.
    EXPECT_EQ(Items(list), (std::vector<int> { 2, 2, 4, 9, 1 }));
    // Unsorted, Find scans from the front: the first 2 is at 0, 1 is found at 4, and a missing 5
    // gives -1.
    EXPECT_EQ(list.Find(2).index, 0);
    EXPECT_TRUE(list.Find(1).found);
    EXPECT_EQ(list.Find(1).index, 4);
    EXPECT_EQ(list.Find(5).index, -1);
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (std::vector<int> { 1, 2, 2, 4, 9 }));
}

} // namespace
} // namespace korvane
