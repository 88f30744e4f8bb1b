// Sound effects: preload, and play once with loop, pitch, pan and gain. Every play is recorded in
// the trace ("sound" with "file"). Sounds are asset names the platform loads and plays. One that
// does not exist gives one log line naming it, the first time it is asked for, and plays nothing;
// never a crash. Effects not preloaded load on
// first play. Muted, plays are still recorded (and loaded) but do not reach the platform, so a
// muted run has the same trace as a loud one.
#pragma once

#include <set>
#include <string>

namespace engine {

class Log;
class Platform;
class Trace;

// The store key that remembers between runs whether the player muted the sound (1) or not.
constexpr const char* kMutedStoreKey = "MUTED";

struct SoundParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;   // -1 left .. 1 right
    float gain = 1.0f;  // 0 .. 1
};

class SoundEffects {
public:
    // Plays through `platform` by asset name, logs to `log`, traces to `trace` (none owned; each
    // must outlive the effects).
    SoundEffects(Platform& platform, Log& log, Trace& trace);

    // Loads `file` (an asset name) ahead of its first play.
    void preload(const std::string& file);
    // Plays `file` once (unless params.loop); returns an id for the started sound, 0 if none.
    unsigned play(const std::string& file, const SoundParams& params = {});
    // Pauses or resumes every playing sound (the app going away and coming back).
    void pauseAll();
    void resumeAll();
    // Muted: plays are recorded but silent. Off at start (the engine sets it from the store).
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

private:
    // Whether `file` is loaded, loading it now if needed; logs a missing file once.
    bool available(const std::string& file);
    Platform& platform_;
    Log& log_;
    Trace& trace_;
    std::set<std::string> missingLogged_;
    std::set<std::string> loaded_;
    // Sounds that exist but the platform could not load (no device, undecodable): not retried.
    std::set<std::string> failed_;
    unsigned nextId_ = 1;
    bool muted_ = false;
};

}  // namespace engine
