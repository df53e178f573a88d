/*
 * Pairs a hash for lookup with a list ordered by age: each hash entry holds its place in the list
 * and the cost it was charged. Lookups move a key to the young end, and stores evict from the old
 * end, so the hash, the list and the byte total must change together.
 */
#include "panes/GridPictures.h"

namespace {

// What an entry costs besides its pixels: a failure costs this alone.
constexpr qint64 kEntryOverhead = 256;

} // namespace

GridPictures& GridPictures::shared()
{
    static GridPictures* pictures = new GridPictures;
    return *pictures;
}

QString GridPictures::keyFor(const QString& path, qint64 mtimeSeconds, int edge)
{
    return path + QLatin1Char('\n') + QString::number(mtimeSeconds) + QLatin1Char('\n') + QString::number(edge);
}

std::optional<QImage> GridPictures::find(const QString& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    // The picture just drawn is the last to go.
    order_.splice(order_.end(), order_, found->place);
    return found->picture;
}

void GridPictures::store(const QString& key, const QImage& picture)
{
    const qint64 cost = picture.sizeInBytes() + kEntryOverhead;
    // An old entry under the same key leaves first, so its cost is not counted twice and the list
    // never holds a key twice.
    if (const auto old = entries_.find(key); old != entries_.end()) {
        bytes_ -= old->bytes;
        order_.erase(old->place);
        entries_.erase(old);
    }
    // Without this test an oversized picture would empty the whole cache and still not fit.
    if (cost > kBudgetBytes)
        return;
    while (!order_.empty() && bytes_ + cost > kBudgetBytes) {
        const auto oldest = entries_.find(order_.front());
        if (oldest != entries_.end()) {
            bytes_ -= oldest->bytes;
            entries_.erase(oldest);
        }
        order_.pop_front();
    }
    order_.push_back(key);
    entries_.insert(key, Entry{picture, std::prev(order_.end()), cost});
    bytes_ += cost;
}

void GridPictures::clear()
{
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}
