#pragma once
// Single file commands run with administrator rights, for the places where
// the user lacks write access (copy, move and delete jobs, rename, new
// folder, and the date, owner and permission commands).
//
// All commands of one object go to one helper of ours, started with
// administrator rights at the first command (the user is asked for the
// password then, once) and ended with the object; the engines keep one
// object per job. The helper resolves each path itself without following
// links, so a folder swapped for a link while the password was asked cannot
// redirect a command. Each operation answers YES only when the command was
// carried out: a tool that was started but failed is a failure, so a caller
// never deletes a source whose privileged copy failed. In the sandboxed
// edition every operation answers NO at once and runs nothing.
//
// One object serves one thread at a time.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace platform {
class PrivilegedSession;
}

class AuthorizationCommand {
public:
    AuthorizationCommand();
    ~AuthorizationCommand();
    AuthorizationCommand(const AuthorizationCommand&) = delete;
    AuthorizationCommand& operator=(const AuthorizationCommand&) = delete;

    // The status of setting up; 0 is success. Nothing needs setting up
    // before the first command, which starts the helper.
    qint32 err() const { return err_; }

    // As "cp -af SOURCE TARGET": an existing folder TARGET receives SOURCE.
    bool copyFile(const QString& source, const QString& target);
    // As "mv -f SOURCE TARGET".
    bool moveFile(const QString& source, const QString& target);
    // To exactly TARGET (never into a folder there), and never replacing
    // what is there: an item already at the target makes it fail, with
    // EEXIST as lastStatus (the Trash, a rename).
    bool moveFileNoReplace(const QString& source, const QString& target);
    // The item and everything below it, on its own file system.
    bool deleteFile(const QString& path);
    // Never acts on a symbolic link: chmod would change the link's target.
    bool changeMode(const QString& path, quint32 mode);
    bool makeDir(const QString& path);
    // The date goes to the tool in local time, "yyyy-MM-dd,HH:mm:ss".
    bool changeDate(const QString& path, const QDateTime& date);
    bool changeOwnership(const QString& path, const QString& user, const QString& group);

    // The answer to the last command: 0 done, else the errno value of its
    // failure or the exit status of the tool; -1 when it was not run.
    int lastStatus() const { return lastStatus_; }

    // The texts handed to the tools, for the tests of the argument rules.
    static QString modeArgument(quint32 mode);
    static QString dateArgument(const QDateTime& date);

private:
    bool run(const QList<QByteArray>& fields);

    qint32 err_ = 0;
    int lastStatus_ = -1;
    bool started_ = false;
    std::unique_ptr<platform::PrivilegedSession> session_;
};
