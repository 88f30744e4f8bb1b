#include "engine/services/sound.h"

#include <utility>

#include "engine/platform.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"

namespace engine {

SoundEffects::SoundEffects(Platform& platform, Log& log, Trace& trace, std::string assetsDir)
    : platform_(platform), log_(log), trace_(trace), assetsDir_(std::move(assetsDir)) {}

bool SoundEffects::available(const std::string& file) {
    if (loaded_.count(file) != 0) return true;
    if (failed_.count(file) != 0 || missingLogged_.count(file) != 0) return false;
    const std::string path = assetPathIn(assetsDir_, file);
    if (!platform_.fileExists(path)) {
        missingLogged_.insert(file);
        log_.write("sound: cannot find " + file);
        return false;
    }
    // The platform reports its own failures (no audio device, a file it cannot decode).
    if (!platform_.loadSound(path)) {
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
    if (muted_) return nextId_++;
    platform_.playSound(assetPathIn(assetsDir_, file), params.loop, params.pitch, params.pan,
                        params.gain);
    return nextId_++;
}

void SoundEffects::pauseAll() {
    platform_.pauseSounds();
}

void SoundEffects::resumeAll() {
    platform_.resumeSounds();
}

}  // namespace engine
