// A platform backend for engine-level tests that needs no asset files, window or audio device.
// Saved data goes to real files (the POSIX persistence), so store paths behave as in the game.
//
// Assets are asked for by name and matched by whole name ("green.png"; a path never matches).
// - Every asset exists unless setMissing() names it. serve() gives one its bytes from memory;
//   with `servedOnly`, only served assets exist. readAsset: the served bytes, else the file below
//   the engine's asset folder (PlatformLink::assetsDir), never one with servedOnly. Every name
//   asked of hasAsset, readAsset, imageSize, measureText and loadSound is kept in `asked`.
// - imageSize: the size setImageSize() gave, else a served PNG's own (from its header), else
//   100 x 100 (nothing, with servedOnly).
// - measureText: width = 0.5 * fontSize * characters, height = 1.2 * fontSize, for a font that
//   exists.
// - Input: push() queues events; the engine's next tick polls them all, in order.
// - Sounds: every playSound call is recorded in `sounds`; pause/resume are counted.
// - hostMessage() records each message with the saved records it was handed.
// - present() counts frames and keeps the last draw list; screenshot() keeps the list and writes
//   nothing.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "platform/posix/asset_folder.h"
#include "platform/posix/posix_persistence.h"

namespace testing_support {

class FakePlatform : public engine::Platform {
public:
    struct PlayedSound {
        std::string name;
        bool loop;
        float pitch;
        float pan;
        float gain;
    };

    // Screen size in pixels; default 750 x 1334.
    engine::Size screen{750.0f, 1334.0f};
    // Whether the engine draws every frame; default false (like the headless backend).
    bool everyFrame = false;

    void setImageSize(const std::string& name, engine::Size size) { images_[name] = size; }
    // Images, fonts, sounds and files with this asset name do not exist.
    void setMissing(const std::string& name) { missing_.insert(name); }
    // The asset `name` is `bytes`, from memory.
    void serve(const std::string& name, std::string bytes) { served_[name] = std::move(bytes); }
    // Only served assets exist; nothing is read from a folder (default false).
    bool servedOnly = false;
    // Every asset name asked for, in order.
    mutable std::vector<std::string> asked;

    // Queues one event for the next poll.
    void push(const engine::InputEvent& event) { queue_.push_back(event); }
    void touchDown(engine::Vec2 p, int id = 0);
    void touchUp(engine::Vec2 p, int id = 0);
    void key(int code = 1);

    struct HostCall {
        std::string json;
        std::map<std::string, int> saved;  // the store's values when it came
    };
    std::vector<HostCall> hostCalls;

    std::vector<PlayedSound> sounds;
    int pauses = 0;
    int resumes = 0;
    int presented = 0;
    engine::DrawList lastFrame;

    const char* name() const override { return "fake"; }
    engine::Size screenPixels() const override { return screen; }
    void pollInput(std::vector<engine::InputEvent>& out, const engine::Size& visible) override;
    bool drawsEveryFrame() const override { return everyFrame; }
    void present(const engine::DrawList& frame) override;
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override;
    int waitForFrames() override { return 1; }
    bool hasAsset(const std::string& name) const override;
    bool readAsset(const std::string& name, std::string& bytes) override;
    bool imageSize(const std::string& name, engine::Size& out) override;
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override;
    bool loadSound(const std::string& name) override;
    void playSound(const std::string& name, bool loop, float pitch, float pan, float gain) override;
    void pauseSounds() override { ++pauses; }
    void resumeSounds() override { ++resumes; }
    // Real files (the POSIX persistence), so store paths behave as in the game.
    engine::Persistence& persistence() override { return persistence_; }
    void attach(const engine::PlatformLink& link) override {
        link_ = link;
        folder_.setDir(link.assetsDir);
    }
    // What the engine handed over.
    const engine::PlatformLink& link() const { return link_; }
    void hostMessage(const std::string& json, const engine::Store& saved) override;

private:
    // Whether the asset exists (not missing; served, when only served ones exist).
    bool exists(const std::string& name) const;
    std::map<std::string, engine::Size> images_;
    std::set<std::string> missing_;
    std::map<std::string, std::string> served_;
    platform::AssetFolder folder_;
    std::vector<engine::InputEvent> queue_;
    platform::PosixPersistence persistence_;
    engine::PlatformLink link_;
};

}  // namespace testing_support
