#include "engine/engine.h"

#include <iterator>
#include <utility>

#include "engine/actions/action_manager.h"
#include "engine/actions/scheduler.h"
#include "engine/application.h"
#include "engine/event_dispatcher.h"
#include "engine/misuse.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/draw_context.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/transform.h"

namespace engine {

namespace {

// Stops a null backend here, since the services built after it are handed *platform_.
std::unique_ptr<Platform> required(std::unique_ptr<Platform> platform) {
    if (!platform) {
        misuse("an engine needs a platform backend: pass one from platform/backends.h");
    }
    return platform;
}

}  // namespace

// The services get what they use here, at construction; none of them looks for the engine.
Engine::Engine(std::unique_ptr<Platform> platform, const EngineDef& def)
    : platform_(required(std::move(platform))),
      def_(def),
      log_(&trace_),
      random_(def.seed),
      host_(trace_),
      sound_(*platform_, log_, trace_),
      textures_(*platform_, log_),
      shapes_(*platform_, log_, def.assetsDir),
      notice_(def.notice),
      director_(*this, *platform_, log_, trace_, clock_) {
    platform_->attach({&log_, def.assetsDir});
    scheduler_ = std::make_unique<Scheduler>(director_, clock_);
    actions_ = std::make_unique<ActionManager>(director_, clock_);
    events_ = std::make_unique<EventDispatcher>(director_, clock_);
    // Handed to every node created with this engine; nodes never look for an engine.
    nodeContext_.engine = this;
    nodeContext_.scheduler = scheduler_.get();
    nodeContext_.actions = actions_.get();
    nodeContext_.events = events_.get();
    nodeContext_.textures = &textures_;
    nodeContext_.director = &director_;
    nodeContext_.clock = &clock_;
    nodeContext_.trace = &trace_;
    StoreDef store;
    store.path = def.storeFile;
    store.persistence = &platform_->persistence();
    store.log = &log_;
    store.trace = &trace_;
    store.initial = def.initialRecords;
    store.merges = def.storeMerges;
    store_ = std::make_unique<Store>(store);
    sound_.setMuted(store_->getInt(kMutedStoreKey) != 0);
    setSymbols(def.symbols || store_->getInt(kSymbolsStoreKey) != 0);
    host_.answerOnPlatform(*platform_, *store_);
    input_.reserve(16);
}

Engine::~Engine() {
    // Scenes go while the engine is still whole: their nodes unregister from it.
    director_.destroyScenes();
    // The store may log as it goes; the log reaches this engine's trace.
    store_.reset();
    // The backend outlives the log: its last lines go to standard error.
    platform_->attach({});
}

const NodeContext& nodeContext(Engine& engine) {
    return engine.nodeContext();
}

int Engine::addKeyListener(KeyListener listener) {
    return events_->addKeyListener(std::move(listener));
}

// Returns false without an application, otherwise what launched() answers. A view that is already
// installed is sized before launched(), so the application sees the right visible size there.
bool Engine::launch(Application* app) {
    app_ = app;
    if (app_ == nullptr) return false;
    app_->glContextAttrs();
    if (View* view = director_.openGLView()) view->setFrameSize(platform_->screenPixels());
    const bool ok = app_->launched(*this);
    // The application usually installs its view in launched().
    if (View* view = director_.openGLView()) view->setFrameSize(platform_->screenPixels());
    return ok;
}

void Engine::dispatchInput(const std::vector<InputEvent>& events) {
    if (atNextInput_) std::exchange(atNextInput_, nullptr)();
    clock_.inputIndex_ = -1;
    for (const InputEvent& ev : events) {
        ++clock_.inputIndex_;
        if (director_.hasEnded()) return;
        switch (ev.type) {
            case InputEvent::Type::TouchDown:
                if (!director_.isAnimating()) break;
                trace_.touch("began", ev.position.x, ev.position.y);
                events_->touchBegan({ev.touchId, ev.position});
                break;
            case InputEvent::Type::TouchUp:
                if (!director_.isAnimating()) break;
                trace_.touch("ended", ev.position.x, ev.position.y);
                events_->touchEnded({ev.touchId, ev.position});
                break;
            case InputEvent::Type::KeyUp:
                if (!director_.isAnimating()) break;
                events_->keyReleased(ev.key);
                break;
            case InputEvent::Type::Background:
                trace_.record("background");
                if (app_ != nullptr) app_->enteredBackground(*this);
                sound_.pauseAll();
                break;
            case InputEvent::Type::Foreground:
                trace_.record("foreground");
                if (app_ != nullptr) app_->enteringForeground(*this);
                sound_.resumeAll();
                break;
            case InputEvent::Type::Quit:
                director_.end();
                break;
            case InputEvent::Type::ToggleMute:
                toggleMute();
                break;
            case InputEvent::Type::ToggleSymbols:
                toggleSymbols();
                break;
            case InputEvent::Type::MenuKey:
                if (!director_.isAnimating()) break;
                menuKey(ev);
                break;
        }
    }
}

void Engine::menuKey(const InputEvent& ev) {
    // A menu has the first say. Otherwise Press, Left and Right become a touch down and up at the
    // event's position, and other menu keys do nothing.
    if (events_->menuKey(ev.menuKey)) return;
    const bool taps =
        ev.menuKey == MenuKey::Press || ev.menuKey == MenuKey::Left || ev.menuKey == MenuKey::Right;
    if (!taps) return;
    // No menu took it: the tap it stands for, traced as a tap is.
    trace_.touch("began", ev.position.x, ev.position.y);
    events_->touchBegan({ev.touchId, ev.position});
    // The first half of the tap may have ended the application; the second half is then neither
    // traced nor sent.
    if (director_.hasEnded()) return;
    trace_.touch("ended", ev.position.x, ev.position.y);
    events_->touchEnded({ev.touchId, ev.position});
}

void Engine::toggleMute() {
    sound_.setMuted(!sound_.muted());
    // Remembered for the next run; the game's own records are left as they are.
    store_->setInt(kMutedStoreKey, sound_.muted() ? 1 : 0);
    // Written out at once, not left for shutdown.
    store_->flush();
    log_.write(sound_.muted() ? "sound: off" : "sound: on");
    const NoticeDef& say = notice_.def();
    notice_.show(sound_.muted() ? say.soundOff : say.soundOn, clock_.frame(), textures_);
}

// There is no separate flag for symbols: whether the textures have a variant is the state, and
// symbols() reads it from there. Setting the variant elsewhere would therefore change what
// symbols() answers.
void Engine::setSymbols(bool on) {
    if (on) {
        textures_.setVariant(kSymbolsFolder,
                             {std::begin(kSymbolPictures), std::end(kSymbolPictures)});
    } else {
        textures_.setVariant("");
    }
}

bool Engine::symbols() const {
    return !textures_.variant().empty();
}

void Engine::toggleSymbols() {
    // From here on symbols() gives the new state, which the lines below store, log and show. A
    // stored 0 does not keep symbols off in a run whose definition asks for them.
    setSymbols(!symbols());
    // Remembered for the next run under a key of its own, like the sound.
    store_->setInt(kSymbolsStoreKey, symbols() ? 1 : 0);
    store_->flush();
    log_.write(symbols() ? "symbols: on" : "symbols: off");
    const NoticeDef& say = notice_.def();
    notice_.show(symbols() ? say.symbolsOn : say.symbolsOff, clock_.frame(), textures_);
}

void Engine::tick(const std::vector<InputEvent>& injected) {
    if (director_.hasEnded()) return;
    clock_.inTick_ = true;
    trace_.setFrame(clock_.frame_);

    // (1) input: the platform's first, then the injected events.
    input_.clear();
    platform_->pollInput(input_, director_.visibleSize());
    if (platformFilter_) platformFilter_(input_);
    input_.insert(input_.end(), injected.begin(), injected.end());
    if (inputObserver_ && !input_.empty()) inputObserver_(clock_.frame_, input_);
    clock_.dispatchingInput_ = true;
    dispatchInput(input_);
    clock_.dispatchingInput_ = false;
    clock_.inputIndex_ = -1;

    if (director_.isAnimating()) {
        // Each phase runs for the scene that is running when it starts.
        if (Scene* s = director_.runningScene()) actions_->step(s);          // (2)
        if (Scene* s = director_.runningScene()) scheduler_->runUpdates(s);  // (3)
        if (Scene* s = director_.runningScene()) scheduler_->runTimers(s);   // (4)
        if (Scene* s = director_.runningScene(); s != nullptr && !director_.hasEnded()) {
            if (PhysicsWorld* world = s->physicsWorld()) world->step();  // (5), (6)
        }
        if (!director_.hasEnded() && platform_->drawsEveryFrame()) {
            platform_->present(buildDrawList());  // (7)
        }
    }
    clock_.inTick_ = false;
    if (director_.hasEnded()) return;
    director_.releaseNow();
    ++clock_.frame_;
}

namespace {

// What a node inherits, combined from the root down. The matrix places things; rotation, scale and
// opacity are also kept apart for the draw context.
struct DrawState {
    Affine m;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float opacity = 1.0f;
};

void drawTree(const Node& n, const DrawState& parent, DrawList& out) {
    // A hidden node hides its whole subtree, whatever its children's own flags say.
    if (!n.visible()) return;
    DrawState st;
    const Size size = n.contentSize();
    // The parent's matrix comes first because a node's position is given in its parent's space.
    // The anchor is a fraction of the size: 0.5 of a width of 200 is 100 units.
    st.m = parent.m * Affine::node(n.position(), n.rotation(), n.scaleX(), n.scaleY(),
                                   {n.anchor().x * size.width, n.anchor().y * size.height});
    st.rotation = parent.rotation + n.rotation();
    st.scaleX = parent.scaleX * n.scaleX();
    st.scaleY = parent.scaleY * n.scaleY();
    // Opacity multiplies down the tree: 102 of 255 under a parent at 0.5 gives 0.2.
    st.opacity = parent.opacity * (n.opacity() / 255.0f);
    const auto& children = n.children();
    std::size_t i = 0;
    // Relies on the children being in ascending z order, as it stops at the first one that is not
    // negative. With z of -2, -1, 0 and 3, two are drawn before the node itself and two after it.
    for (; i < children.size() && children[i]->zOrder() < 0; ++i) drawTree(*children[i], st, out);
    // Each kind of node says what it draws.
    DrawContext where(out);
    where.worldAnchor = parent.m.apply(n.position());
    where.rotation = st.rotation;
    where.scaleX = st.scaleX;
    where.scaleY = st.scaleY;
    where.opacity = st.opacity;
    n.draw(where);
    for (; i < children.size(); ++i) drawTree(*children[i], st, out);
}

}  // namespace

int Engine::pictureFrame() const {
    // A run that ends in a tick stays at that tick's frame.
    if (clock_.inTick_ || director_.hasEnded()) return clock_.frame_;
    return clock_.frame_ - 1;
}

DrawList Engine::buildDrawList() const {
    DrawList list;
    list.visibleSize = director_.visibleSize();
    if (const Scene* s = director_.runningScene()) drawTree(*s, DrawState{}, list);
    if (!textures_.variant().empty()) {
        for (DrawCommand& c : list.commands) {
            if (c.kind == DrawCommand::Kind::Sprite) c.texture = textures_.drawnName(c.texture);
        }
    }
    notice_.appendDrawing(list, pictureFrame());
    return list;
}

}  // namespace engine
