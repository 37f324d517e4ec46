#pragma once

// SortableList is a list with an optional comparison: unsorted it is a plain list searched from the
// front; sorted it keeps the comparison's order and searches by halving, reporting where a
// missing item belongs. The book's move lists and the books themselves are SortableList's. Main
// thread only, like everything of the books.

#include <algorithm>
#include <utility>
#include <vector>

namespace korvane {

// Where Find found an item, or after which index a missing one belongs (-1: before the first).
struct FindResult {
    bool found = false;
    int index = -1;
};

template <typename T> class SortableList {
public:
    // Negative when the first item belongs before the second, 0 when they are equal.
    using CompareFn = int (*)(const T&, const T&);

    void SetCompare(CompareFn compare)
    {
        m_compare = compare;
        m_sorted = compare != nullptr;
        if (m_sorted)
            Sort();
    }

    // Switching off and on again sorts the whole list anew.
    void SetSorted(bool flag)
    {
        if (flag == m_sorted)
            return;
        m_sorted = flag && m_compare != nullptr;
        if (m_sorted)
            Sort();
    }

    bool Sorted() const { return m_sorted; }
    CompareFn Compare() const { return m_compare; }

    void Sort()
    {
        if (m_compare)
            std::stable_sort(m_items.begin(), m_items.end(),
                [this](const T& a, const T& b) { return m_compare(a, b) < 0; });
    }

    FindResult Find(const T& item) const { return m_sorted ? findSorted(item) : findLinear(item); }

    // Inserts where Find says: before an equal item, else after its predecessor.
    bool AddSorted(T item)
    {
        const FindResult where = Find(item);
        int position = where.index + 1;
        if (where.found)
            position = where.index;
        else if (where.index < 0)
            position = 0;
        else if (where.index >= Count() - 1)
            position = Count();
        m_items.insert(m_items.begin() + position, std::move(item));
        return true;
    }

    // The plain list's own operations: they do not keep the order.
    void Add(T item) { m_items.push_back(std::move(item)); }
    void Insert(int index, T item) { m_items.insert(m_items.begin() + index, std::move(item)); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    T& operator[](int index) { return m_items.at(std::size_t(index)); }
    const T& operator[](int index) const { return m_items.at(std::size_t(index)); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    FindResult findSorted(const T& item) const
    {
        int lo = 0;
        int hi = Count() - 1;
        if (hi < 0)
            return {};
        while (true) {
            const int mid = (lo + hi) / 2;
            const int c = m_compare(m_items[std::size_t(mid)], item);
            if (c == 0)
                return { true, mid };
            if (lo >= hi)
                return { false, c < 0 ? mid : mid - 1 };
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    }

    FindResult findLinear(const T& item) const
    {
        if (!m_compare)
            return {};
        for (int i = 0; i < Count(); ++i)
            if (m_compare(item, m_items[std::size_t(i)]) == 0)
                return { true, i };
        return {};
    }

    std::vector<T> m_items;
    CompareFn m_compare = nullptr;
    bool m_sorted = false;
};

} // namespace korvane
