// The application object the engine starts and keeps for the life of the process.
// The engine calls glContextAttrs() before the surface exists, then launched() once, then
// enteredBackground() / enteringForeground() as the app goes away and comes back. Each call is
// handed the engine that makes it, which is how the application reaches the director, the
// services and the scenes it creates.
#pragma once

namespace engine {

class Engine;

class Application {
public:
    virtual ~Application() = default;
    // Called once when launching has finished and the surface exists. Returns success.
    virtual bool launched(Engine& engine) = 0;
    // The app went to the background.
    virtual void enteredBackground(Engine& engine) = 0;
    // The app is coming back to the foreground.
    virtual void enteringForeground(Engine& engine) = 0;
    // Supplies the GL context attributes (View::setGLContextAttrs).
    virtual void glContextAttrs() {}
};

}  // namespace engine
