#pragma once
// The desktop's colour-scheme preference, read from the settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance"
// "color-scheme": 0 no preference, 1 dark, 2 light).
#include <QString>
#include <optional>

namespace platform {

// The portal's answer, or nothing when no portal answers within 200 ms or it
// lacks the key. Answers are cached for two seconds; a portal that timed out
// is not asked again for a minute, so callers never stall repeatedly. Safe
// from any thread.
std::optional<int> portalColorScheme();

// Test seams: the bus name asked in place of org.freedesktop.portal.Desktop
// ("" restores it), and forgetting the cached answer.
void setAppearancePortalServiceForTesting(const QString& service);
void resetAppearanceCacheForTesting();

} // namespace platform
