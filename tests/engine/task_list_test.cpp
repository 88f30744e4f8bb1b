// The task list under the action manager and the scheduler: what a walk visits when tasks are
// removed and added during it, and that compacting keeps the order.
#include "engine/actions/task_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Task {
    int id;
};

std::vector<int> ids(engine::TaskList<Task>& list) {
    std::vector<int> out;
    list.forEach([&out](Task& t) { out.push_back(t.id); });
    return out;
}

TEST(TaskList, AWalkSkipsWhatDiedBeforeItWasReachedAndLeavesWhatWasAddedForTheNext) {
    engine::TaskList<Task> list;
    std::vector<Task*> tasks;
    for (int id = 1; id <= 4; ++id) tasks.push_back(&list.add(Task{id}));
    std::vector<int> visited;
    list.walk([&](Task& t) {
        visited.push_back(t.id);
        if (t.id == 1) list.remove(*tasks[2]);  // a later one: not reached
        if (t.id == 2) {
            list.remove(t);  // itself: still whole until compact()
            EXPECT_FALSE(engine::TaskList<Task>::alive(t));
            EXPECT_EQ(t.id, 2);
            list.add(Task{5});  // waits for the next walk
        }
        return true;
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list.live(), 3);
    list.compact();
    EXPECT_EQ(ids(list), (std::vector<int>{1, 4, 5}));

    visited.clear();
    list.walk([&](Task& t) {
        visited.push_back(t.id);
        return t.id != 4;  // the walk ends there
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 4}));
}

TEST(TaskList, RemoveIfCountAndAnySeeOnlyLiveTasks) {
    engine::TaskList<Task> list;
    for (int id = 1; id <= 6; ++id) list.add(Task{id});
    list.removeIf([](const Task& t) { return t.id % 2 == 0; });
    EXPECT_EQ(list.count([](const Task& t) { return t.id > 2; }), 2);  // 3 and 5
    EXPECT_FALSE(list.any([](const Task& t) { return t.id == 4; }));
    EXPECT_TRUE(list.any([](const Task& t) { return t.id == 5; }));
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3, 5}));
    list.compact();
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.live(), 3);
}

}  // namespace
