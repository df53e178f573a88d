#pragma once
// Applications of a test's own for GIO. XDG_DATA_DIRS is pointed at one
// folder of the test (with the system's MIME database linked in), so the
// only applications the desktop knows are the entries the test writes;
// XDG_CONFIG_HOME's mimeapps.list names the defaults and recommendations.
//
// GLib reads its folders once, at its first look-up: make this before the
// test process first asks GIO anything (a global test environment), and
// write every entry before the first query.
#include <QByteArray>
#include <QString>
#include <QStringList>

class DesktopEntries {
public:
    // The data folder under $HOME, XDG_DATA_DIRS set to it.
    DesktopEntries();

    QString dataFolder() const { return data_; }
    QString applicationsFolder() const { return data_ + QStringLiteral("/applications"); }

    // Writes applications/<id>: an application of that name running exec
    // (a desktop entry command line) for the MIME types. Returns its path.
    QString addEntry(const QString& id, const QString& name, const QString& exec, const QStringList& mimeTypes,
                     const QString& icon = QString());
    // A script that writes each of its arguments, then a line break, to the
    // file (atomically, when it is done); its path.
    QString addRecorder(const QString& scriptName, const QString& argumentsFile);
    // Lines of $XDG_CONFIG_HOME/mimeapps.list ("[Default Applications]", ...).
    void setMimeApps(const QByteArray& text);
    // update-desktop-database on the applications folder (GIO finds
    // applications for a type through its cache). NO when it failed.
    bool updateDatabase();

private:
    QString data_;
};
