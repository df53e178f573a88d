/*
 * Words the notification of a finished job and posts it, either to an installed sink or to the
 * desktop. Setter and poster reach the same static function object through notificationSink().
 */
#include "jobs/JobNotifications.h"

#include "util/SystemHelpers.h"
#include "util/TextHelpers.h"

#include <QCoreApplication>

namespace {

// Main thread only, like the notifications themselves.
std::function<void(const JobNotification&)>& notificationSink()
{
    static std::function<void(const JobNotification&)> sink;
    return sink;
}

} // namespace

QString copyJobsCompletedTitle()
{
    return QCoreApplication::translate("JobNotifications", "Copying/Moving Jobs Completed !!");
}

QString deleteJobsCompletedTitle()
{
    return QCoreApplication::translate("JobNotifications", "Deleting Jobs Completed !!");
}

QString jobCompletedText(quint64 items, quint64 bytes, quint64 failed)
{
    // All three values are filled in one pass. The byte count becomes a double, which is exact up
    // to 2^53.
    return QCoreApplication::translate("JobNotifications", "%1 items, %2, Failed: %3")
        .arg(QString::number(items), stringFromFileSize(static_cast<double>(bytes)), QString::number(failed));
}

void postJobCompletedNotification(QObject* delegate, const JobNotification& notification)
{
    if (const auto& sink = notificationSink()) {
        // A sink replaces the desktop completely, and the delegate is then unused.
        sink(notification);
        return;
    }
    postUserNotification(delegate, notification.title, notification.subtitle, notification.text);
}

void setJobNotificationSinkForTesting(std::function<void(const JobNotification&)> sink)
{
    notificationSink() = std::move(sink);
}
