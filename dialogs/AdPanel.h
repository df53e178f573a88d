#pragma once
// The recommendation panel: a small window that thanks the user and shows
// six tiles of the maker's other applications. At launch it shows at most
// once per calendar day unless switched off; the More Apps command shows it
// any time. One panel is shared by both, made on first use.
//
// Everything it shows comes from the program's resources (the tile table
// ":/adpanel/tiles.json" and the pictures), so it looks the same offline;
// a tile opens its store page from the same table, and nothing when the
// page is empty. Main thread only.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QDialog>
#include <functional>

class MyButton;
class MyTextCell;
class MyView;
class QCheckBox;
class QLabel;
class QPushButton;

// One tile of the table.
struct AdTile {
    qint64 tag = 0;
    QString title;
    QString subtitle; // English; shown through the string table
    QString picture;  // the picture's name among the images
    QString link;     // the store page; empty opens nothing
};

class AdPanel : public QDialog {
    Q_OBJECT
public:
    // The tiles of the resource table, tags 1 to 6 in order.
    static QList<AdTile> tiles();

    // Shows the panel centred on the window when the daily rule allows it.
    static void checkAndShowAdPanel(QWidget* window);
    // YES when the panel is due today (not switched off, not yet shown on
    // this calendar day); records the showing and writes the store out.
    static bool checkToShowAdPanel();
    // Shows the shared panel in front, centred on the window.
    static void showAdPanel(QWidget* window);
    // The shared panel, or null before its first showing.
    static AdPanel* sharedPanel();

    // Test seams: the clock of the daily rule, and the tile table read in
    // place of the resource (empty functions restore both).
    static void setClockForTesting(std::function<QDateTime()> clock);
    static void setTilesForTesting(std::function<QList<AdTile>()> tiles);

    // The tiles' action: opens the store page of the sender's tag (1-6).
    void cmdAdButton(qint64 tag);
    void cmdNotShowAgain();
    void cmdCloseAdWindow();
    void windowWillClose() {}

    QLabel* imageView = nullptr;
    MyTextCell* titleCell = nullptr;
    MyTextCell* subTitleCell = nullptr;
    QList<MyButton*> buttonCells; // buttonCell1 ... buttonCell6
    MyView* footerView = nullptr;
    QCheckBox* chkNotShowAgain = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    explicit AdPanel(QWidget* parent = nullptr);
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void awakeFromNib();
    QList<AdTile> tiles_;
};
