// The application object the engine starts and keeps for the life of the process.
// The engine calls glContextAttrs() before the surface exists, then launched() once, then
// enteredBackground() / enteringForeground() as the app goes away and comes back.
#pragma once

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    // Called once when launching has finished and the surface exists. Returns success.
    virtual bool launched() = 0;
    // The app went to the background.
    virtual void enteredBackground() = 0;
    // The app is coming back to the foreground.
    virtual void enteringForeground() = 0;
    // Supplies the GL context attributes (View::setGLContextAttrs).
    virtual void glContextAttrs() {}
};

}  // namespace engine
