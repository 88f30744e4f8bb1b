/*
 * Loads sounds on demand and remembers the outcome by name, so a missing or unloadable one is
 * tried once and later plays just return 0. A play is traced first, then loaded through
 * available(), and only then checked against the mute flag.
 */
#include "engine/services/sound.h"

#include "engine/platform.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"

namespace engine {

SoundEffects::SoundEffects(Platform& platform, Log& log, Trace& trace)
    : platform_(platform), log_(log), trace_(trace) {}

bool SoundEffects::available(const std::string& file) {
    if (loaded_.count(file) != 0) return true;
    if (failed_.count(file) != 0 || missingLogged_.count(file) != 0) return false;
    if (!platform_.hasAsset(file)) {
        missingLogged_.insert(file);
        log_.write("sound: cannot find " + file);
        return false;
    }
    // The platform reports its own failures (no audio device, a file it cannot decode).
    if (!platform_.loadSound(file)) {
        failed_.insert(file);
        return false;
    }
    loaded_.insert(file);
    return true;
}

void SoundEffects::preload(const std::string& file) {
    available(file);
}

unsigned SoundEffects::play(const std::string& file, const SoundParams& params) {
    trace_.sound(file);
    if (!available(file)) return 0;
    // A muted play still uses up an id, so callers get the same ids as in a loud run.
    if (muted_) return nextId_++;
    platform_.playSound(file, params.loop, params.pitch, params.pan, params.gain);
    return nextId_++;
}

void SoundEffects::pauseAll() {
    platform_.pauseSounds();
}

void SoundEffects::resumeAll() {
    platform_.resumeSounds();
}

}  // namespace engine
