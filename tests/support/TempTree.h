#pragma once
// A temporary folder that tests fill with files of given contents, modes and
// times, and compare with an expected tree afterwards.
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class TempTree {
public:
    TempTree();
    // Removes the tree by its bytes, so names that are not UTF-8 go too.
    ~TempTree();

    // The folder's absolute path, and a path below it.
    QString path() const { return dir_.path(); }
    QString path(const QString& relative) const;

    // Makes a file (and its parent folders) with the given bytes; mode -1
    // keeps the default. Returns the absolute path.
    QString file(const QString& relative, const QByteArray& contents = {}, int mode = -1);
    QString folder(const QString& relative, int mode = -1);
    QString symlink(const QString& relative, const QString& target);
    // A file whose name is given as bytes (they need not be UTF-8), in an
    // existing folder below the tree; its path as the program reads it
    // (platform::fromNative).
    QString nativeFile(const QByteArray& relative, const QByteArray& contents = {});
    // Sets the modification (and access) time of an existing item.
    static bool setTime(const QString& absolute, const QDateTime& when);

    // The tree below a folder as relative path -> description: "dir", "link:<target>",
    // or the file's contents. Compares whole trees byte for byte in one assert.
    static QMap<QString, QByteArray> snapshot(const QString& root);

private:
    QTemporaryDir dir_;
};

// Processes events until the condition holds or the time-out passes; never a
// fixed sleep. Returns the condition's last value.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
