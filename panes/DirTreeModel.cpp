/*
 * Presents DirData nodes as rows for a Qt view. Each index carries its node's pointer, so an index
 * and its node convert into each other without a lookup table. An unread node counts as having no
 * rows; fetchMore and refreshNode both lead to insertChildren, which reads the names first and
 * then adopts them between the begin and end calls, so views are told of the new rows. A refresh
 * destroys the old child nodes, so plain pointers to them must not be kept across it.
 */
#include "panes/DirTreeModel.h"

#include "model/Settings.h"
#include "panes/DirData.h"
#include "platform/NativeName.h"
#include "util/FileIcons.h"

#include <QImage>

namespace {

constexpr int kIconSide = 22;

} // namespace

DirTreeModel::DirTreeModel(DirData* root, QObject* parent)
    : QAbstractItemModel(parent)
    , root_(root ? root : DirData::rootItem())
{
}

DirData* DirTreeModel::nodeForIndex(const QModelIndex& index) const
{
    // An index from another model, such as a proxy, may hold a pointer that is no DirData, so it
    // gives null instead of being cast.
    return index.isValid() && index.model() == this ? static_cast<DirData*>(index.internalPointer()) : nullptr;
}

QModelIndex DirTreeModel::indexForNode(const DirData* node) const
{
    if (!node)
        return QModelIndex();
    return createIndex(node == root_ ? 0 : int(node->indexInParent()), 0, const_cast<DirData*>(node));
}

QModelIndex DirTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, root_) : QModelIndex();
    DirData* node = nodeForIndex(parent);
    // isRead is asked first because children() would read an unread folder on the spot, adding
    // rows without beginInsertRows.
    if (!node || !node->isRead() || row >= int(node->children().size()))
        return QModelIndex();
    return createIndex(row, 0, node->children()[std::size_t(row)].get());
}

QModelIndex DirTreeModel::parent(const QModelIndex& child) const
{
    DirData* node = nodeForIndex(child);
    // The root ends the climb even when the node given as root has a parent of its own.
    if (!node || node == root_)
        return QModelIndex();
    return indexForNode(node->parent());
}

int DirTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    DirData* node = nodeForIndex(parent);
    // Unread nodes have no rows yet; fetchMore gives them theirs.
    return node && node->isRead() ? int(node->children().size()) : 0;
}

int DirTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool DirTreeModel::hasChildren(const QModelIndex& parent) const
{
    // Every folder shows its triangle before it is read, and keeps it when
    // it turns out to be empty or unreadable.
    return !parent.isValid() || parent.column() == 0;
}

bool DirTreeModel::canFetchMore(const QModelIndex& parent) const
{
    DirData* node = nodeForIndex(parent);
    return node && !node->isRead();
}

void DirTreeModel::fetchMore(const QModelIndex& parent)
{
    readNode(nodeForIndex(parent));
}

void DirTreeModel::readNode(DirData* node)
{
    if (!node || node->isRead())
        return;
    insertChildren(node);
}

void DirTreeModel::refreshNode(DirData* node)
{
    if (!node)
        return;
    const QModelIndex index = indexForNode(node);
    if (node->isRead() && !node->children().empty()) {
        beginRemoveRows(index, 0, int(node->children().size()) - 1);
        node->forgetChildren();
        endRemoveRows();
    }
    node->forgetChildren();
    insertChildren(node);
}

void DirTreeModel::insertChildren(DirData* node)
{
    const std::vector<QString> names =
        DirData::readChildNames(platform::toNative(node->fullPath()), appSettings->isShowingHiddenItems());
    // Without names there are no rows to announce, as the range would run from 0 to -1. Adopting
    // the empty list still marks the node read, so canFetchMore turns false and a folder that
    // cannot be opened is not tried again until a refresh.
    if (names.empty()) {
        node->adoptChildren(names);
        return;
    }
    beginInsertRows(indexForNode(node), 0, int(names.size()) - 1);
    node->adoptChildren(names);
    endInsertRows();
}

QVariant DirTreeModel::data(const QModelIndex& index, int role) const
{
    DirData* node = nodeForIndex(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return platform::displayName(node->relativePath());
    case Qt::ToolTipRole:
        return platform::escapedName(node->fullPath());
    case Qt::DecorationRole:
        // Made once and kept on the node; a refresh puts new nodes below, whose icons start out
        // null again.
        if (node->icon().isNull()) {
            const QSize size(kIconSide, kIconSide);
            node->setIcon(fileicons::image(
                fileicons::isPackageName(node->relativePath()) ? fileicons::package() : fileicons::folder(), size));
        }
        return node->icon();
    default:
        return QVariant();
    }
}

Qt::ItemFlags DirTreeModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the invisible top, so a drop outside the rows is accepted too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QVariant DirTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("TreeItem");
    return QVariant();
}
