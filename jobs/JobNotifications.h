#pragma once
// The desktop notification a copy/move or delete job posts when it has run
// to its end.
#include <QString>
#include <QtGlobal>
#include <functional>

class QObject;

// The titles of the two kinds of job.
QString copyJobsCompletedTitle();   // "Copying/Moving Jobs Completed !!"
QString deleteJobsCompletedTitle(); // "Deleting Jobs Completed !!"

// "%lu items, %@, Failed: %lu": the items, the bytes as a size text and the
// number of failed paths.
QString jobCompletedText(quint64 items, quint64 bytes, quint64 failed);

struct JobNotification {
    QString title;
    QString subtitle;
    QString text;
};

// Posts the notification (no image); delegate is the main window.
void postJobCompletedNotification(QObject* delegate, const JobNotification& notification);

// Test seam: every posted notification goes to sink instead of the desktop.
// An empty function restores the desktop.
void setJobNotificationSinkForTesting(std::function<void(const JobNotification&)> sink);
