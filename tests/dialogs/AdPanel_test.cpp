// The recommendation panel: its daily rule on a clock of the test's own, its
// resource table, its tiles and its switch.
#include "dialogs/AdPanel.h"

#include "dialogs/MyButton.h"
#include "dialogs/MyTextCell.h"
#include "model/GlobalSettings.h"
#include "support/UrlCatcher.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString skipKey = QStringLiteral("_skipCheckAndShowAdPanel");
const QString lastTimeKey = QStringLiteral("_lastTimeShowAdPanel");


class AdPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store()->setBool(false, skipKey);
        // Anything but a date reads as no showing yet.
        store()->setString(QString(), lastTimeKey);
        AdPanel::setClockForTesting([this] { return now; });
    }
    void TearDown() override
    {
        window.reset();
        AdPanel::setClockForTesting({});
        AdPanel::setTilesForTesting({});
    }
    static GlobalSettings* store() { return GlobalSettings::standardUserDefaults(); }
    // The store as its file holds it now.
    static GlobalSettings written()
    {
        return GlobalSettings(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"));
    }
    AdPanel* show()
    {
        AdPanel::showAdPanel(window.get());
        return AdPanel::sharedPanel();
    }

    QDateTime now{QDate(2026, 3, 14), QTime(10, 0)};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    UrlCatcher pages{QStringLiteral("https")};
};

TEST_F(AdPanelTest, AtMostOncePerCalendarDay)
{
    const struct {
        const char* name;
        QDateTime at;
        bool shows;
    } steps[] = {
        {"first launch ever", QDateTime(QDate(2026, 3, 14), QTime(10, 0)), true},
        {"later the same day", QDateTime(QDate(2026, 3, 14), QTime(23, 59)), false},
        {"the next day", QDateTime(QDate(2026, 3, 15), QTime(0, 0)), true},
        {"the same day of the next month", QDateTime(QDate(2026, 4, 15), QTime(9, 0)), true},
        {"the same day of the next year", QDateTime(QDate(2027, 4, 15), QTime(9, 0)), true},
        {"a clock set back to an earlier day", QDateTime(QDate(2027, 4, 14), QTime(9, 0)), true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        now = step.at;
        EXPECT_EQ(AdPanel::checkToShowAdPanel(), step.shows);
        // A showing is recorded at once, in the file too.
        const QDateTime expected = step.shows ? step.at : written().dateForKey(lastTimeKey).value_or(QDateTime());
        EXPECT_EQ(written().dateForKey(lastTimeKey), expected);
    }
}

TEST_F(AdPanelTest, SwitchedOffOnlyTheDailyShowingStops)
{
    AdPanel* panel = show();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->chkNotShowAgain->isChecked());

    // The box writes the store at once; the panel stays open.
    panel->chkNotShowAgain->click();
    EXPECT_EQ(written().boolForKey(skipKey), true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(AdPanel::checkToShowAdPanel());
    now = now.addDays(1);
    EXPECT_FALSE(AdPanel::checkToShowAdPanel());

    // The menu command still shows it, the same panel, with the box on.
    panel->closeButton->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(show(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->chkNotShowAgain->isChecked());

    // Unchecked again, the next launch on another day shows it.
    panel->chkNotShowAgain->click();
    EXPECT_EQ(written().boolForKey(skipKey), false);
    now = now.addDays(1);
    EXPECT_TRUE(AdPanel::checkToShowAdPanel());
}

TEST_F(AdPanelTest, EverythingFromTheResources)
{
    const QList<AdTile> tiles = AdPanel::tiles();
    ASSERT_EQ(tiles.size(), 6);
    const QStringList titles{"Mossgauge", "Pastelore", "Fernhollow", "Lumewick", "Quietleaf", "Slatebay"};
    const QStringList pictures{"ad-mossgauge", "ad-gleanbox", "ad-fernhollow", "ad-lumewick", "ad-quietleaf",
                               "ad-slatebay"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(tiles[i].tag, i + 1);
        EXPECT_EQ(tiles[i].title, titles[i]);
        EXPECT_EQ(tiles[i].picture, pictures[i]);
        EXPECT_FALSE(tiles[i].subtitle.isEmpty());
        // Our builds link to no store.
        EXPECT_TRUE(tiles[i].link.isEmpty());
    }

    AdPanel* panel = show();
    EXPECT_EQ(panel->objectName(), "AdPanel");
    EXPECT_EQ(panel->titleCell->text(), "Fernhollow");
    EXPECT_EQ(panel->titleCell->palette().color(QPalette::WindowText), QColor::fromRgbF(0.0f, 0.49f, 0.98f, 1.0f));
    EXPECT_EQ(panel->subTitleCell->text(), "Thank you for downloading !!\nHere are some other apps you may like :");
    EXPECT_EQ(panel->chkNotShowAgain->text(), "Do not show this window again");
    EXPECT_EQ(panel->chkNotShowAgain->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(panel->closeButton->text(), "Close");
    EXPECT_FALSE(panel->imageView->pixmap().isNull());
    ASSERT_EQ(panel->buttonCells.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const MyButtonCell& cell = panel->buttonCells[i]->cell();
        EXPECT_EQ(cell.tag, i + 1);
        EXPECT_EQ(cell.title, titles[i]);
        EXPECT_EQ(cell.alternateTitle, tiles[i].subtitle);
        EXPECT_FALSE(cell.image.isNull());
        EXPECT_EQ(panel->buttonCells[i]->cursor().shape(), Qt::PointingHandCursor);
    }
    // Every tile opens nothing.
    for (MyButton* tile : panel->buttonCells)
        tile->click();
    EXPECT_TRUE(pages.opened.isEmpty());
}

TEST_F(AdPanelTest, TilesOpenTheirPagesByTag)
{
    AdPanel::setTilesForTesting([] {
        QList<AdTile> tiles;
        for (int tag = 1; tag <= 6; ++tag)
            tiles.append({tag, QStringLiteral("App %1").arg(tag), QStringLiteral("One line"),
                          tag == 4 ? QStringLiteral("no-such-picture") : QStringLiteral("ad-slatebay"),
                          tag == 5 ? QString() : QStringLiteral("https://example.invalid/%1").arg(tag)});
        return tiles;
    });
    AdPanel* panel = show();
    for (qint64 tag = 0; tag <= 7; ++tag)
        panel->cmdAdButton(tag);
    // Tags 0 and 7 open nothing, nor does the tile without a page.
    EXPECT_EQ(pages.opened, (QList<QUrl>{QUrl("https://example.invalid/1"), QUrl("https://example.invalid/2"),
                                         QUrl("https://example.invalid/3"), QUrl("https://example.invalid/4"),
                                         QUrl("https://example.invalid/6")}));
    // Return on a focused tile opens it too.
    panel->buttonCells[1]->setFocus();
    QTest::keyClick(panel->buttonCells[1], Qt::Key_Return);
    EXPECT_EQ(pages.opened.size(), 6);

    // A missing picture leaves the tile without one.
    EXPECT_TRUE(panel->buttonCells[3]->cell().image.isNull());
    EXPECT_FALSE(panel->buttonCells[2]->cell().image.isNull());
}

TEST(MyButtonCell, PictureAndTextColumn)
{
    const QRectF frame(0, 0, 280, 64);
    MyButtonCell cell;
    // Without a picture the text starts at the left edge.
    EXPECT_TRUE(cell.pictureRect(frame).isNull());
    EXPECT_EQ(cell.textColumnX(frame), 12.0);

    // A square picture fits to 64 x 64, then moves to x 14, 10 down, and
    // shrinks by 20: the text starts 12 right of it.
    cell.image = QImage(128, 128, QImage::Format_ARGB32);
    EXPECT_EQ(cell.pictureRect(frame), QRectF(14, 10, 44, 44));
    EXPECT_EQ(cell.textColumnX(frame), 70.0);
}

TEST(MyTextCell, TextCentredVertically)
{
    MyTextCell label;
    label.setText(QStringLiteral("One line"));
    const QRectF bounds(0, 0, 200, 60);
    const qreal textHeight = QFontMetricsF(label.font()).height();
    const QRectF title = label.titleRectForBounds(bounds);
    EXPECT_NEAR(title.top(), (60 - textHeight) / 2 - 1, 0.01);
    EXPECT_NEAR(title.height(), 60 - title.top(), 0.01);
}

} // namespace
