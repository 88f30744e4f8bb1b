// An X display for the window rows: the one $DISPLAY names, or a private Xvfb started here with
// a black root window and stopped again at the end.
#pragma once

#include <sys/types.h>

#include <string>

namespace bench {

class PrivateDisplay {
public:
    // `screen`: Xvfb's screen, "WIDTHxHEIGHTxDEPTH", for a private one. Waits (up to 5 s) until
    // the display answers.
    explicit PrivateDisplay(const std::string& screen);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Whether there is a display that answers.
    bool ok() const { return ok_; }
    // Its name (":93"); "" when none.
    const std::string& name() const { return name_; }
    // Whether it is a private Xvfb (else the environment's display).
    bool isPrivate() const { return xvfb_ != 0; }

private:
    std::string name_;
    pid_t xvfb_ = 0;
    bool ok_ = false;
};

}  // namespace bench
