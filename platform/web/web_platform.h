// The browser backend: the SDL backend built with emscripten (SDL draws through WebGL into the
// page's canvas, plays sound through Web Audio, reads touch, mouse and keys from the page) with
// frame pacing that suits a browser's frame call-back.
//
// Invariants:
// - Never sleeps: a call-back that waits blocks the page (SDL_Delay is a busy wait there).
//   waitForFrames() answers from the call-back's clock how many game frames are due; on a
//   120 Hz screen every other call-back answers 0.
// - A page that was hidden restarts the clock when it shows again, so the game resumes where
//   it froze, without catch-up frames.
// - The canvas is drawn at device pixels: the window allows high density and the page sizes
//   the canvas with CSS, so SDL makes the drawing buffer CSS size x device pixel ratio.
// - Saved data lives in IndexedDB (platform/web/idb_persistence.h); the save folder must be
//   loaded (mountSaves) before the engine's store reads it.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"

namespace platform {

class PageInput;

// How to create the browser backend.
struct WebDef {
    // The window's title (the page keeps its own <title>).
    std::string title = "tiltorbit";
    // The page's own requests (back button, settings), handed to the game after SDL's input
    // each frame. Not owned; must outlive the backend. Null: none.
    PageInput* pageInput = nullptr;
};

// Null, with a one-line reason in `error`, when SDL cannot use the page's canvas.
std::unique_ptr<engine::Platform> createWebPlatform(const WebDef& def, std::string& error);

}  // namespace platform
