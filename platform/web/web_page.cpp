#include "platform/web/web_page.h"

#include <emscripten.h>

#include <cstdio>

#include "platform/web/save_choice.h"

namespace platform {

namespace {

// Runs once the save folder is loaded; kept here until then.
void (*savesReady)() = nullptr;

// clang-format off
EM_JS(void, tilt_mount_saves, (const char* folder), {
    var path = UTF8ToString(folder);
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) console.warn('tiltorbit: saved data could not be read: ' + err);
        // The highest stamp of any copy, so that the next save's stamp is above them all.
        var latest = 0;
        var stampOf = function(file) {
            try {
                return FS.stat(file).mtime.getTime();
            } catch (e) {
                return 0;
            }
        };
        FS.readdir(path).forEach(function(name) { latest = Math.max(latest, stampOf(path + '/' + name)); });
        // Each mirrored file: the mirror's copy or the folder's (platform/web/save_choice.h).
        try {
            var mirrors = [];
            for (var i = 0; i < localStorage.length; ++i) {
                var key = localStorage.key(i);
                if (key.indexOf('tiltorbit:' + path + '/') === 0) mirrors.push(key.slice('tiltorbit:'.length));
            }
            mirrors.forEach(function(file) {
                var text = localStorage.getItem('tiltorbit:' + file);
                var stamp = Number(localStorage.getItem('tiltorbit-stamp:' + file)) || 0;
                var kept = null;
                try {
                    kept = FS.readFile(file, {encoding: 'utf8'});
                } catch (e) {
                }
                latest = Math.max(latest, stamp);
                if (ccall('tilt_choose_save', 'number', ['string', 'number', 'string', 'number'],
                          [kept, kept === null ? 0 : stampOf(file), text, stamp])) {
                    FS.writeFile(file, text);
                    if (stamp > 0) FS.utime(file, stamp, stamp);
                }
            });
        } catch (e) {
            console.warn('tiltorbit: the saved data mirror could not be read: ' + e);
        }
        Module.tiltSaveStamp = latest;
        _tilt_saves_loaded();
    });
});
// clang-format on

// clang-format off
EM_JS(void, tilt_persist_saves, (), {
    // asked: how many saves the game has handed over (what a test waits on, with the sync done).
    var state = Module.tiltSaves || (Module.tiltSaves = {running: false, again: false, asked: 0});
    state.asked += 1;
    if (state.running) {
        state.again = true;
        return;
    }
    var run = function() {
        state.running = true;
        state.again = false;
        FS.syncfs(false, function(err) {
            state.running = false;
            if (err) console.warn('tiltorbit: saved data could not be written: ' + err);
            if (state.again) run();
        });
    };
    run();
});
// clang-format on

// clang-format off
EM_JS(void, tilt_mirror_save, (const char* path, const char* bytes, int length), {
    var file = UTF8ToString(path);
    var stamp = 0;
    if (bytes) {
        // This save's stamp, on the file (IndexedDB keeps it with the file) and beside its
        // mirror: the page's clock, but always above the last one (a clock set back).
        stamp = Math.max(Date.now(), (Module.tiltSaveStamp || 0) + 1);
        Module.tiltSaveStamp = stamp;
        try {
            FS.utime(file, stamp, stamp);
        } catch (e) {
        }
    }
    try {
        var key = 'tiltorbit:' + file;
        var stampKey = 'tiltorbit-stamp:' + file;
        if (bytes) {
            // The text first: a stamp left behind by a failed write is older, never newer.
            localStorage.setItem(key, UTF8ToString(bytes, length));
            localStorage.setItem(stampKey, String(stamp));
        } else {
            localStorage.removeItem(key);
            localStorage.removeItem(stampKey);
        }
    } catch (e) {
        if (!Module.tiltMirrorWarned) console.warn('tiltorbit: saved data is not mirrored: ' + e);
        Module.tiltMirrorWarned = true;
    }
});
// clang-format on

// clang-format off
EM_JS(void, tilt_dispatch, (const char* name, const char* json), {
    var text = json ? UTF8ToString(json) : null;
    var detail = null;
    if (text !== null) {
        var message = null;
        try {
            message = JSON.parse(text);
        } catch (e) {
        }
        detail = {json: text, message: message};
    }
    window.dispatchEvent(new CustomEvent('tiltorbit-' + UTF8ToString(name), {detail: detail}));
});
// clang-format on

}  // namespace

void mountSaves(void (*ready)()) {
    savesReady = ready;
    tilt_mount_saves(kSaveFolder);
}

void persistSaves() {
    tilt_persist_saves();
}

void mirrorSave(const std::string& path, const std::string& bytes) {
    tilt_mirror_save(path.c_str(), bytes.c_str(), static_cast<int>(bytes.size()));
}

void forgetSave(const std::string& path) {
    tilt_mirror_save(path.c_str(), nullptr, 0);
}

void sendHostMessageToPage(const std::string& json) {
    tilt_dispatch("host", json.c_str());
}

void tellPage(const char* name) {
    tilt_dispatch(name, nullptr);
}

}  // namespace platform

// Called from JavaScript when the save folder is loaded.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_saves_loaded() {
    if (platform::savesReady != nullptr) platform::savesReady();
}

// Called from JavaScript for each mirrored file once the save folder is loaded: 1 when the
// mirror's copy (`mirrorText`, stamped `mirrorStamp`, 0: unknown) is to replace the folder's
// (`folderText`, null when there is none, stamped `folderStamp`), else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int tilt_choose_save(const char* folderText, double folderStamp,
                                                     const char* mirrorText, double mirrorStamp) {
    platform::SavedCopy folder;
    folder.present = folderText != nullptr;
    if (folder.present) folder.text = folderText;
    folder.stamp = folderStamp;
    platform::SavedCopy mirror;
    mirror.present = mirrorText != nullptr;
    if (mirror.present) mirror.text = mirrorText;
    mirror.stamp = mirrorStamp;
    std::string why;
    const platform::SavedWinner winner = platform::chooseSave(folder, mirror, why);
    if (!why.empty()) std::fprintf(stderr, "tiltorbit: %s\n", why.c_str());
    return winner == platform::SavedWinner::Mirror ? 1 : 0;
}
