#pragma once
// One folder of the folder tree: its name, its parent and its child folders,
// read on first use in the order the file system lists them.
//
// A child is a folder, or a symbolic link whose target is a folder (a
// relative link text counts from the link's own folder; the target itself is
// not followed further). Dot-names are skipped unless hidden items are
// shown. Names are the entries' bytes (NativeName.h), compared exactly.
//
// A node owns its children; refresh replaces them all by new nodes. Nodes
// live on the main thread only.
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class DirData {
public:
    // The node of the folder at path: its name is the path's last component
    // ("/" for "/"); the children are not read yet.
    DirData(const QString& path, DirData* parent);
    ~DirData();
    DirData(const DirData&) = delete;
    DirData& operator=(const DirData&) = delete;

    // The node of "/", made on first use and kept for the run.
    static DirData* rootItem();

    const QString& relativePath() const { return relativePath_; }
    DirData* parent() const { return parent_; }
    // The parent's full path joined with the name; "/" for the root.
    QString fullPath() const;

    // The child folders, read now when they have not been read yet. A folder
    // that cannot be opened has none until its next refresh.
    const std::vector<std::unique_ptr<DirData>>& children();
    bool isRead() const { return read_; }
    // Forgets the children and reads them again at once.
    void refresh();
    qsizetype numberOfChildren();
    DirData* childAtIndex(qsizetype index);
    // The child named exactly so; null when there is none (no read).
    DirData* childNamed(const QString& name) const;
    // This node's place among its parent's children (0 for the root).
    qsizetype indexInParent() const { return indexInParent_; }

    // A number no other node of the run has, for telling nodes apart after
    // others were replaced.
    quint64 serial() const { return serial_; }

    // The folder's icon; null until it is first shown.
    const QImage& icon() const { return icon_; }
    void setIcon(const QImage& icon) { icon_ = icon; }

    // Reads the child folders of the folder at the native path in listing
    // order; empty when the folder cannot be opened (and says so on standard
    // error). For the model, which inserts the rows around the adoption.
    static std::vector<QString> readChildNames(const QByteArray& nativePath, bool showHidden);
    // Replaces the children by nodes of these names; marks the node read.
    void adoptChildren(const std::vector<QString>& names);
    // Drops the children; the node counts as not read.
    void forgetChildren();

private:
    QString relativePath_;
    DirData* parent_ = nullptr;
    std::vector<std::unique_ptr<DirData>> children_;
    qsizetype indexInParent_ = 0;
    quint64 serial_ = 0;
    bool read_ = false;
    QImage icon_;
};
