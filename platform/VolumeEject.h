#pragma once
// Unmounting a volume and ejecting its medium, through GIO.
#include <QString>
#include <functional>

namespace platform {

// Unmounts the volume mounted exactly at mountPoint, ejecting its medium (or
// its drive) when the desktop can eject it. Blocks until the desktop has
// answered, so it is meant for a worker thread; GIO's request itself runs on
// the main thread's loop, which must not be blocked waiting for the caller.
// NO when nothing is mounted at that path (a folder inside a volume is not a
// volume), when it cannot be unmounted, when the desktop refuses (busy,
// denied), or when called on the main thread.
bool unmountAndEjectVolume(const QString& mountPoint);

// Test seam: replaces the desktop's answer; an empty function restores it.
void setVolumeEjectorForTesting(std::function<bool(const QString& mountPoint)> ejector);

} // namespace platform
