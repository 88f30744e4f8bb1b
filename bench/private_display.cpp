/*
 * Settles on an X display in the constructor: the one the environment names, or else an Xvfb
 * started as a child process and asked repeatedly until it answers. The child's pid also marks
 * ownership: while it is 0, the destructor has nothing to stop.
 */
#include "bench/private_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace bench {

namespace {

bool answers(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    if (d == nullptr) return false;
    XCloseDisplay(d);
    return true;
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& screen) {
    // A display named here is kept even when it does not answer: no private one replaces it, and
    // ok() is false.
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
        name_ = display;
        ok_ = answers(name_);
        return;
    }
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    // Display numbers run from 90 to 189 by process: pid 1234 gives ":124".
    const std::string display = ":" + std::to_string(90 + getpid() % 100);
    const char* argv[] = {"/usr/bin/Xvfb", display.c_str(), "-screen", "0",    screen.c_str(),
                          "-br",           "-nolisten",     "tcp",     nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&xvfb_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        xvfb_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (xvfb_ == 0) return;
    name_ = display;
    for (int i = 0; i < 500 && !ok_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ok_ = answers(name_);
    }
}

PrivateDisplay::~PrivateDisplay() {
    if (xvfb_ == 0) return;
    kill(xvfb_, SIGTERM);
    // Reaps the child, which would otherwise stay a zombie until this process ends.
    waitpid(xvfb_, nullptr, 0);
}

}  // namespace bench
