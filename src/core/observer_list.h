#pragma once

// The listeners of a model, told in the order they were added. A listener added or removed
// while the list is being told takes effect from the next event. Main thread only.

#include <algorithm>
#include <vector>

namespace korvane {

template <typename Observer> class ObserverList {
public:
    void Add(Observer* observer) { m_observers.push_back(observer); }
    void Remove(Observer* observer) { std::erase(m_observers, observer); }

    // A listener's failure costs only its own picture, never the model that reports.
    template <typename Fn> void Notify(Fn&& fn) const
    {
        for (Observer* observer : std::vector<Observer*>(m_observers)) {
            try {
                fn(*observer);
            } catch (...) {
            }
        }
    }

private:
    std::vector<Observer*> m_observers;
};

} // namespace korvane
