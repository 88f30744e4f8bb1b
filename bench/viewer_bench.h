// The replay viewer on a ten-minute game: how long a seek to its end takes (headless, from its
// start: every frame run back to back, then the frame shown), how long a seek back to its start
// takes (a fresh run), and whether memory stays flat over many seeks back and forth.
#pragma once

#include <string>

namespace bench {

struct ViewerFigures {
    long frames = 0;         // the replay's frames
    double seekEndMs = 0.0;  // start to end, shown: the median of the runs
    double seekEndFastestMs = 0.0;
    double seekBackMs = 0.0;          // end to start (a fresh run), shown: the median
    int roundTrips = 0;               // seeks to the end and back for the memory rows
    double residentAfterFewMB = 0.0;  // resident memory after 10 round trips
    double residentAfterAllMB = 0.0;  // after all of them
    bool sameAsPlayed = false;        // the dump after the last seek to the end is playing's
    std::string error;                // why the display could not be opened; empty when it ran
};

// Watches `replayFile` in the viewer with a window (on the display the environment names, SDL's
// software renderer) when `window`, else headless, and measures `runs` seeks each way and
// `roundTrips` round trips.
ViewerFigures measureViewer(const std::string& replayFile, bool window, int runs, int roundTrips);

}  // namespace bench
