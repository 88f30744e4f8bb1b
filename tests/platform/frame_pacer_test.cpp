// Pacing fixed 1/60 s frames to a made-up clock: displays of any rate run the game at 60
// frames a second, and a stall drops its backlog instead of racing to catch up.
#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FramePacer, DisplaysOfAnyRateRunSixtyFramesASecond) {
    const std::uint64_t rate = 1'000'000'000;  // nanoseconds, as SDL's counter on Linux
    for (int hz : {30, 50, 59, 60, 75, 120, 144, 240}) {
        platform::FramePacer pacer(rate);
        int total = pacer.framesDue(0);  // the first call starts the clock
        int zeros = 0;
        for (int i = 1; i <= hz * 10; ++i) {  // ten seconds of display refreshes
            const int due = pacer.framesDue(rate * i / hz);
            EXPECT_LE(due, 4);
            zeros += due == 0;
            total += due;
        }
        EXPECT_EQ(total, 1 + 600) << hz << " Hz";
        if (hz > 60) {
            EXPECT_GT(zeros, 0) << hz << " Hz must wait on some refreshes";
        }
    }
}

TEST(FramePacer, StallDropsTheBacklogButShortDelaysKeepTheRemainder) {
    struct Step {
        std::uint64_t now;
        int due;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // 600 ticks a second: one frame is 10 ticks
    };
    const Case cases[] = {
        {"steady 60 Hz", {{0, 1}, {10, 1}, {20, 1}, {30, 1}}},
        {"120 Hz", {{0, 1}, {5, 0}, {10, 1}, {15, 0}, {20, 1}}},
        {"a one-second stall gives at most 4 and forgets the rest",
         {{0, 1}, {10, 1}, {610, 4}, {615, 0}, {620, 1}}},
        {"48 ticks: 4 frames, the 0.8 left is kept", {{0, 1}, {48, 4}, {50, 1}}},
        {"55 ticks: capped at 4, the rest dropped", {{0, 1}, {55, 4}, {60, 0}, {65, 1}}},
        {"a clock that goes back gives nothing", {{100, 1}, {90, 0}, {100, 1}}},
    };
    for (const Case& c : cases) {
        platform::FramePacer pacer(600);
        for (const Step& s : c.steps) {
            EXPECT_EQ(pacer.framesDue(s.now), s.due) << c.name << ", at " << s.now;
        }
    }
}

TEST(FramePacer, TicksUntilNextFrame) {
    platform::FramePacer pacer(600);
    EXPECT_EQ(pacer.ticksUntilNext(0), 0u) << "not started: due at once";
    pacer.framesDue(100);
    EXPECT_EQ(pacer.ticksUntilNext(103), 7u);
    EXPECT_EQ(pacer.ticksUntilNext(110), 0u);
    pacer.framesDue(104);  // 0 frames, 4 ticks owed
    EXPECT_EQ(pacer.ticksUntilNext(104), 6u);
}

}  // namespace
