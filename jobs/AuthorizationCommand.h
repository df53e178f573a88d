#pragma once
// Single file commands run with administrator rights, for the places where
// the user lacks write access (copy, move and delete jobs, rename, new
// folder, and the date, owner and permission commands).
//
// Each operation runs one tool through the privileged runner, waits for it
// and answers YES only when it ended with exit status 0: a tool that was
// started but failed is a failure, so a caller never deletes a source whose
// privileged copy failed. In the sandboxed edition every operation answers
// NO at once and runs nothing.
//
// One object serves one thread at a time; the engines keep one per job.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

class AuthorizationCommand {
public:
    AuthorizationCommand();
    AuthorizationCommand(const AuthorizationCommand&) = delete;
    AuthorizationCommand& operator=(const AuthorizationCommand&) = delete;

    // The status of setting up; 0 is success. Nothing needs setting up on
    // this platform: polkit asks when a command runs.
    qint32 err() const { return err_; }

    bool copyFile(const QString& source, const QString& target);
    bool moveFile(const QString& source, const QString& target);
    // The same, but an item already at the target stays: "mv -n" skips it
    // and still ends with status 0, so callers check the target themselves.
    bool moveFileNoReplace(const QString& source, const QString& target);
    bool deleteFile(const QString& path);
    // Never acts on a symbolic link: chmod would change the link's target.
    bool changeMode(const QString& path, quint32 mode);
    bool makeDir(const QString& path);
    // The date goes to the tool in local time, "yyyy-MM-dd,HH:mm:ss".
    bool changeDate(const QString& path, const QDateTime& date);
    bool changeOwnership(const QString& path, const QString& user, const QString& group);

    // The texts handed to the tools, for the tests of the argument rules.
    static QString modeArgument(quint32 mode);
    static QString dateArgument(const QDateTime& date);

private:
    bool run(const QString& program, const QStringList& arguments);

    qint32 err_ = 0;
};
