/*
 * Creation always fails here, with a fixed error text and a null result.
 */
#include "platform/backends.h"

namespace platform {
std::unique_ptr<engine::Platform> createSdlPlatform(const WindowDef&, std::string& error) {
    error = "the window backend is not built yet";
    return nullptr;
}
}  // namespace platform
