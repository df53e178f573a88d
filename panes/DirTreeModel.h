#pragma once
// The folder tree's data source: an invisible top holding one row, the root
// node, and below every node its child folders (DirData). Every node shows a
// disclosure triangle; expanding one reads its folder (fetchMore) on the main
// thread. Icons are made when a row is first drawn.
//
// Main thread only.
#include <QAbstractItemModel>

class DirData;

class DirTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The tree under root (the process's root node unless a test gives its
    // own); the model does not own it.
    explicit DirTreeModel(DirData* root = nullptr, QObject* parent = nullptr);

    DirData* root() const { return root_; }
    DirData* nodeForIndex(const QModelIndex& index) const;
    QModelIndex indexForNode(const DirData* node) const;

    // Reads the node's children when they have not been read yet, inserting
    // their rows.
    void readNode(DirData* node);
    // The node's children are read again: the old rows go, the new ones come
    // (the row is reloaded with its children).
    void refreshNode(DirData* node);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void insertChildren(DirData* node);

    DirData* root_;
};
