/*
 * Diverts file descriptor 2 into a temporary file and hands the text back as one line. The
 * constructor keeps a duplicate of the old descriptor in saved_; take() puts that back through
 * restore(), then reads and closes the file. A second take() finds both descriptors at -1 and
 * returns an empty string.
 */
#include "platform/sdl/stderr_capture.h"

#include <cstdio>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

namespace platform {

StderrCapture::StderrCapture() {
#ifndef __EMSCRIPTEN__
    std::fflush(stderr);
    std::FILE* temp = std::tmpfile();
    if (temp == nullptr) return;
    file_ = dup(fileno(temp));
    std::fclose(temp);  // the duplicate keeps the (already unlinked) file open
    if (file_ < 0) return;
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        close(file_);
        saved_ = file_ = -1;
    }
#endif
}

StderrCapture::~StderrCapture() {
    const std::string left = take();
    if (!left.empty()) std::fprintf(stderr, "%s\n", left.c_str());
}

void StderrCapture::restore() {
#ifndef __EMSCRIPTEN__
    if (saved_ < 0) return;
    // Text still buffered in stderr must reach the file before descriptor 2 changes back.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
#endif
}

std::string StderrCapture::take() {
    restore();
    std::string text;
#ifndef __EMSCRIPTEN__
    if (file_ < 0) return text;
    // Duplicated descriptors share one offset, which printing left at the end, so reading needs a
    // rewind.
    if (lseek(file_, 0, SEEK_SET) == 0) {
        char buffer[512];
        for (ssize_t n; (n = read(file_, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(file_);
    file_ = -1;
#endif
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string out;
    // For example, "a\r\nb\n" has lost its last break by now and comes out as "a; b".
    for (const char c : text) {
        if (c == '\n') {
            out += "; ";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
