/*
 * Times the game binary from outside by spawning it as a child process and waiting for a visible
 * sign of its first frame: a PNG closed in a temporary folder, or changed pixels on an X display.
 * Clocks start just before the spawn, so process creation is counted. The two start-up functions
 * repeat this, collect seconds with negatives for failed runs, and reduce them to medians in
 * milliseconds. A child is reaped once, and its exit status decides whether its time counts. Runs
 * follow one another, since they share the output file or the strip of screen being watched.
 */
#include "bench/start_up.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

// POSIX leaves this declaration to the program that uses the variable.
extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Failed runs (negative) are dropped before sorting, and an even count takes the upper middle:
// {-1, 40, 10, 30, 20} becomes {10, 20, 30, 40} and gives v[2] = 30. With no good run the result
// is -1.
double median(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0.0; }), v.end());
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

// Spawns `args` (output to /dev/null) with the environment plus `extraEnv`; 0 when it failed.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const std::string& e : extraEnv) envStore.push_back(e);
    // Pointers are taken only once envStore is complete: a later push_back could reallocate it and
    // leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child only, so the bench's own output is untouched.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

bool exitedWell(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds from spawning `args` until `file` in `folder` is closed after writing (negative when
// it never was), and until the program ended (negative when it failed).
void untilWritten(const std::vector<std::string>& args, const std::string& folder,
                  const std::string& file, double& written, double& ended) {
    written = ended = -1.0;
    const int watch = inotify_init1(IN_NONBLOCK);
    if (watch < 0) return;
    // The watch is set before the spawn, so even a very quick write cannot be missed.
    if (inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE) < 0) {
        close(watch);
        return;
    }
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn(args, {});
    double seconds = -1.0;
    alignas(inotify_event) char buffer[4096];
    while (pid != 0 && seconds < 0.0 && secondsSince(t0) < 10.0) {
        pollfd p{watch, POLLIN, 0};
        // The 100 ms timeout brings control back to the loop's 10 s limit when no event arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && file == e->name) seconds = secondsSince(t0);
            // Events vary in length: len counts the name with its padding zeros, so the next
            // header starts after both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    close(watch);
    // Waiting comes before the second clock read, so ended covers the whole run; after a bad exit
    // both results stay negative.
    if (pid != 0 && exitedWell(pid)) {
        written = seconds;
        ended = secondsSince(t0);
    }
}

// Seconds from spawning `args` until the pixels of a strip in the middle of the screen of `x`
// change; negative when they did not before the program ended.
double untilOnScreen(Display* x, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    const int screen = DefaultScreen(x);
    const Window root = RootWindow(x, screen);
    // Centres the 64-pixel strip: a 1200-pixel-wide screen gives x = 568, covering 568 to 631.
    const int stripX = DisplayWidth(x, screen) / 2 - 32;
    const int stripY = DisplayHeight(x, screen) / 2;
    auto strip = [&]() {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(x, root, stripX, stripY, 64, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return pixels;
        for (int i = 0; i < 64; ++i) pixels.push_back(XGetPixel(image, i, 0));
        XDestroyImage(image);
        return pixels;
    };
    const std::vector<unsigned long> before = strip();
    if (before.empty()) return -1.0;
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn(args, env);
    if (pid == 0) return -1.0;
    double seconds = -1.0;
    while (seconds < 0.0 && secondsSince(t0) < 10.0) {
        if (strip() != before) {
            seconds = secondsSince(t0);
            break;
        }
        // This call reaps the child, so the function returns without exitedWell: a second waitpid
        // would fail, leave status at 0 and look like a good exit.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return -1.0;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!exitedWell(pid)) seconds = -1.0;
    // The window is gone: the strip is as before again for the next run.
    for (int i = 0; i < 200 && strip() != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return seconds;
}

}  // namespace

double timeRun(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn(args, extraEnv);
    if (pid == 0) return -1.0;
    const bool ok = exitedWell(pid);
    const double s = secondsSince(t0);
    return ok ? s : -1.0;
}

StartUp headlessStartUp(const std::string& binary, const std::string& assetsDir, int runs) {
    char folder[] = "/tmp/tiltorbit_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) return {};
    const std::string png = std::string(folder) + "/first.png";
    std::vector<double> first, exit;
    for (int i = 0; i < runs; ++i) {
        // The previous run's picture goes first, so every run starts without the file.
        std::remove(png.c_str());
        const std::vector<std::string> args{binary,         "--headless", "--frames", "1",
                                            "--seed",       "1",          "--assets", assetsDir,
                                            "--screenshot", png};
        double written = -1.0, ended = -1.0;
        untilWritten(args, folder, "first.png", written, ended);
        first.push_back(written);
        exit.push_back(ended);
    }
    // rmdir removes only an empty folder, so the PNG has to go before it.
    std::remove(png.c_str());
    rmdir(folder);
    return {median(first) * 1000.0, median(exit) * 1000.0};
}

StartUp windowStartUp(const std::string& binary, const std::string& assetsDir,
                      const std::string& display, int runs) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return {};
    const std::string store = "/tmp/tiltorbit_bench_" + std::to_string(getpid()) + ".json";
    const std::vector<std::string> env{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
    std::vector<double> first, exit;
    for (int i = 0; i < runs; ++i) {
        // Enough frames for the window to stay while its first picture is looked for.
        first.push_back(untilOnScreen(
            x, {binary, "--frames", "30", "--seed", "1", "--assets", assetsDir, "--store", store},
            env));
        // Exit is timed in a separate one-frame run, because the 30 frames above would lengthen
        // it.
        exit.push_back(timeRun(
            {binary, "--frames", "1", "--seed", "1", "--assets", assetsDir, "--store", store},
            env));
    }
    std::remove(store.c_str());
    XCloseDisplay(x);
    // A median of -1 becomes -1000, still negative and so still read as not measured.
    return {median(first) * 1000.0, median(exit) * 1000.0};
}

}  // namespace bench
