/*
 * Picks between two copies of a save by presence first, then by whether the text is usable, and
 * looks at the stamps only when both are good.
 */
#include "platform/web/save_choice.h"

#include "engine/services/store.h"

namespace platform {

SavedWinner chooseSave(const SavedCopy& folder, const SavedCopy& mirror, std::string& why) {
    why.clear();
    if (!mirror.present) return SavedWinner::Folder;
    const std::string mirrorProblem = engine::storeTextProblem(mirror.text);
    if (!folder.present) {
        if (mirrorProblem.empty()) return SavedWinner::Mirror;
        why = "the saved copy in localStorage is not usable (" + mirrorProblem + "); left unused";
        return SavedWinner::Folder;
    }
    const std::string folderProblem = engine::storeTextProblem(folder.text);
    if (!mirrorProblem.empty()) {
        if (folderProblem.empty()) {
            why = "the saved copy in localStorage is not usable (" + mirrorProblem +
                  "); IndexedDB's is kept";
        }
        return SavedWinner::Folder;
    }
    if (!folderProblem.empty()) {
        why = "the saved copy in IndexedDB is not usable (" + folderProblem +
              "); localStorage's is taken";
        return SavedWinner::Mirror;
    }
    // Has to come before the comparison: an unstamped mirror counts as 0 and would lose to a
    // folder copy stamped 5000.
    if (mirror.stamp <= 0.0) return SavedWinner::Mirror;
    // Folder 2001 against mirror 2000 gives Folder; 2000 against 2000 gives Mirror.
    return mirror.stamp >= folder.stamp ? SavedWinner::Mirror : SavedWinner::Folder;
}

}  // namespace platform
