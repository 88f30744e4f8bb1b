#include "platform/web/web_page.h"

#include <emscripten.h>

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
        // The synchronous mirror is never older than IndexedDB's copy.
        try {
            for (var i = 0; i < localStorage.length; ++i) {
                var key = localStorage.key(i);
                if (key.indexOf('tiltorbit:' + path + '/') !== 0) continue;
                FS.writeFile(key.slice('tiltorbit:'.length), localStorage.getItem(key));
            }
        } catch (e) {
            console.warn('tiltorbit: the saved data mirror could not be read: ' + e);
        }
        _tilt_saves_loaded();
    });
});
// clang-format on

// clang-format off
EM_JS(void, tilt_persist_saves, (), {
    var state = Module.tiltSaves || (Module.tiltSaves = {running: false, again: false});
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
    try {
        var key = 'tiltorbit:' + UTF8ToString(path);
        if (bytes) localStorage.setItem(key, UTF8ToString(bytes, length));
        else localStorage.removeItem(key);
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
