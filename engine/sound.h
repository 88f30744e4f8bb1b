// Sound effects: preload, and play once with loop, pitch, pan and gain. Every play is recorded in
// the trace ("sound" with "file"). A file that does not exist gives one log line naming it, the
// first time it is asked for, and plays nothing; never a crash. Effects not preloaded load on
// first play.
#pragma once

#include <set>
#include <string>

namespace engine {

struct SoundParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;   // -1 left .. 1 right
    float gain = 1.0f;  // 0 .. 1
};

class SoundEffects {
public:
    // Loads `file` (an asset name) ahead of its first play.
    void preload(const std::string& file);
    // Plays `file` once (unless params.loop); returns an id for the started sound, 0 if none.
    unsigned play(const std::string& file, const SoundParams& params = {});
    // Pauses or resumes every playing sound (the app going away and coming back).
    void pauseAll();
    void resumeAll();

private:
    // Whether `file` is loaded, loading it now if needed; logs a missing file once.
    bool available(const std::string& file);
    std::set<std::string> missingLogged_;
    std::set<std::string> loaded_;
    // Files that exist but the platform could not load (no device, undecodable): not retried.
    std::set<std::string> failed_;
    unsigned nextId_ = 1;
};

}  // namespace engine
