// What the game and the page around it share: the folder of saved data, kept in the browser's
// IndexedDB, and the events the page hears from the game.
//
// Invariants:
// - kSaveFolder is backed by IndexedDB. mountSaves() fills it from IndexedDB before `ready` runs
//   (the store reads its file only after that); persistSaves() writes it back. Writes never
//   overlap: one asked for while another runs starts when that one ends, so the last state
//   always lands.
// - IndexedDB writes finish later; a page closed within milliseconds of a flush would lose it.
//   So each saved file is also mirrored, synchronously, into the page's localStorage
//   (mirrorSave), and at mount the mirror's copy wins over IndexedDB's: it is never older.
// - Page events are dispatched on `window` as CustomEvent "tiltorbit-NAME"; `detail` carries the
//   payload. Nothing waits for the page.
#pragma once

#include <string>

namespace platform {

// The folder the store's file lives in.
inline constexpr const char* kSaveFolder = "/saves";

// Mounts kSaveFolder and loads it from IndexedDB; calls `ready` (a plain function, run once)
// when that is done, also when loading failed (logged to the console; the game then starts
// with an empty store).
void mountSaves(void (*ready)());
// Writes kSaveFolder back to IndexedDB, in the background.
void persistSaves();
// Keeps `bytes` (text) as the latest content of the file `path` in localStorage, at once;
// logged to the console once when localStorage refuses (the IndexedDB copy still follows).
void mirrorSave(const std::string& path, const std::string& bytes);
// Drops the mirror of `path` (the file was moved away).
void forgetSave(const std::string& path);

// Dispatches "tiltorbit-host" with detail {json: the message text, message: the parsed object}.
void sendHostMessageToPage(const std::string& json);
// Dispatches "tiltorbit-NAME" with no detail ("started", "ended").
void tellPage(const char* name);

}  // namespace platform
