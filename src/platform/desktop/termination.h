// Logging off or shutting down sends SIGTERM, SIGHUP or SIGINT; these run the
// given close path on the main thread instead of ending the program.
#pragma once

#include <functional>

void OnTerminationSignal(std::function<void()> handler);

// Runs once at exit() when the program ends without a normal close (a broken
// X connection makes Qt call exit()). Disarm after a normal close.
void ArmExitHook(std::function<void()> hook);
void DisarmExitHook();
