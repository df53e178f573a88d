// The file view's keys: the type-ahead search with its filter field and
// reset timer, then the fixed key commands of the list and the thumbnails.
//
// A key goes through two stages. Without Command, Option or Shift, a key
// with characters reaches the type-ahead: letters and digits extend the
// typed text and move the cursor to the first matching row; while a
// type-ahead runs, the arrows walk the matches, Space marks and Backspace
// takes the last letter back. Everything else goes on to the command table.
// The keys are fixed: none goes through the rebindable hotkeys.
#include "panes/FileViewController.h"

#include "model/Volumes.h"
#include "panes/FileViewHost.h"
#include "panes/HangulJamo.h"
#include "panes/TypeAhead.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int kFilterResetMs = 5000;
constexpr int kFilterWidth = 180;
constexpr int kFilterMargin = 4;

// Keeps the filter field in the list's bottom-right corner as the list is
// resized.
class FilterPlacer : public QObject {
public:
    FilterPlacer(QLineEdit* field, QWidget* list) : QObject(field), field_(field), list_(list)
    {
        list->installEventFilter(this);
        place();
    }

    void place()
    {
        const QSize size(std::min(kFilterWidth, std::max(list_->width() - 2 * kFilterMargin, 0)),
                         field_->sizeHint().height());
        field_->setGeometry(list_->width() - size.width() - kFilterMargin,
                            list_->height() - size.height() - kFilterMargin, size.width(), size.height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == list_ && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    QLineEdit* field_;
    QWidget* list_;
};

} // namespace

// --- Entry points --------------------------------------------------------------------

bool FileViewController::keyDownHandler(QKeyEvent* event)
{
    return keyDown(KeyPress::fromEvent(*event));
}

bool FileViewController::keyUpHandler(QKeyEvent* event)
{
    return keyUp(KeyPress::fromEvent(*event));
}

void FileViewController::textInputHandler(const QString& text)
{
    keyDown(KeyPress::fromCommittedText(text));
}

bool FileViewController::keyDown(const KeyPress& key)
{
    const KeyModifiers& m = key.modifiers;
    // The cursor as the key found it: every rule below measures from here.
    const qint64 cursor = selectedIndex();
    if (!m.shift)
        _flagMovingMark = 0;
    if (!m.command && !m.option && !m.shift && !key.characters.isEmpty())
        if (typeAheadKeyDown(key, cursor))
            return false;
    return keyCommand(key, cursor);
}

bool FileViewController::keyUp(const KeyPress& key)
{
    if (key.key != VirtualKey::ForwardDelete)
        return true;
    // A held key repeats its releases too (X11 sends one per repeat); each
    // would ask again whether to delete.
    if (key.autoRepeat)
        return false;
    if (numberOfSelectedItems(nullptr) > 0) {
        if (key.modifiers.shift)
            fileViewHost()->doFileWork(2);
        else if (fileViewHost()->isCommandAvailable(QStringLiteral("cmdTrash:")))
            fileViewHost()->performCommand(QStringLiteral("cmdTrash:"), this);
    }
    return false;
}

// --- Type-ahead ------------------------------------------------------------------------

// YES when the key was used up here; NO sends it on to the command table.
bool FileViewController::typeAheadKeyDown(const KeyPress& key, qint64 cursor)
{
    if (!filterResetTimer_) {
        filterResetTimer_ = new QTimer(this);
        filterResetTimer_->setSingleShot(true);
        filterResetTimer_->setInterval(kFilterResetMs);
        connect(filterResetTimer_, &QTimer::timeout, this, &FileViewController::filterResetTimerProc);
    }
    filterResetTimer_->start();

    const QString typed = latinKeyForHangulJamo(key.characters);
    if (typeahead::isTypeAheadText(typed)) {
        setTypedString(typedString() + typed);
        showTypedString();
        quickSearchFile();
        return true;
    }
    const QString current = typedString();
    if (current.isEmpty()) {
        filterResetTimerProc();
        return false;
    }
    switch (key.key) {
    case VirtualKey::Right:
    case VirtualKey::Down:
        quickSearchNextFile(false);
        return true;
    case VirtualKey::Up:
    case VirtualKey::Left:
        quickSearchNextFile(true);
        return true;
    case VirtualKey::Space:
        // Marks without measuring the folder: the measuring is Space's
        // command, and the type-ahead keeps it for itself.
        setMarkToggleItems(cursor, cursor);
        return true;
    case VirtualKey::Delete: {
        QString shorter = current;
        shorter.chop(shorter.size() >= 2 && shorter.back().isLowSurrogate() ? 2 : 1);
        setTypedString(shorter);
        showTypedString();
        return true;
    }
    default:
        return false;
    }
}

bool FileViewController::quickSearchFile()
{
    const qint64 row = typeahead::firstMatchingRow(listFiles(), typedString());
    if (row < 0)
        return false;
    cursorTo(row);
    return true;
}

bool FileViewController::quickSearchNextFile(bool backward)
{
    const qint64 row = typeahead::nextMatchingRow(listFiles(), selectedIndex(), typedString(), backward);
    if (row < 0)
        return false;
    cursorTo(row);
    return true;
}

void FileViewController::filterResetTimerProc()
{
    setTypedString(QString());
    if (filterResetTimer_)
        filterResetTimer_->stop();
    showTypedString();
}

// The field follows the typed text: shown with it, hidden without it.
void FileViewController::showTypedString()
{
    const QString typed = typedString();
    filterShown_ = !typed.isEmpty();
    QLineEdit* field = txtFilter_;
    if (!field && filterShown_ && fileView_)
        field = txtFilter();
    if (!field)
        return;
    if (filterShown_) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, isDarkMode() ? Qt::white : Qt::black);
        field->setPalette(palette);
    }
    field->setText(typed);
    field->setVisible(filterShown_);
    if (filterShown_)
        field->raise();
}

QLineEdit* FileViewController::txtFilter()
{
    if (!txtFilter_) {
        FileListView* list = fileView();
        auto* field = new QLineEdit(list);
        field->setReadOnly(true);
        // The keys stay with the list; the field only shows what was typed.
        field->setFocusPolicy(Qt::NoFocus);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
        field->setAccessibleName(tr("Filter"));
        field->setText(typedString());
        field->setVisible(filterShown_);
        new FilterPlacer(field, list);
        txtFilter_ = field;
    }
    return txtFilter_;
}

// --- Commands ----------------------------------------------------------------------------

void FileViewController::cursorTo(qint64 row)
{
    const qint64 count = qint64(listFiles().size());
    if (count == 0)
        return;
    row = std::clamp<qint64>(row, 0, count - 1);
    selectIndexes(std::vector<qint64>{row}, false);
    scrollToVisible(row);
}

// The root of the volume that holds the folder: "/" for the system disk,
// the mount point for a disk under the volumes folder.
void FileViewController::goToVolumeRoot()
{
    QString root = volumePathsByTag().value(volumeTagForPath(currentPath()));
    if (root.isEmpty())
        root = QStringLiteral("/");
    chDir(root);
}

// YES when the key is not one of the table's.
bool FileViewController::keyCommand(const KeyPress& key, qint64 cursor)
{
    const KeyModifiers& m = key.modifiers;
    const qint64 count = qint64(listFiles().size());
    const qint64 last = count - 1;
    const qint64 page = numberOfShowItem();
    qint64 step = 1;
    if (isThumbnialView())
        if (const qint64 rows = numberOfThumbnailRows(); rows >= 1)
            step = (count + rows - 1) / rows;
    const auto toggleTo = [&](qint64 to) { setMarkToggleItems(cursor, to); };

    switch (key.key) {
    case VirtualKey::Return:
    case VirtualKey::KeypadEnter:
        if (m.command) {
            const std::shared_ptr<FileData> item = selectedItem();
            if (item && isFilePath(item->getFullPath())) {
                doubleClickAnimationEffect(cursor);
                workspaceOpenFile(item->getFullPath());
                closeQuickLook();
                return false;
            }
        }
        if (m.control || m.shift)
            return true;
        openCurrentFileOnlyOne();
        return false;
    case VirtualKey::Tab:
        if (m.option)
            cmdToggleImageViewMode();
        else
            fileViewHost()->focusAnotherPane(this);
        return false;
    case VirtualKey::Space:
        setMarkToggleItems(cursor, cursor);
        calcSizeOfDir(cursor);
        return false;
    case VirtualKey::Grave:
        // Only once the application's Home command exists; until then the
        // key is not taken.
        if (!fileViewHost()->isCommandAvailable(QStringLiteral("cmdHome:")))
            return true;
        fileViewHost()->performCommand(QStringLiteral("cmdHome:"), this);
        return false;
    case VirtualKey::Backslash:
        goToVolumeRoot();
        return false;
    case VirtualKey::Delete:
        if (m.option)
            goToVolumeRoot();
        else
            chDir(QStringLiteral(".."));
        return false;
    case VirtualKey::Escape:
        if (filterShown_) {
            filterResetTimerProc();
        } else {
            stopCalcSubDir();
            // Unmarks every row, then redraws and recounts the status line.
            selectItems(std::nullopt);
            fileViewHost()->closePreviewPanel();
            closeQuickLook();
        }
        return false;
    case VirtualKey::Home:
        if (m.shift)
            toggleTo(-1);
        else
            cursorTo(0);
        return false;
    case VirtualKey::PageUp:
        if (m.shift)
            toggleTo(cursor - page);
        else
            cursorTo(std::max<qint64>(cursor - page, 0));
        return false;
    case VirtualKey::ForwardDelete:
        // The release acts (keyUp), once, however long the key is held.
        return false;
    case VirtualKey::End:
        if (m.shift)
            toggleTo(count);
        else
            cursorTo(last);
        return false;
    case VirtualKey::PageDown:
        if (m.shift)
            toggleTo(cursor + page);
        else
            cursorTo(std::min(cursor + page, last));
        return false;
    case VirtualKey::Left:
    case VirtualKey::Right: {
        const bool left = key.key == VirtualKey::Left;
        if (isThumbnialView()) {
            if (m.shift)
                toggleTo(left ? cursor - 1 : cursor + 1);
            else if (m.option)
                fileViewHost()->selectNextTab(this, left);
            else
                return true;
        } else {
            if (m.option)
                fileViewHost()->selectNextTab(this, left);
            else if (m.shift)
                toggleTo(left ? -1 : count);
            else
                return true;
        }
        return false;
    }
    case VirtualKey::Down:
        if (m.shift && m.option)
            toggleTo(count);
        else if (m.shift)
            toggleTo(cursor + step);
        else if (m.option)
            cursorTo(last);
        else
            return true;
        return false;
    case VirtualKey::Up:
        if (m.shift && m.option)
            toggleTo(-1);
        else if (m.shift)
            toggleTo(cursor - step);
        else if (m.option)
            cursorTo(0);
        else
            return true;
        return false;
    case VirtualKey::None:
        break;
    }
    return true;
}
