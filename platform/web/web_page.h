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
//   (mirrorSave), and both copies carry the save's stamp. At mount, of the mirror's copy and
//   IndexedDB's, one that is a store file's text wins over one that is not, and of two good
//   ones the later stamp (platform/web/save_choice.h).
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
// Keeps `bytes` (text) as the latest content of the file `path` in localStorage, at once, and
// stamps both it and the file (which `bytes` were just written to) with this save's stamp;
// logged to the console once when localStorage refuses (the IndexedDB copy still follows).
void mirrorSave(const std::string& path, const std::string& bytes);
// Drops the mirror of `path` (the file was moved away).
void forgetSave(const std::string& path);

// Dispatches "tiltorbit-host" with detail {json: the message text, message: the parsed object}.
void sendHostMessageToPage(const std::string& json);
// Dispatches "tiltorbit-NAME" with no detail ("started", "ended").
void tellPage(const char* name);

}  // namespace platform
