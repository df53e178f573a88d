#pragma once
// Desktop notifications through org.freedesktop.Notifications on the session
// bus. Nothing waits for the server: the capability query and the
// notification are asynchronous calls, and a desktop without a server simply
// shows nothing.
#include <QImage>
#include <QString>

namespace platform {

// Shows a notification with no actions. The body is escaped when the server
// reads markup, so outside text (file names) shows as written. image may be
// null. Main thread.
void postNotification(const QString& application, const QString& summary, const QString& body,
                      const QImage& image = QImage());

// Test seam: the bus name asked in place of org.freedesktop.Notifications
// ("" restores it).
void setNotificationServiceForTesting(const QString& service);

} // namespace platform
