// The fonts and sizes of every label the game shows, and its fixed words. The scenes take their
// labels' fonts from here, and the build's text-metrics generator (tools/text_metrics_gen.cpp)
// measures exactly these styles for the backends that measure text from a table (headless):
// a label in a style missing here would have no size there.
//
// Plain data with no includes, so that the generator, which sees nothing else of the game, may
// read it too.
#pragma once

namespace game {

// A label's font (an asset name) and size in design units (whole points when measured).
struct TextStyle {
    const char* font;
    float size;
};

// Title scene: the first mode's best score, "Best: N".
inline constexpr TextStyle kBestText{"Avenir.ttf", 40.0f};
// Play scene: the score, "N" (empty for no mode).
inline constexpr TextStyle kScoreText{"Avenir-Black.ttf", 150.0f};
// Results scene: the titles "HIGH SCORE" and "SCORE".
inline constexpr TextStyle kResultsTitleText{"Avenir.ttf", 30.0f};
// Results scene: the best and the last score, "N".
inline constexpr TextStyle kResultsNumberText{"Avenir-Black.ttf", 145.0f};

// Over every screen: the note that a setting changed (engine::NoticeDef).
inline constexpr TextStyle kNoteText{"Avenir.ttf", 40.0f};

// The line a window shows while a game is watched (drawn by the window, not measured).
inline constexpr TextStyle kWatchNoteText{"Avenir.ttf", 30.0f};

// Every style above, for the generator and its test.
inline constexpr TextStyle kTextStyles[] = {kBestText, kScoreText, kResultsTitleText,
                                            kResultsNumberText, kNoteText};

// How the title scene writes the best score (printf, one int).
inline constexpr const char* kBestFormat = "Best: %d";
// The results scene's fixed titles.
inline constexpr const char* kHighScoreTitle = "HIGH SCORE";
inline constexpr const char* kScoreTitle = "SCORE";
// The notes, each for its setting as it is after the change (M, S).
inline constexpr const char* kSoundOffNote = "Sound off";
inline constexpr const char* kSoundOnNote = "Sound on";
inline constexpr const char* kSymbolsOnNote = "Symbols on";
inline constexpr const char* kSymbolsOffNote = "Symbols off";

// The line a window shows while it watches a game: one chosen on the leaderboard card, then
// plain --replay.
inline constexpr const char* kWatchBackNote = "Esc: back to the game";
inline constexpr const char* kWatchEndNote = "Esc: stop watching";

// A fixed text in its style.
struct FixedText {
    TextStyle style;
    const char* text;
};
// Every fixed text the game shows. The generator records each one's size as SDL_ttf measures
// the whole string, so the table measures them even where a pair of their letters is joined
// (the "ff" of "Sound off").
inline constexpr FixedText kFixedTexts[] = {
    {kResultsTitleText, kHighScoreTitle}, {kResultsTitleText, kScoreTitle},
    {kNoteText, kSoundOffNote},           {kNoteText, kSoundOnNote},
    {kNoteText, kSymbolsOnNote},          {kNoteText, kSymbolsOffNote},
};

}  // namespace game
