#pragma once
// The CPU priority of background threads: on Linux each thread has a nice
// value of its own, so the threads that make pictures can yield to the one
// that draws the window.
namespace platform {

// Makes the calling thread nicer by that much (within the system's bounds);
// nothing happens where the system refuses.
void lowerCurrentThreadPriority(int niceIncrement);

// The calling thread's nice value.
int currentThreadNiceValue();

} // namespace platform
