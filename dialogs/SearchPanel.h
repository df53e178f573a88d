#pragma once
// The find-files window: searches a folder tree on a worker thread by name
// masks, size, modification date and content, lists what it finds with full
// paths, and acts on the results (go there in the active pane, preview,
// reveal, copy or cut to the file pasteboard, drag out, move to the Trash).
//
// The shell makes it once and keeps it; each showing presets the location
// and the date range. The walk is the engine of SearchWalk.h; each search is
// a SearchWork that owns its criteria, pending results and totals, so posts
// of an older search are dropped. The main thread never waits for a worker
// that runs; at quit the workers are cancelled and joined, none of them
// waiting on the main thread any more.
//
// The class is split by concern: SearchPanel.cpp (the window and its
// controls), SearchPanelWork.cpp (starting, pausing, clearing and ending
// searches, and the posts of the worker), SearchPanelCommands.cpp (the
// result commands, sorting and validation).
#include "dialogs/SearchPanelHost.h"
#include "dialogs/SearchResultModel.h"
#include "dialogs/SearchWork.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;

class SearchPanel : public QDialog, private SearchWorkReceiver {
    Q_OBJECT
public:
    explicit SearchPanel(std::unique_ptr<SearchPanelHost> host, QWidget* mainWindow = nullptr);
    ~SearchPanel() override;

    // Shows the window and brings it to the front.
    void showWindow();

    // --- Actions -------------------------------------------------------------
    void cmdSearch();
    void cmdPause();
    void cmdClose();
    void cmdGoto();
    void cmdClear();
    void cmdBrowse();
    void cmdCheckBoxes(QCheckBox* sender);
    // Tags 1 to 4: the last 1, 7, 30 or 365 days; any other tag nothing.
    void cmdDateScope(int tag);
    void cmdEditFindItem();
    void cmdView();
    void cmdOpenInFinder();
    void cut();
    void copy();
    void cmdDelete();
    // Enables the window's own command item by the rules of the window.
    bool validateUserInterfaceItem(QAction* item);
    // The window's command items by action name ("copy:", "cmdGoto:").
    QAction* commandAction(const QString& action) const { return actions_.value(action); }

    // --- Internal steps, main thread -------------------------------------------
    void doWork();
    void updateControls();
    void validateRefreshItems();
    void windowWillClose();
    void controlTextDidChange(QObject* sender);
    void comboBoxSelectionDidChange(QComboBox* sender);
    void doubleClickInTable(const QModelIndex& index);
    void tableViewDidClickTableColumn(int column);
    void tableViewSelectionDidChange();
    // Removes the first item equal to the text ignoring case, puts the text
    // on top and keeps at most 10 items.
    static void addCombo(QComboBox* combo, const QString& item);

    // Whether a worker of this window is still running (any search).
    bool isWorking() const;
    // Cancels every worker and waits for each to end. At quit and on
    // destruction; no worker waits on the main thread, so this is short.
    void stopAllWorkers();

    // --- Fields -----------------------------------------------------------------
    QComboBox* cbFindItem = nullptr;
    QComboBox* cbLocation = nullptr;
    QCheckBox* chkSubDir = nullptr;
    QCheckBox* chkHidden = nullptr;
    QCheckBox* chkSkipDir = nullptr;
    QCheckBox* chkOnlyDir = nullptr;
    QCheckBox* chkText = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QCheckBox* chkCase = nullptr;
    QLineEdit* txtFindText = nullptr;
    QCheckBox* chkDate = nullptr;
    QDateTimeEdit* fromDate = nullptr;
    QDateTimeEdit* toDate = nullptr;
    QComboBox* dateScope = nullptr;
    QCheckBox* chkSize = nullptr;
    QComboBox* comboSize = nullptr;
    QLineEdit* txtSize = nullptr;
    QComboBox* comboUnit = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* gotoButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* closeButton = nullptr;
    QProgressBar* progStatus = nullptr;
    QPointer<QThread> threadWork;
    bool pause = false;
    quint64 totalCount = 0;
    quint64 totalSize = 0;
    QLabel* txtResult = nullptr;
    QLabel* txtSearching = nullptr;
    SearchResultTable* resultView = nullptr;
    SearchResultModel* results = nullptr;
    const SearchResultModel::Rows& listItems() const { return results->rows(); }

    // The criteria (sizeLimit, compareOption, dateFrom, dateTo, filters,
    // findText) of the last search, set by doWork from the controls; each
    // search takes its own copy.
    SearchCriteria criteria;

    // Which button answers Return: searchButton or gotoButton.
    QPushButton* returnButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildWindow();
    void buildActions();
    void awakeFromNib();
    QWidget* buildCriteria();
    void connectControls();
    // The folder options as the controls show them, for the walk.
    void publishFolderOptions();
    void setReturnButton(QPushButton* button);
    void showTotals();
    // Moves a hand-over of the current search into the table.
    void takeResults(const std::shared_ptr<SearchWork>& work);
    bool isCurrent(const std::shared_ptr<SearchWork>& work) const { return work && work == current_; }
    // Back to idle once the search was dropped by Clear, whose own end is
    // never shown.
    void showIdle();
    QStringList selectedPaths() const;
    void validateActions();

    // SearchWorkReceiver.
    void prepareWork(const std::shared_ptr<SearchWork>& work) override;
    void itemSearching(const std::shared_ptr<SearchWork>& work, const QString& folder) override;
    void itemAdded(const std::shared_ptr<SearchWork>& work) override;
    void doneWork(const std::shared_ptr<SearchWork>& work) override;

    std::unique_ptr<SearchPanelHost> host_;
    QPointer<QWidget> mainWindow_;
    std::shared_ptr<FolderOptionsBox> folderOptions_ = std::make_shared<FolderOptionsBox>();
    std::shared_ptr<std::mutex> walkLock_ = std::make_shared<std::mutex>();
    std::shared_ptr<SearchWork> current_;
    // Every worker not yet ended: the current one and those still ending.
    struct Worker {
        QPointer<QThread> thread;
        std::shared_ptr<SearchWork> work;
    };
    std::vector<Worker> workers_;
    QHash<QString, QAction*> actions_;
};
