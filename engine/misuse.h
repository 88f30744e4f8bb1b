// The engine's answer to a call that breaks its rules (a polygon without area, a body removed
// inside the physics step, ...): one line on standard error, "tiltorbit: MESSAGE", then abort.
// Nothing can go on sensibly after such a call, so it is never a return value. The message
// names the call and says what to do instead ("PhysicsBody::setMass: the mass must be positive
// and finite").
#pragma once

namespace engine {

// Writes "tiltorbit: `message`" and a line break to standard error, then aborts.
[[noreturn]] void misuse(const char* message);

}  // namespace engine
