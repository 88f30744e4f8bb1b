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
// - Made in steps, so that start-up can spread over frame call-backs: the window (SDL on the
//   page's canvas) by createWebPlatform, then the WebGL renderer (openRenderer) and the audio
//   device (openAudio), before the engine exists.
// - Saved data lives in IndexedDB (platform/web/idb_persistence.h); the save folder must be
//   loaded (mountSaves) before the engine's store reads it.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"
#include "platform/backend_defs.h"

namespace platform {

class PageInput;

// How to create the browser backend.
struct WebDef {
    // The window's title (the page keeps its own <title>).
    std::string title = "tiltorbit";
    // The page's own requests (back button, settings), handed to the game after SDL's input
    // each frame. Not owned; must outlive the backend. Null: none.
    PageInput* pageInput = nullptr;
    // Whether, and how, the page watches a replay: the viewer's bar drawn on the canvas, its keys
    // and pointer (WatchingDef); default not.
    WatchingDef watching{};
};

// The browser backend as its maker sees it.
class WebBackend : public engine::Platform {
public:
    // The renderer on WebGL; false, with a one-line reason in `error`, when the page cannot
    // draw. Call once, before openAudio.
    virtual bool openRenderer(std::string& error) = 0;
    // The audio device (Web Audio); call once, before the engine exists. Without one the game
    // runs silently after one plain line.
    virtual void openAudio() = 0;
};

// Null, with a one-line reason in `error`, when SDL cannot use the page's canvas. Neither the
// renderer nor the audio device is open yet (WebBackend::openRenderer, openAudio).
std::unique_ptr<WebBackend> createWebPlatform(const WebDef& def, std::string& error);

}  // namespace platform
