/*
 * Sends a backend's log lines to the attached engine's log, or to a temporary one.
 */
#include "platform/backend_link.h"

#include "engine/services/log.h"

namespace platform {

void BackendLink::log(const std::string& text) const {
    if (link_.log != nullptr) {
        link_.log->write(text);
    } else {
        engine::Log().write(text);
    }
}

}  // namespace platform
