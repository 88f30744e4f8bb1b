// The desktop's own host: which messages show a card and what it says (the leaderboard's numbers
// come from the store), the share line on the clipboard, the card closing after its frames or on
// the player's touch or back key without that input reaching the game, the card's drawing, and
// the global rows chosen to watch (by number key or a click on the row drawn) and a failed fetch,
// and a daily run's card (the day's list and the player's place).
#include "platform/sdl/desktop_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/store.h"

namespace {

using Type = engine::InputEvent::Type;

// The position defaults to the origin, for events such as keys where the tests give it no meaning.
engine::InputEvent event(Type type, float x = 0, float y = 0) {
    engine::InputEvent e;
    e.type = type;
    e.position = {x, y};
    return e;
}

// Each test gets a fresh store and an empty clipboard record. The three saved numbers all differ,
// so a card line that read the wrong key would show the wrong value.
class DesktopHostTest : public testing::Test {
protected:
    DesktopHostTest() {
        saved.setInt("HIGHSCORE", 12);
        saved.setInt("HIGHSCORETWO", 40);
        saved.setInt("GAMESPLAYED", 3);
    }

    // Builds a host with a fake clipboard and no global list or watching, so its leaderboard is
    // the local card. The callback captures the fixture, so the host must not outlive the test.
    platform::DesktopHost makeHost(bool clipboardWorks = true) {
        platform::DesktopHostDef def;
        def.setClipboard = [this, clipboardWorks](const std::string& text) {
            // The text is recorded even when the answer is failure, so a test can see what was
            // tried.
            clipboard.push_back(text);
            return clipboardWorks;
        };
        return platform::DesktopHost(def);
    }

    engine::Store saved;
    std::vector<std::string> clipboard;
};

TEST_F(DesktopHostTest, WhatEachMessageShows) {
    // An empty list of lines means the message must show no card at all. The score has to arrive
    // as a JSON string: "7" makes a share card, while the number 7 shows nothing.
    const struct {
        const char* json;
        std::vector<std::string> lines;
    } cases[] = {
        {R"({"calling_method_name":"ShowLeaderboard"})",
         {"Best scores", "One way: 12", "Two ways: 40", "Games played: 3"}},
        {R"({"calling_method_name":"LoadShare","calling_method_params":{"score":"7"}})",
         {"Share", "Copied to the clipboard:", "I scored 7 in tiltorbit!"}},
        {R"({"calling_method_name":"LoadRate"})",
         {"Rate tiltorbit", "In the phone app this opens", "the app store to rate it."}},
        {R"({"calling_method_name":"LoadSquare"})",
         {"More games", "In the phone app this shows", "more games to play."}},
        {R"({"calling_method_name":"ShowVideoAd"})",
         {"Free life", "No video here: your next", "game starts from this score."}},
        // No ads on the desktop, and the game's bookkeeping messages show nothing.
        {R"({"calling_method_name":"LoadChartboost"})", {}},
        {R"({"calling_method_name":"LoadAppZap"})", {}},
        {R"({"calling_method_name":"gameSceneAnalytics"})", {}},
        {R"({"calling_method_name":"GameScreenCalled"})", {}},
        {R"({"calling_method_name":"GameOverScreenCalled"})", {}},
        {R"({"calling_method_name":"SubmitScore","calling_method_params":{"high":"12"}})", {}},
        // Not a message the game sends: nothing, and no crash.
        {R"({"calling_method_name":"LoadShare"})", {}},
        {R"({"calling_method_name":"LoadShare","calling_method_params":{"score":7}})", {}},
        {R"({"calling_method_name":5})", {}},
        {R"([1,2])", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new host for each case, so a card left by one message cannot be taken for the answer
        // to the next.
        platform::DesktopHost host = makeHost();
        host.receive(c.json, saved);
        EXPECT_EQ(host.lines(), c.lines);
        EXPECT_EQ(host.showing(), !c.lines.empty());
    }
}

TEST_F(DesktopHostTest, ShareCopiesItsLineAndSaysWhenItCouldNot) {
    const std::string share =
        R"({"calling_method_name":"LoadShare","calling_method_params":{"score":"25"}})";
    platform::DesktopHost host = makeHost();
    host.receive(share, saved);
    EXPECT_EQ(clipboard, std::vector<std::string>{"I scored 25 in tiltorbit!"});

    // The card still has its three lines when copying fails; only the middle one changes, so the
    // player can read the share line itself.
    platform::DesktopHost broken = makeHost(/*clipboardWorks=*/false);
    broken.receive(share, saved);
    ASSERT_EQ(broken.lines().size(), 3u);
    EXPECT_EQ(broken.lines()[1], "Could not copy to the clipboard:");
}

TEST_F(DesktopHostTest, TheRealClipboardHoldsTheShareLine) {
    // SDL keeps the clipboard itself where the video driver has none (the dummy driver).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The driver hint is read when video starts, so it has to be set before this call. SDL counts
    // subsystem starts, and the quit at the end of the test pairs with this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::DesktopHost host;  // SDL_SetClipboardText
    host.receive(R"({"calling_method_name":"LoadShare","calling_method_params":{"score":"3"}})",
                 saved);
    // SDL hands back a string the caller owns, so it is released with SDL_free after the
    // comparison.
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "I scored 3 in tiltorbit!");
    SDL_free(text);
    EXPECT_EQ(host.lines()[1], "Copied to the clipboard:");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// With a score server the leaderboard shows the mode's global best ten once they have arrived,
// beside the player's own best of that mode; until then, the local card as without one.
TEST_F(DesktopHostTest, TheLeaderboardShowsTheGlobalListWhenItHasArrived) {
    platform::GlobalTop eleven{1, {}};
    for (int i = 1; i <= 11; ++i) eleven.entries.push_back({i, "p" + std::to_string(i), 100 - i});
    std::vector<std::string> tenRows{"Best scores", "Two ways: the best ten"};
    for (int i = 1; i <= 10; ++i) {
        tenRows.push_back(std::to_string(i) + ". p" + std::to_string(i) + "  " +
                          std::to_string(100 - i));
    }
    tenRows.push_back("Your best: 40");
    const struct {
        const char* what;
        std::optional<platform::GlobalTop> top;
        std::vector<std::string> lines;
    } cases[] = {
        {"not arrived",
         std::nullopt,
         {"Best scores", "One way: 12", "Two ways: 40", "Games played: 3"}},
        {"a name shown as it was sent",
         platform::GlobalTop{0, {{1, "<b>Ann</b>", 42}}},
         {"Best scores", "One way: the best ten", "1. <b>Ann</b>  42", "Your best: 12"}},
        {"no scores yet",
         platform::GlobalTop{0, {}},
         {"Best scores", "One way: the best ten", "No scores yet: yours can be the first.",
          "Your best: 12"}},
        {"the best ten of more", eleven, tenRows},
        {"the best of today and of this week",
         [] {
             platform::GlobalTop t{0, {{1, "Ann", 42}}};
             t.today = platform::GlobalEntry{1, "Bo", 9};
             t.week = platform::GlobalEntry{1, "Cy", 30};
             return t;
         }(),
         {"Best scores", "One way: the best ten", "1. Ann  42", "Today: Bo  9", "This week: Cy  30",
          "Your best: 12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DesktopHostDef def;
        def.setClipboard = [](const std::string&) { return true; };
        def.globalTop = [&c] { return c.top; };
        platform::DesktopHost host(def);
        host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
        EXPECT_EQ(host.lines(), c.lines);
    }
}

// With a score server the card ends with what became of the player's games.
TEST_F(DesktopHostTest, TheLeaderboardSaysWhatBecameOfThePlayersGames) {
    using Status = platform::ScoreStatus;
    const platform::GlobalTop none{0, {}};
    const platform::GlobalTop ann{0, {{1, "Ann", 42}}};
    const std::vector<std::string> local{"Best scores", "One way: 12", "Two ways: 40",
                                         "Games played: 3"};
    const auto with = [](std::vector<std::string> lines, std::vector<std::string> more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const struct {
        const char* what;
        std::optional<platform::GlobalTop> top;
        Status status;
        std::vector<std::string> lines;
    } cases[] = {
        {"no name chosen, an empty list",
         none,
         {false, 0, false, 0},
         {"Best scores", "One way: the best ten", "No scores yet.", "Your best: 12",
          "Choose a name to send your scores"}},
        {"no name chosen, the list not arrived",
         std::nullopt,
         {false, 0, false, 0},
         with(local, {"Choose a name to send your scores"})},
        {"a name, an empty list",
         none,
         {true, 0, false, 0},
         {"Best scores", "One way: the best ten", "No scores yet: yours can be the first.",
          "Your best: 12"}},
        {"the server down, games waiting",
         std::nullopt,
         {true, 2, true, 0},
         with(local, {"2 games waiting to go: no connection"})},
        {"one waiting, about to go",
         ann,
         {true, 1, false, 0},
         {"Best scores", "One way: the best ten", "1. Ann  42", "Your best: 12",
          "1 game waiting to go"}},
        {"a game went",
         ann,
         {true, 0, false, 1},
         {"Best scores", "One way: the best ten", "1. Ann  42", "Your best: 12", "Sent: rank 1"}},
        {"a game went, placed in each period",
         ann,
         {true, 0, false, 3, 1, 2, false},
         {"Best scores", "One way: the best ten", "1. Ann  42", "Your best: 12",
          "Sent: rank 3 (today 1, this week 2)"}},
        {"a game held for review",
         ann,
         {true, 0, false, 0, 0, 0, true},
         {"Best scores", "One way: the best ten", "1. Ann  42", "Your best: 12",
          "Sent: waiting for review"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DesktopHostDef def;
        def.setClipboard = [](const std::string&) { return true; };
        def.globalTop = [&c] { return c.top; };
        def.scoreStatus = [&c] { return c.status; };
        platform::DesktopHost host(def);
        host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
        EXPECT_EQ(host.lines(), c.lines);
    }
}

// In a daily run the card shows the day's list of the mode and the player's place in it: the
// rank the server gave the ranked attempt, or practice for a later game.
TEST_F(DesktopHostTest, ADailyRunShowsTheDaysListAndThePlayersPlace) {
    using Status = platform::ScoreStatus;
    const auto dayOf = [](int mode, std::vector<platform::GlobalEntry> entries,
                          std::string attempt = "", long long place = 0) {
        platform::DailyTop day;
        day.date = "2027-01-04";
        day.mode = mode;
        day.seed = 123u;
        day.entries = std::move(entries);
        day.attempt = std::move(attempt);
        day.place = place;
        return day;
    };
    const auto dayWith = [&dayOf](std::string attempt, long long place) {
        return dayOf(1, {{1, "Ann", 42, 7}, {2, "Bo", 9, 8}}, std::move(attempt), place);
    };
    const std::vector<std::string> list{"Daily 2027-01-04", "Two ways: the best ten of the day",
                                        "1. Ann  42", "2. Bo  9"};
    const auto with = [](std::vector<std::string> lines, std::vector<std::string> more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    Status sent;
    sent.lastRank = 2;
    Status held;
    held.lastHeld = true;
    const struct {
        const char* what;
        std::optional<platform::DailyTop> day;
        Status status;
        std::vector<std::string> lines;
    } cases[] = {
        {"the list not arrived", std::nullopt, Status{}, {"Daily", "Loading the day's list..."}},
        {"no games yet",
         dayOf(0, {}),
         Status{},
         {"Daily 2027-01-04", "One way: the best ten of the day",
          "No games yet: yours can be the first."}},
        {"no daily game went this run", dayWith("", 0), Status{}, list},
        {"the ranked attempt went", dayWith("ranked", 2), sent,
         with(list, {"Your place: 2", "Sent: rank 2"})},
        {"the ranked attempt held for review", dayWith("ranked", 0), held,
         with(list, {"Your place: waiting for review", "Sent: waiting for review"})},
        {"a later game", dayWith("practice", 0), Status{},
         with(list, {"Your last game: practice"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DesktopHostDef def;
        def.setClipboard = [](const std::string&) { return true; };
        def.globalTop = [] {
            ADD_FAILURE() << "a daily run's card shows the day's list";
            return std::optional<platform::GlobalTop>{};
        };
        def.dailyTop = [&c] { return c.day; };
        def.scoreStatus = [&c] { return c.status; };
        platform::DesktopHost host(def);
        host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
        EXPECT_EQ(host.lines(), c.lines);
    }
    {
        SCOPED_TRACE("the day's rows are chosen to watch as the global ones are");
        std::vector<long long> asked;
        platform::DesktopHostDef def;
        def.setClipboard = [](const std::string&) { return true; };
        def.dailyTop = [&dayWith] { return std::optional<platform::DailyTop>(dayWith("", 0)); };
        def.watch = [&asked](const platform::GlobalEntry& e) { asked.push_back(e.id); };
        platform::DesktopHost host(def);
        host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
        EXPECT_EQ(host.lines()[3], "[2]  2. Bo  9");
        EXPECT_TRUE(host.numberKey(2));
        EXPECT_EQ(asked, (std::vector<long long>{8}));
    }
}

TEST_F(DesktopHostTest, TheCardGoesAfterItsFramesOrOnTheFirstTouch) {
    const std::string board = R"({"calling_method_name":"ShowLeaderboard"})";
    {
        SCOPED_TRACE("after 120 presented frames");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        // Checks both sides of the limit: the card is still up after 119 frames and gone on the
        // 120th.
        for (int i = 0; i < 119; ++i) host.frameShown();
        EXPECT_TRUE(host.showing());
        host.frameShown();
        EXPECT_FALSE(host.showing());
    }
    {
        SCOPED_TRACE("a newer card starts its time again");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        for (int i = 0; i < 100; ++i) host.frameShown();
        host.receive(R"({"calling_method_name":"LoadRate"})", saved);
        // 200 frames in all, past the limit of 120, but only 100 since the second message. Had the
        // count carried on from the first card, this one would have closed after 20.
        for (int i = 0; i < 100; ++i) host.frameShown();
        ASSERT_TRUE(host.showing());
        EXPECT_EQ(host.lines()[0], "Rate tiltorbit");
    }
    {
        SCOPED_TRACE("a touch closes it and neither its start nor its end reaches the game");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        std::vector<engine::InputEvent> events{event(Type::Foreground),
                                               event(Type::TouchDown, 5, 5)};
        // The list is edited in place: the touch that closed the card is taken out and the
        // unrelated event before it stays.
        host.filterInput(events, 0);
        EXPECT_FALSE(host.showing());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, Type::Foreground);
        // The next frame: its end is held back too, then touches are the game's again.
        events = {event(Type::TouchUp, 5, 5), event(Type::TouchDown, 6, 6),
                  event(Type::TouchUp, 6, 6)};
        // The host has to remember across calls that it took a touch's start. Only the first
        // TouchUp belongs to that touch, so three events become two and the next touch passes
        // whole.
        host.filterInput(events, 0);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, Type::TouchDown);
        EXPECT_EQ(events[1].type, Type::TouchUp);
    }
    {
        SCOPED_TRACE("the back key closes it without ending the game");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        // Both releases come in one call, so the host must decide event by event: the first closes
        // the card, and by the second there is none.
        std::vector<engine::InputEvent> events{event(Type::KeyUp), event(Type::KeyUp)};
        host.filterInput(events, 0);
        EXPECT_FALSE(host.showing());
        EXPECT_EQ(events.size(), 1u);  // the second release, with no card, is the game's
    }
    {
        SCOPED_TRACE("a menu key (Enter, Tab, a pad's A) closes it and presses nothing");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        // Same rule as for the back key: one event is spent on closing the card, and the next in
        // the same batch passes through.
        std::vector<engine::InputEvent> events{event(Type::MenuKey), event(Type::MenuKey)};
        host.filterInput(events, 0);
        EXPECT_FALSE(host.showing());
        EXPECT_EQ(events.size(), 1u);  // the second one, with no card, is the game's
    }
    {
        SCOPED_TRACE("a touch that was down before the card ends in the game");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        // The host never took this touch's start, so it must let the end through, or the game
        // would be left with a touch that never lifts. An end alone does not close the card
        // either.
        std::vector<engine::InputEvent> events{event(Type::TouchUp, 1, 1)};
        host.filterInput(events, 0);
        EXPECT_EQ(events.size(), 1u);
        EXPECT_TRUE(host.showing());
    }
    {
        SCOPED_TRACE("events before `from` are not looked at");
        platform::DesktopHost host = makeHost();
        host.receive(board, saved);
        std::vector<engine::InputEvent> events{event(Type::TouchDown), event(Type::TouchUp)};
        // A start equal to the list's size is valid and leaves nothing to look at, so even a
        // TouchDown neither closes the card nor is removed.
        host.filterInput(events, 2);
        EXPECT_EQ(events.size(), 2u);
        EXPECT_TRUE(host.showing());
    }
}

TEST_F(DesktopHostTest, TheCardIsDrawnOverTheGameOnlyWhileItShows) {
    platform::DesktopHost host = makeHost();
    engine::DrawList frame;
    // The card is laid out from the frame's visible size, so it is set before drawing: half of 750
    // gives the 375 checked below.
    frame.visibleSize = {750, 1334};
    host.appendDrawing(frame);
    EXPECT_TRUE(frame.commands.empty());

    host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
    host.appendDrawing(frame);
    ASSERT_EQ(frame.commands.size(), 5u);  // the veil, then the four lines
    EXPECT_EQ(frame.commands[0].kind, engine::DrawCommand::Kind::Fill);
    EXPECT_EQ(frame.commands[0].fill.a, 255);  // opaque: nothing of the game shows through
    // Starts above any real position so the first label passes; y grows upwards, so each later
    // line must have a smaller one.
    float lastY = 1e9f;
    for (std::size_t i = 1; i < frame.commands.size(); ++i) {
        const engine::DrawCommand& c = frame.commands[i];
        EXPECT_EQ(c.kind, engine::DrawCommand::Kind::Label);
        // Command 0 is the veil, so command i draws line i - 1.
        EXPECT_EQ(c.text, host.lines()[i - 1]);
        EXPECT_FLOAT_EQ(c.position.x, 375.0f);  // centred in the layout
        EXPECT_LT(c.position.y, lastY);         // top to bottom
        lastY = c.position.y;
    }
}

// A host that can watch, over a global list of `rows` rows (ids 100 + rank); it records the
// rows asked for and answers `failures` to its polls, first to last.
struct WatchingHost {
    // The callbacks capture this object's address, so it must stay where it was built and not be
    // copied or moved.
    explicit WatchingHost(int rows) {
        for (int i = 1; i <= rows; ++i)
            top.entries.push_back({i, "p" + std::to_string(i), 50, 100 + i});
        platform::DesktopHostDef def;
        def.setClipboard = [](const std::string&) { return true; };
        // Builds a new optional from the current list on each call, so the host gets a copy and
        // not a reference into this object.
        def.globalTop = [this] { return std::optional<platform::GlobalTop>(top); };
        def.watch = [this](const platform::GlobalEntry& e) { asked.push_back(e.id); };
        def.watchFailure = [this] {
            // An empty string means nothing has failed, which is the answer once the queued
            // failures run out.
            if (failures.empty()) return std::string();
            // Copied before the erase, which destroys the element it came from.
            const std::string f = failures.front();
            failures.erase(failures.begin());
            return f;
        };
        host = std::make_unique<platform::DesktopHost>(def);
    }
    void showBoard(const engine::Store& saved) {
        host->receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
    }
    // The design-unit height the card draws the line starting with `start` at.
    float lineY(const std::string& start) const {
        engine::DrawList frame;
        frame.visibleSize = {750, 1334};
        host->appendDrawing(frame);
        for (const engine::DrawCommand& c : frame.commands) {
            // Searching from position 0 only makes this a prefix test, so "[2]" cannot match in
            // the middle of another line.
            if (c.text.rfind(start, 0) == 0) return c.position.y;
        }
        ADD_FAILURE() << "no line starts with " << start;
        return 0;
    }

    platform::GlobalTop top;
    std::vector<long long> asked;
    std::vector<std::string> failures;
    // Declared last, so it is destroyed first, while the members its callbacks use still exist.
    std::unique_ptr<platform::DesktopHost> host;
};

TEST_F(DesktopHostTest, ARowOfTheGlobalListIsChosenByItsNumberKeyOrAClickOnIt) {
    {
        SCOPED_TRACE("the rows start with their keys, 1 to 9 then 0");
        WatchingHost w(10);
        w.showBoard(saved);
        // Thirteen lines are the title, the list's heading, ten rows and the player's own best.
        // Rows therefore start at index 2, and the tenth is at index 11.
        ASSERT_EQ(w.host->lines().size(), 13u);
        EXPECT_EQ(w.host->lines()[2], "[1]  1. p1  50");
        EXPECT_EQ(w.host->lines()[11], "[0]  10. p10  50");
        // Key 0 stands for the tenth row, whose id is 100 + 10 = 110. The answer true says the
        // host took the key.
        EXPECT_TRUE(w.host->numberKey(0));
        EXPECT_EQ(w.asked, (std::vector<long long>{110}));
        EXPECT_EQ(w.host->lines(), (std::vector<std::string>{"Watch", "Fetching p10's 50..."}));
        EXPECT_FALSE(w.host->numberKey(1)) << "the fetching card has no rows";
        EXPECT_EQ(w.asked.size(), 1u);
    }
    {
        SCOPED_TRACE("a key beyond the rows is the card's but chooses nothing");
        WatchingHost w(3);
        EXPECT_FALSE(w.host->numberKey(1)) << "no card: the key is not the host's";
        w.showBoard(saved);
        // True although nothing is chosen: while a card with rows is up, a number key is the
        // host's even if no row has that number.
        EXPECT_TRUE(w.host->numberKey(5));
        EXPECT_TRUE(w.asked.empty());
        EXPECT_TRUE(w.host->showing());
    }
    {
        SCOPED_TRACE("a click on a row chooses it; the touch never reaches the game");
        WatchingHost w(3);
        w.showBoard(saved);
        // The click lands 20 units above the height the row's text is drawn at, which must still
        // count as that row. Both ends of the touch are sent, and neither may remain.
        std::vector<engine::InputEvent> in{event(Type::TouchDown, 375, w.lineY("[2]") + 20),
                                           event(Type::TouchUp, 375, w.lineY("[2]") + 20)};
        w.host->filterInput(in, 0);
        EXPECT_TRUE(in.empty());
        // The id asked for is that of the second row, 100 + 2, not its rank or its place in the
        // list.
        EXPECT_EQ(w.asked, (std::vector<long long>{102}));
    }
    {
        SCOPED_TRACE("a click off the rows closes the card as before");
        WatchingHost w(3);
        w.showBoard(saved);
        // The title is part of the card but not a row, so this touch closes the card and asks for
        // nothing.
        std::vector<engine::InputEvent> in{event(Type::TouchDown, 375, w.lineY("Best scores"))};
        w.host->filterInput(in, 0);
        EXPECT_TRUE(in.empty());
        EXPECT_FALSE(w.host->showing());
        EXPECT_TRUE(w.asked.empty());
    }
    {
        SCOPED_TRACE("the local card's lines are not rows");
        platform::DesktopHostDef def;
        def.setClipboard = [](const std::string&) { return true; };
        // Watching is possible here but there is no global list, so the card is the local one, and
        // a number key must be refused even while it shows.
        def.watch = [](const platform::GlobalEntry&) { ADD_FAILURE() << "nothing to watch"; };
        platform::DesktopHost host(def);
        host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
        EXPECT_FALSE(host.numberKey(1));
    }
}

TEST_F(DesktopHostTest, AFetchThatFailedSaysWhyOnACardInOneLine) {
    WatchingHost w(2);
    w.showBoard(saved);
    ASSERT_TRUE(w.host->numberKey(1));
    // Queued only after the row is chosen, so the failure arrives while the fetching card is up.
    w.failures = {"The server has not got this game (404)"};
    std::vector<engine::InputEvent> none;
    // An empty batch of input is enough: the host polls for a failure here even when the player
    // does nothing.
    w.host->filterInput(none, 0);
    EXPECT_EQ(w.host->lines(),
              (std::vector<std::string>{"Watch", "The server has not got this game (404)"}));
    // The queue is empty by now, so this poll answers an empty string, which must neither clear
    // the card nor add a line.
    w.host->filterInput(none, 0);  // said once: the card stays as it is
    EXPECT_EQ(w.host->lines().size(), 2u);
}

}  // namespace
