#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/posix/posix_persistence.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/stderr_capture.h"
#include "platform/sdl/viewport.h"

namespace platform {

namespace {

// The start of the reason when there is no display to open a window on.
constexpr const char* kNoDisplay = "no display to open the game's window on";
// Share of the display's usable height the fitted window takes.
constexpr float kDisplayShare = 0.9f;
constexpr int kMixChannels = 16;
// The picture that must stay whole in the window.
constexpr const char* kHeptagonPicture = "heptagon.png";

// Standard error sent to /dev/null while it lives: the audio libraries print a page of their own
// messages while they look for a device that is not there.
class QuietStderr {
public:
    QuietStderr() {
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// A window and its renderer between two backends, and SDL with them: closed when it goes,
// unless a backend took them.
class SdlKeptWindow : public KeptWindow {
public:
    SdlKeptWindow(SDL_Window* window, SDL_Renderer* renderer)
        : window_(window), renderer_(renderer) {}
    ~SdlKeptWindow() override {
        if (window_ == nullptr) return;
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    SdlKeptWindow(const SdlKeptWindow&) = delete;
    SdlKeptWindow& operator=(const SdlKeptWindow&) = delete;

    // Hands the window, the renderer and SDL over to the caller.
    void release(SDL_Window*& window, SDL_Renderer*& renderer) {
        window = std::exchange(window_, nullptr);
        renderer = std::exchange(renderer_, nullptr);
    }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
};

}  // namespace

SdlPlatform::SdlPlatform() : assets_(link_.assets()), canvas_(&assets_.fonts(), &link_) {}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const WindowDef& def, std::string& error,
                                                 std::unique_ptr<engine::Persistence> persistence) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->persistence_ = persistence ? std::move(persistence) : std::make_unique<PosixPersistence>();
    DesktopHostDef host;
    host.globalTop = def.globalTop;
    host.dailyTop = def.dailyTop;
    host.scoreStatus = def.scoreStatus;
    host.watch = def.watch;
    host.watchFailure = def.watchFailure;
    p->host_ = DesktopHost(std::move(host));
    p->framePixels_ = def.framePixels;
    p->watching_ = def.watching;
    p->watchingInput_ = WatchingInput(def.watching.controls);
    p->keptWindow_ = def.keptWindow;
    if (!p->open(def, error)) return nullptr;
    return p;
}

bool SdlPlatform::takeKeptWindow(std::unique_ptr<KeptWindow>* kept) {
    if (kept == nullptr) return false;
    auto* window = dynamic_cast<SdlKeptWindow*>(kept->get());
    if (window == nullptr) return false;
    window->release(window_, renderer_);
    kept->reset();
    sdlStarted_ = true;
    tookWindow_ = true;
    // What the player pressed between the runs was meant for neither.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    SDL_FlushEvents(SDL_FINGERDOWN, SDL_FINGERMOTION);
    return true;
}

bool SdlPlatform::open(const WindowDef& def, std::string& error) {
    if (takeKeptWindow(def.keptWindow)) {
        if (!openRenderer(error)) return false;
        openAudio();
        openPads();
        return true;
    }
    // Fingers are handled as fingers; mouse presses are not turned into fingers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The video drivers SDL tries print lines of their own on standard error (Wayland's
    // "error: XDG_RUNTIME_DIR is invalid ..." where there is none); they are told in the game's
    // line about the display instead, so that the player reads the game's words first.
    StderrCapture printed;
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
    std::string reason = started ? "" : SDL_GetError();
    sdlStarted_ = started;
    // With no display SDL falls back to drivers that show nothing; a window there would run
    // unseen and never end. Only use them when asked for by name.
    const std::string driver =
        started && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") &&
        (asked == nullptr || SDL_strcasecmp(asked, driver.c_str()) != 0)) {
        reason = "SDL found only its " + driver + " video driver";
    }
    const std::string said = printed.take();
    if (!reason.empty()) {
        error = std::string(kNoDisplay) + " (" + reason + (said.empty() ? "" : "; " + said) + ")";
        return false;
    }
    if (!said.empty()) link_.log("window: the video drivers said: " + said);

    int width = static_cast<int>(std::lround(def.pixels.width));
    int height = static_cast<int>(std::lround(def.pixels.height));
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0)
            usable = {0, 0, static_cast<int>(engine::kDesignWidth),
                      static_cast<int>(engine::kDesignHeight)};
        height = static_cast<int>(static_cast<float>(usable.h) * kDisplayShare);
        // The window takes the design's proportions.
        width = static_cast<int>(
            std::lround(static_cast<float>(height) * engine::kDesignWidth / engine::kDesignHeight));
    }
    window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!def.iconFile.empty()) setIcon(def.iconFile);
    if (def.inSteps) {
        openPads();
        return true;
    }
    if (!openRenderer(error)) return false;
    openAudio();
    openPads();
    return true;
}

void SdlPlatform::openPads() {
    // Pads already plugged in arrive as device events at the first poll.
    pads_ = std::make_unique<Gamepads>(link_);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        link_.log(std::string("no gamepads: ") + SDL_GetError());
        return;
    }
    if (!tookWindow_) return;
    // SDL was started before: its pads arrived then, so they are opened here.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) != SDL_TRUE) continue;
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = i;
        pads_->handle(added);
    }
}

bool SdlPlatform::openRenderer(std::string& error) {
    // A software renderer presents the window's own pixels (X's shared memory), not a GL texture
    // of them: under Mesa's software OpenGL that texture costs more than drawing the frame (a
    // 1080x1920 window then misses 60 frames/s). SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still decides.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (renderer_ == nullptr) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    // A frame of its own size is scaled to fit and letterboxed: the clear fills the bars.
    const int frameW = static_cast<int>(std::lround(framePixels_.width));
    const int frameH = static_cast<int>(std::lround(framePixels_.height));
    if (frameW > 0 && frameH > 0) {
        SDL_RenderSetLogicalSize(renderer_, frameW, frameH);
    } else {
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
    }
    drawer_ = std::make_unique<Drawer>(renderer_, &assets_.fonts(), &link_);
    pacer_ = std::make_unique<FramePacer>(SDL_GetPerformanceFrequency());
    return true;
}

void SdlPlatform::setIcon(const std::string& pngPath) {
    StderrCapture printed;  // libpng's own line, told in ours
    SDL_Surface* icon = IMG_Load(pngPath.c_str());
    if (icon == nullptr) {
        const std::string detail = printed.take();
        link_.log("window icon: cannot read " + pngPath + " (" + IMG_GetError() +
                  (detail.empty() ? "" : " " + detail) + ")");
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlPlatform::openAudio() {
    bool opened = false;
    {
        QuietStderr quiet;
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                 Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    if (!opened) {
        link_.log("no audio device; playing without sound");
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(kMixChannels);
    audio_ = true;
}

SdlPlatform::~SdlPlatform() {
    if (audio_) {
        Mix_HaltChannel(-1);
        for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
        Mix_CloseAudio();
        Mix_Quit();
    }
    pads_.reset();  // before SDL closes them itself
    drawer_.reset();
    if (keptWindow_ != nullptr && window_ != nullptr && renderer_ != nullptr && sdlStarted_) {
        // The next backend takes the window as it is; SDL goes with it.
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        *keptWindow_ = std::make_unique<SdlKeptWindow>(window_, renderer_);
        return;
    }
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

engine::Size SdlPlatform::screenPixels() const {
    if (framePixels_.width >= 1.0f && framePixels_.height >= 1.0f) {
        return {std::round(framePixels_.width), std::round(framePixels_.height)};
    }
    int w = 0;
    int h = 0;
    if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// ---------------------------------------------------------------------------------------------
// Frames

const engine::DrawList& SdlPlatform::withOverlays(const engine::DrawList& frame, bool bar) {
    const bool drawBar = bar && watching_.on && watching_.controls != nullptr;
    if (!host_.showing() && !drawBar) return frame;
    framed_ = frame;
    host_.appendDrawing(framed_);
    if (drawBar) {
        appendViewerBar(watching_.controls->bar(), frame.visibleSize, watching_.font,
                        watching_.note, framed_);
    }
    return framed_;
}

void SdlPlatform::present(const engine::DrawList& frame) {
    drawer_->draw(withOverlays(frame, /*bar=*/true), screenPixels());
    SDL_RenderPresent(renderer_);
    host_.frameShown();
}

bool SdlPlatform::screenshot(const engine::DrawList& frame, const std::string& pngPath) {
    return canvas_.writePng(withOverlays(frame, /*bar=*/false), screenPixels(), pngPath);
}

void SdlPlatform::hostMessage(const std::string& json, const engine::Store& saved) {
    host_.receive(json, saved);
}

// ---------------------------------------------------------------------------------------------
// Window habits

void SdlPlatform::attach(const engine::PlatformLink& link) {
    link_.attach(link);
    if (window_ == nullptr || link.assetsDir.empty()) return;
    engine::Size picture;
    heptagonUnits_ = assets_.imageSize(kHeptagonPicture, picture) ? picture.width : 0.0f;
    updateMinimumSize();
}

bool SdlPlatform::restoringFromFullscreen() {
    if (!restoring_) return false;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Back at its windowed size, or the manager gave it another one: either way it has acted.
    const bool windowed = w == windowed_.w && h == windowed_.h;
    const bool stale = w == fullscreen_.w && h == fullscreen_.h;
    restoring_ = !windowed && stale;
    return restoring_;
}

void SdlPlatform::updateMinimumSize() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
    if (restoringFromFullscreen()) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // At a height of h points the design area has h / 1334 points per unit; the heptagon, drawn
    // at scale 1, needs its picture's width in units.
    const int minHeight = kMinWindowHeight;
    const float height = static_cast<float>(std::max(h, minHeight));
    const int minWidth =
        std::max(1, static_cast<int>(std::ceil(heptagonUnits_ * height / engine::kDesignHeight)));
    int oldW = 0;
    int oldH = 0;
    SDL_GetWindowMinimumSize(window_, &oldW, &oldH);
    if (oldW != minWidth || oldH != minHeight) {
        SDL_SetWindowMinimumSize(window_, minWidth, minHeight);
    }
}

void SdlPlatform::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // Going fullscreen again before the window came back keeps the size it had before.
    if (!full && !restoring_) SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    if (full) SDL_GetWindowSize(window_, &fullscreen_.w, &fullscreen_.h);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        link_.log(std::string("window: cannot change fullscreen (") + SDL_GetError() + ")");
        return;
    }
    // SDL waits only 100 ms for the window manager; the minimum follows again once the window
    // has been given a size (updateMinimumSize, on the size change that tells it).
    restoring_ = full && (windowed_.w != fullscreen_.w || windowed_.h != fullscreen_.h);
}

int SdlPlatform::waitForFrames() {
    int due = pacer_->framesDue(SDL_GetPerformanceCounter());
    if (due > 0) return due;
    // Nothing due yet (a fast display, or vsync off): sleep the rest of the frame, once.
    const std::uint64_t ticks = pacer_->ticksUntilNext(SDL_GetPerformanceCounter());
    const std::uint64_t ms = ticks * 1000 / SDL_GetPerformanceFrequency();
    SDL_Delay(static_cast<Uint32>(std::max<std::uint64_t>(ms, 1)));
    return pacer_->framesDue(SDL_GetPerformanceCounter());
}

// ---------------------------------------------------------------------------------------------
// Input

void SdlPlatform::pollWatching(std::vector<engine::InputEvent>& out, const engine::Size& visible) {
    PointerMap map;
    map.pixels = screenPixels();
    map.visible = visible;
    // With a frame size of its own SDL gives the pointer in the frame's pixels already.
    if (framePixels_.width < 1.0f || framePixels_.height < 1.0f) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        map.windowPoints = {static_cast<float>(w), static_cast<float>(h)};
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        pads_->handle(e);
        if (watchingInput_.translate(e, map, out) == WindowRequest::ToggleFullscreen) {
            toggleFullscreen();
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            updateMinimumSize();
        }
    }
}

void SdlPlatform::pollInput(std::vector<engine::InputEvent>& out, const engine::Size& visible) {
    if (watching_.on) {
        pollWatching(out, visible);
        return;
    }
    const Viewport v = makeViewport(screenPixels(), visible.width);
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const engine::Size points{static_cast<float>(ww), static_cast<float>(wh)};
    const std::size_t first = out.size();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        pads_->handle(e);
        // A number key picks a row of the host's global list; elsewhere it does nothing.
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym >= SDLK_0 &&
            e.key.keysym.sym <= SDLK_9 && host_.numberKey(e.key.keysym.sym - SDLK_0)) {
            continue;
        }
        if (input_.translate(e, v, points, out) == WindowRequest::ToggleFullscreen) {
            toggleFullscreen();
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            updateMinimumSize();
        }
    }
    // The player's touches while the host's card shows only close it.
    host_.filterInput(out, first);
}

// ---------------------------------------------------------------------------------------------
// Assets

bool SdlPlatform::imageSize(const std::string& name, engine::Size& out) {
    return assets_.imageSize(name, out);
}

bool SdlPlatform::measureText(const std::string& font, float fontSize, const std::string& text,
                              engine::TextMetrics& out) {
    return assets_.measureText(font, fontSize, text, out.size);
}

// ---------------------------------------------------------------------------------------------
// Sound

Mix_Chunk* SdlPlatform::chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    if (badSounds_.count(name) != 0) return nullptr;
    std::string bytes;
    Mix_Chunk* c = nullptr;
    std::string why;
    if (!assets_.read(name, bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        // Said as SDL said it when it opened the file itself, so the line stays the same.
        why = "Couldn't open " + link_.assetFile(name);
    } else {
        // SDL_mixer 2.6 tells MP3 from WAV by the contents, and decodes the whole sound here.
        // The decoder's own complaints (mpg123's "Xing stream size off by more than 1%" for a
        // cut file) go into the game's line that names the file.
        StderrCapture printed;
        c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        const std::string said = printed.take();
        if (c == nullptr) {
            why = std::string(Mix_GetError()) + (said.empty() ? "" : "; " + said);
        } else if (!said.empty()) {
            // Decoded only in part, or wrongly: the game goes on without it.
            Mix_FreeChunk(c);
            c = nullptr;
            why = "the decoder said: " + said;
        }
    }
    if (c == nullptr) {
        badSounds_.insert(name);
        link_.log("sound: cannot decode " + link_.assetFile(name) + " (" + why +
                  "); playing without it");
        return nullptr;
    }
    chunks_.emplace(name, c);
    return c;
}

bool SdlPlatform::loadSound(const std::string& name) {
    return audio_ && chunk(name) != nullptr;
}

void SdlPlatform::playSound(const std::string& name, bool loop, float pitch, float pan,
                            float gain) {
    if (!audio_) return;
    if (pitch != 1.0f && !pitchLogged_) {
        pitchLogged_ = true;
        link_.log("sound: pitch other than 1 is not supported; playing at pitch 1");
    }
    Mix_Chunk* c = chunk(name);
    if (c == nullptr) return;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) return;  // every channel busy: this play is dropped
    const float g = std::clamp(gain, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
    // Pan -1 (left) .. 1 (right); 0 leaves both sides at full level.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
}

void SdlPlatform::pauseSounds() {
    if (audio_) Mix_Pause(-1);
}

void SdlPlatform::resumeSounds() {
    if (audio_) Mix_Resume(-1);
}

std::unique_ptr<engine::Platform> createSdlPlatform(
    const WindowDef& def, std::string& error, std::unique_ptr<engine::Persistence> persistence) {
    return SdlPlatform::create(def, error, std::move(persistence));
}

}  // namespace platform
