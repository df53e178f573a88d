/*
 * Shows a window of app tiles that open web pages, and decides whether it is due. The automatic
 * path first consults the stored settings: a ticked opt-out or a showing already recorded for the
 * local day ends it, otherwise the day is recorded and the single shared panel is built or brought
 * forward. The constructor builds the widgets and then fills them from a tile table, which the
 * panel keeps so that a click looks up the same entries that were drawn. Clock and table can both
 * be replaced through function slots, which must be set before the step that reads them.
 */
#include "dialogs/AdPanel.h"

#include "dialogs/MyButton.h"
#include "dialogs/MyTextCell.h"
#include "dialogs/MyView.h"
#include "model/GlobalSettings.h"
#include "util/SvgImage.h"
#include "util/WindowExtensions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString skipKey = QStringLiteral("_skipCheckAndShowAdPanel");
const QString lastTimeKey = QStringLiteral("_lastTimeShowAdPanel");
constexpr int pictureSide = 128;
constexpr int iconSide = 64;

// An empty function here means the system clock. Being a static inside the function, it is built
// on first use, so callers do not depend on the start-up order of globals.
std::function<QDateTime()>& clockSeam()
{
    static std::function<QDateTime()> now;
    return now;
}

std::function<QList<AdTile>()>& tileSource()
{
    static std::function<QList<AdTile>()> source;
    return source;
}

// The QPointer turns null by itself once the panel is destroyed, so the next showing builds a new
// panel instead of using a dangling pointer.
QPointer<AdPanel>& shared()
{
    static QPointer<AdPanel> panel;
    return panel;
}

QDateTime now() { return clockSeam() ? clockSeam()() : QDateTime::currentDateTime(); }

// The subtitles of the table, for the string table; the table holds them in
// English.
[[maybe_unused]] const char* const subtitleTexts[] = {
    QT_TRANSLATE_NOOP("AdPanel", "Disk space at a glance"),
    QT_TRANSLATE_NOOP("AdPanel", "Clipboard history and snippets"),
    QT_TRANSLATE_NOOP("AdPanel", "A dual-pane file manager"),
    QT_TRANSLATE_NOOP("AdPanel", "Gentle light for late hours"),
    QT_TRANSLATE_NOOP("AdPanel", "A calm focus timer"),
    QT_TRANSLATE_NOOP("AdPanel", "Plain notes, kept tidy"),
};

// A picture of the images by name, drawn at a fixed size; null when missing.
QImage picture(const QString& name, int side)
{
    return name.isEmpty() ? QImage() : renderSvgImage(QStringLiteral(":/images/%1.svg").arg(name), side);
}

QList<AdTile> readTileTable()
{
    QFile file(QStringLiteral(":/adpanel/tiles.json"));
    QList<AdTile> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Malformed JSON, or a top level that is not an array, gives an empty array here and so no
    // tiles. An entry without a number as its tag gets 0, which matches no button, since those run
    // from 1 to 6.
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject entry = value.toObject();
        // The values are matched to AdTile by position, so their order must follow its fields.
        out.append({entry.value(QLatin1String("tag")).toInteger(), entry.value(QLatin1String("title")).toString(),
                    entry.value(QLatin1String("subtitle")).toString(),
                    entry.value(QLatin1String("picture")).toString(), entry.value(QLatin1String("link")).toString()});
    }
    return out;
}

} // namespace

QList<AdTile> AdPanel::tiles() { return tileSource() ? tileSource()() : readTileTable(); }

void AdPanel::setClockForTesting(std::function<QDateTime()> clockFunction) { clockSeam() = std::move(clockFunction); }

void AdPanel::setTilesForTesting(std::function<QList<AdTile>()> tilesFunction)
{
    tileSource() = std::move(tilesFunction);
}

AdPanel* AdPanel::sharedPanel() { return shared(); }

void AdPanel::checkAndShowAdPanel(QWidget* window)
{
    if (checkToShowAdPanel())
        showAdPanel(window);
}

// A true answer has a side effect: it uses up the day, so a second call on the same day answers
// false whether or not a panel was shown. With the opt-out set, the stored date is left untouched.
bool AdPanel::checkToShowAdPanel()
{
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    if (store->boolForKey(skipKey).value_or(false))
        return false;
    const QDateTime current = now();
    const std::optional<QDateTime> last = store->dateForKey(lastTimeKey);
    // Calendar days are compared, not a span of 24 hours: after a showing at 23:50 the panel is
    // due again at 00:10, while one at 00:10 blocks the rest of that day. Both sides are converted
    // to local time first, so that a date stored in another time zone still compares correctly.
    if (last && last->toLocalTime().date() == current.toLocalTime().date())
        return false;
    store->setDate(current, lastTimeKey);
    store->synchronize();
    return true;
}

void AdPanel::showAdPanel(QWidget* window)
{
    // The window becomes the parent only when the panel is created. A later call with another
    // window reuses the panel and merely centres it there.
    if (!shared())
        shared() = new AdPanel(window);
    AdPanel* panel = shared();
    panel->show();
    panel->raise();
    panel->activateWindow();
    centerIn(panel, window);
}

AdPanel::AdPanel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AdPanel"));
    setWindowTitle(QStringLiteral("Fernhollow"));
    // A panel beside the main window, not a modal box.
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 8);
    header->setSpacing(16);
    imageView = new QLabel(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setFixedSize(iconSide, iconSide);
    header->addWidget(imageView, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    titleCell = new MyTextCell(this);
    titleCell->setObjectName(QStringLiteral("titleCell"));
    QFont titleFont = titleCell->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(22);
    titleCell->setFont(titleFont);
    titleCell->setMinimumHeight(30);
    subTitleCell = new MyTextCell(this);
    subTitleCell->setObjectName(QStringLiteral("subTitleCell"));
    subTitleCell->setMinimumHeight(40);
    texts->addWidget(titleCell);
    texts->addWidget(subTitleCell);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 8, 20, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < 6; ++i) {
        auto* tile = new MyButton(this);
        tile->setObjectName(QStringLiteral("buttonCell%1").arg(i + 1));
        tile->setTag(i + 1);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { cmdAdButton(tile->tag()); });
        // Two columns, filled row by row: i = 3 gives tag 4 in row 1, column 1.
        grid->addWidget(tile, i / 2, i % 2);
        buttonCells.append(tile);
    }
    layout->addLayout(grid, 1);

    footerView = new MyView(this);
    footerView->setObjectName(QStringLiteral("footerView"));
    auto* footer = new QHBoxLayout(footerView);
    footer->setContentsMargins(20, 10, 20, 10);
    chkNotShowAgain = new QCheckBox(footerView);
    chkNotShowAgain->setObjectName(QStringLiteral("chkNotShowAgain"));
    // Any change by the user: a click, a key or an accessibility client.
    connect(chkNotShowAgain, &QCheckBox::toggled, this, [this] { cmdNotShowAgain(); });
    closeButton = new QPushButton(footerView);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, [this] { cmdCloseAdWindow(); });
    footer->addWidget(chkNotShowAgain);
    footer->addStretch(1);
    footer->addWidget(closeButton);
    layout->addWidget(footerView);

    awakeFromNib();
    // Must follow awakeFromNib, because the size hint depends on the texts set there. The width is
    // at least 620 and the height is the hint's own: a hint of 580 x 500 becomes 620 x 500.
    setFixedSize(sizeHint().expandedTo(QSize(620, 0)));
}

void AdPanel::awakeFromNib()
{
    QIcon icon = QApplication::windowIcon();
    imageView->setPixmap(icon.isNull() ? QPixmap::fromImage(picture(QStringLiteral("ad-fernhollow"), iconSide))
                                       : icon.pixmap(iconSide, iconSide));
    titleCell->setText(QStringLiteral("Fernhollow"));
    titleCell->setTextColor(QColor::fromRgbF(0.0f, 0.49f, 0.98f, 1.0f));
    subTitleCell->setText(tr("Thank you for downloading !!\nHere are some other apps you may like :"));

    chkNotShowAgain->setText(tr("Do not show this window again"));
    QPalette white = chkNotShowAgain->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    white.setColor(QPalette::ButtonText, Qt::white);
    chkNotShowAgain->setPalette(white);
    closeButton->setText(tr("Close"));

    tiles_ = tiles();
    for (MyButton* tile : buttonCells) {
        // The first entry with the button's tag wins, as it does in cmdAdButton, so with duplicate
        // tags the tile drawn is also the one opened. A button without an entry is left unfilled
        // and its click finds nothing to open.
        const auto found = std::find_if(tiles_.begin(), tiles_.end(),
                                        [tile](const AdTile& entry) { return entry.tag == tile->tag(); });
        if (found == tiles_.end())
            continue;
        // The context must be the "AdPanel" under which subtitleTexts registers the strings. A
        // subtitle with no translation appears as the table has it.
        tile->setTile(found->title, QCoreApplication::translate("AdPanel", found->subtitle.toUtf8().constData()),
                      picture(found->picture, pictureSide));
    }
    const std::optional<bool> skip = GlobalSettings::standardUserDefaults()->boolForKey(skipKey);
    // The toggled signal is already connected, so without the blocker restoring a stored tick
    // would run cmdNotShowAgain and write the setting straight back.
    const QSignalBlocker quiet(chkNotShowAgain);
    chkNotShowAgain->setChecked(skip.value_or(false));
}

void AdPanel::cmdAdButton(qint64 tag)
{
    if (tag < 1 || tag > 6)
        return;
    for (const AdTile& tile : tiles_) {
        if (tile.tag != tag)
            continue;
        // A page that cannot be opened is ignored; an empty one is none.
        const QUrl page(tile.link, QUrl::StrictMode);
        // The scheme is tested separately because a relative address such as "shop/page" is a
        // valid QUrl, yet names no page to open.
        if (!tile.link.isEmpty() && page.isValid() && !page.scheme().isEmpty())
            QDesktopServices::openUrl(page);
        return;
    }
}

void AdPanel::cmdNotShowAgain()
{
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    // Unticking stores false, which lets the daily check pass again.
    store->setBool(chkNotShowAgain->isChecked(), skipKey);
    store->synchronize();
}

void AdPanel::cmdCloseAdWindow() { close(); }

void AdPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same route as the Close button, through close() and closeEvent, so
    // windowWillClose runs; QDialog's own handling would call reject() instead.
    if (event->key() == Qt::Key_Escape) {
        cmdCloseAdWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AdPanel::closeEvent(QCloseEvent* event)
{
    windowWillClose();
    event->accept();
}
