// Keeps what C libraries print on standard error during a call, so that the game's own line about
// a failure comes first and carries it. libpng, under SDL_image, prints "libpng error: ..." on
// standard error before SDL_image reports the failure through SDL_GetError; the picture readers
// wrap each decode in a capture and fold the text into the line that names the picture.
//
// While a capture lives, file descriptor 2 points to a temporary file; the destructor points it
// back. Only the main thread prints there while a picture decodes. In a browser (Emscripten) the
// capture does nothing and keeps nothing.
#pragma once

#include <string>

namespace platform {

class StderrCapture {
public:
    // Starts capturing; if that fails (no temporary file), standard error is left as it is.
    StderrCapture();
    // Restores standard error; what was captured and not taken is printed there then.
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns what was printed since the start, on one line (line
    // breaks become "; ", the last one dropped); empty if nothing.
    std::string take();

private:
    void restore();

    int saved_ = -1;
    int file_ = -1;
};

}  // namespace platform
