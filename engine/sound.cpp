/*
 * Plays effects through the platform and remembers by file name how loading went. preload and play
 * both go through available, which puts a file into one of three sets: loaded, failed or missing.
 * Later calls are answered from these sets, so a file that was missing once is not looked for
 * again.
 */
#include "engine/sound.h"

#include "engine/engine.h"

namespace engine {

bool SoundEffects::available(const std::string& file) {
    if (loaded_.count(file) != 0) return true;
    if (failed_.count(file) != 0 || missingLogged_.count(file) != 0) return false;
    if (!Engine::exists()) return false;
    Engine& engine = Engine::current();
    const std::string path = engine.assetPath(file);
    if (!engine.platform().fileExists(path)) {
        missingLogged_.insert(file);
        engine.log().write("sound: cannot find " + file);
        return false;
    }
    // The platform reports its own failures (no audio device, a file it cannot decode).
    if (!engine.platform().loadSound(path)) {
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
    if (!Engine::exists()) return 0;
    Engine& engine = Engine::current();
    // Recorded before the availability check, so the trace also shows plays that make no sound.
    engine.trace().sound(file);
    if (!available(file)) return 0;
    engine.platform().playSound(engine.assetPath(file), params.loop, params.pitch, params.pan,
                                params.gain);
    // Ids start at 1, which leaves 0 to mean that nothing started.
    return nextId_++;
}

void SoundEffects::pauseAll() {
    if (Engine::exists()) Engine::current().platform().pauseSounds();
}

void SoundEffects::resumeAll() {
    if (Engine::exists()) Engine::current().platform().resumeSounds();
}

}  // namespace engine
