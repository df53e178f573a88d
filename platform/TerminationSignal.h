#pragma once
// A termination request from outside (SIGTERM from the session or a service
// manager, SIGINT from the terminal the program was started in, SIGHUP when
// that terminal or the session goes away) delivered as an ordinary call on
// the main thread, so the program quits through its normal path and keeps
// its settings.
#include <functional>

namespace platform {

// From now on SIGTERM, SIGINT and SIGHUP call handler on the main thread's
// event loop instead of ending the process. Call once, after the application
// object exists. NO when the signal pipe could not be set up; the signals
// then keep their default effect.
bool watchTerminationSignals(std::function<void()> handler);

} // namespace platform
