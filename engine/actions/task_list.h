// A list of tasks (actions, per-frame updates, timers) run in the order they were added, where a
// task may be removed while the list is being walked, by itself or by one it calls.
//
// Invariants:
// - Removing only marks a task dead; dead tasks are freed by compact(), which their owner calls
//   at the start of a phase, never during a walk.
// - Live tasks keep the order they were added in; compact() keeps it.
// - A task keeps its address from add() until compact() frees it, so a walk may hold it while
//   tasks are added.
// - A walk visits the tasks there were when it began, each one only if it is still alive when
//   reached; tasks added meanwhile wait for the next walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class Task>
class TaskList {
public:
    // Adds `task` at the end, alive, and returns it.
    Task& add(Task task) {
        entries_.push_back(std::make_unique<Entry>(std::move(task)));
        return *entries_.back();
    }

    // Whether `task` (one of this list's) is alive.
    static bool alive(const Task& task) { return static_cast<const Entry&>(task).alive; }
    // Marks `task` (one of this list's) dead; it is skipped from now on and freed by the next
    // compact().
    void remove(Task& task) {
        static_cast<Entry&>(task).alive = false;
        dirty_ = true;
    }
    // Marks dead every live task for which `match(task)` is true.
    template <class Match>
    void removeIf(Match match) {
        for (auto& e : entries_) {
            if (e->alive && match(static_cast<const Task&>(*e))) {
                e->alive = false;
                dirty_ = true;
            }
        }
    }

    // How many live tasks `match(task)` is true for.
    template <class Match>
    int count(Match match) const {
        int n = 0;
        for (const auto& e : entries_)
            n += (e->alive && match(static_cast<const Task&>(*e))) ? 1 : 0;
        return n;
    }
    // Whether `match(task)` is true for a live task.
    template <class Match>
    bool any(Match match) const {
        for (const auto& e : entries_) {
            if (e->alive && match(static_cast<const Task&>(*e))) return true;
        }
        return false;
    }
    // Live tasks.
    int live() const {
        return count([](const Task&) { return true; });
    }
    // Calls `fn(task)` for every live task, in order (tasks must not be added meanwhile).
    template <class Fn>
    void forEach(Fn fn) {
        for (auto& e : entries_) {
            if (e->alive) fn(static_cast<Task&>(*e));
        }
    }

    // One walk (see the invariants): `fn(task)` for each task there was when it began that is
    // alive when reached, in order. The walk ends early once `fn` answers false.
    template <class Fn>
    void walk(Fn fn) {
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry& e = *entries_[i];
            if (e.alive && !fn(static_cast<Task&>(e))) return;
        }
    }

    // Frees the dead tasks (when any died since the last call), keeping the order of the rest.
    void compact() {
        if (!dirty_) return;
        dirty_ = false;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const std::unique_ptr<Entry>& e) { return !e->alive; }),
                       entries_.end());
    }

private:
    // A task with the list's own mark.
    struct Entry : Task {
        explicit Entry(Task task) : Task(std::move(task)) {}
        bool alive = true;
    };

    std::vector<std::unique_ptr<Entry>> entries_;
    bool dirty_ = false;
};

}  // namespace engine
