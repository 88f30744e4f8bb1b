// Which copy of a saved file the game starts from in a browser: the one in the IndexedDB-backed
// save folder, or its synchronous mirror in localStorage (platform/web/web_page.h).
//
// Invariants:
// - A copy that is not a store file's text (engine::storeTextProblem) never wins over one that
//   is; when neither is, the folder's stays (the store then sets it aside and says so).
// - Of two good copies the one saved later wins. Each save stamps both copies with the same
//   number (milliseconds of the page's clock, always above the previous stamp), so equal
//   stamps are the same save and the mirror, written first, may stand for it.
// - A mirror without a stamp was written by a build from before the stamps, which mirrored
//   every save at once: when it is good it is never older than the folder's copy and wins.
#pragma once

#include <string>

namespace platform {

// One copy of a saved file.
struct SavedCopy {
    bool present = false;
    std::string text;
    // When it was saved, in the page clock's milliseconds; 0: not known.
    double stamp = 0.0;
};

enum class SavedWinner { Folder, Mirror };

// The copy to start from, and in `why` a line for the console when a copy that is there loses
// for not being a store file's text (empty otherwise).
SavedWinner chooseSave(const SavedCopy& folder, const SavedCopy& mirror, std::string& why);

}  // namespace platform
