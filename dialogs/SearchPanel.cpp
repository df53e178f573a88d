// The find window itself: its controls, their set-up and their interplay.
#include "dialogs/SearchPanel.h"

#include "model/RecentList.h"
#include "model/Settings.h"
#include "util/FolderChooser.h"
#include "util/WindowExtensions.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The count at which addCombo drops the last item, so 10 remain.
constexpr int kComboLimit = 11;
// The date presets in tag order; tag 0 is no preset.
const char* const kDateScopes[] = {"N/A", "within 1day", "within 7days (Week)", "within 30days (Month)",
                                   "within 365days (Year)"};
// Indexed by the same tag as kDateScopes, so both tables must change together. Tag 2 is 7 × 86400
// = 604800 seconds. Entry 0 only fills the place of "N/A"; cmdDateScope returns before reading it.
constexpr qint64 kDateScopeSeconds[] = {0, 86400, 604800, 2592000, 31536000};

// Returns the widget in its own type, so creation, naming and assignment to a typed field fit in
// one expression.
template <class Widget>
Widget* named(Widget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(QLatin1String(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

QCheckBox* checkBox(QWidget* parent, const char* objectName, const QString& title)
{
    return named(new QCheckBox(title, parent), objectName, title);
}

QPushButton* button(QWidget* parent, const char* objectName, const QString& title)
{
    auto* push = named(new QPushButton(title, parent), objectName, title);
    // Return goes to the one button that holds it, never to the focused one.
    push->setAutoDefault(false);
    return push;
}

} // namespace

// The order of the steps matters: connectControls needs the widgets, the model and the selection
// model that buildWindow creates, and awakeFromNib comes last so that the initial values it sets
// already pass through the connected signals.
SearchPanel::SearchPanel(std::unique_ptr<SearchPanelHost> host, QWidget* mainWindow)
    : QDialog(mainWindow)
    , host_(std::move(host))
    , mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("SearchPanel"));
    setWindowTitle(tr("Find Files"));
    setModal(false);
    buildWindow();
    buildActions();
    connectControls();
    awakeFromNib();
    // Workers never outlive the event loop.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SearchPanel::stopAllWorkers);
}

// The body runs before the members are destroyed, so the workers end while workers_ and host_
// still exist. After a normal quit this is a second call, following the one from aboutToQuit.
SearchPanel::~SearchPanel() { stopAllWorkers(); }

void SearchPanel::buildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->addWidget(buildCriteria());

    results = new SearchResultModel([this](const QString& path) { return host_->iconForFile(path); }, this);
    resultView = named(new SearchResultTable(this), "resultView", tr("Results"));
    // setModel also gives the view its selection model, which connectControls connects to. Setting
    // another model later would replace it and leave that connection behind.
    resultView->setModel(results);
    resultView->setMinimumHeight(200);
    root->addWidget(resultView, 1);

    auto* status = new QHBoxLayout;
    progStatus = named(new QProgressBar(this), "progStatus", tr("Searching"));
    // An empty range makes the bar a busy indicator without a percentage.
    progStatus->setRange(0, 0);
    progStatus->setTextVisible(false);
    progStatus->setFixedWidth(60);
    status->addWidget(progStatus);
    // The labels speak their own text to screen readers.
    txtSearching = new QLabel(this);
    txtSearching->setObjectName(QStringLiteral("txtSearching"));
    // Folder names may contain characters such as "<" or "&"; plain text shows them as they are
    // instead of reading them as markup.
    txtSearching->setTextFormat(Qt::PlainText);
    txtSearching->setMinimumWidth(100);
    // The width the text would like is ignored, so a long path cannot widen the window; the
    // minimum of 100 still holds.
    txtSearching->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(txtSearching, 1);
    txtResult = new QLabel(this);
    txtResult->setObjectName(QStringLiteral("txtResult"));
    txtResult->setTextFormat(Qt::PlainText);
    status->addWidget(txtResult);
    clearButton = button(this, "clearButton", tr("Clear"));
    closeButton = button(this, "closeButton", tr("Close"));
    status->addWidget(clearButton);
    status->addWidget(closeButton);
    root->addLayout(status);
    resize(760, 560);
}

QWidget* SearchPanel::buildCriteria()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* findLabel = new QLabel(tr("Find:"), box);
    cbFindItem = named(new QComboBox(box), "cbFindItem", tr("Name masks"));
    cbFindItem->setEditable(true);
    // Return must not add the typed text to the list by itself; entries go in through addCombo,
    // which handles duplicates and the length limit.
    cbFindItem->setInsertPolicy(QComboBox::NoInsert);
    findLabel->setBuddy(cbFindItem);
    searchButton = button(box, "searchButton", tr("Search"));
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(cbFindItem, 0, 1, 1, 2);
    grid->addWidget(searchButton, 0, 3);

    auto* locationLabel = new QLabel(tr("In:"), box);
    cbLocation = named(new QComboBox(box), "cbLocation", tr("Folder to search"));
    cbLocation->setEditable(true);
    cbLocation->setInsertPolicy(QComboBox::NoInsert);
    locationLabel->setBuddy(cbLocation);
    auto* browse = button(box, "browseButton", tr("Browse..."));
    connect(browse, &QPushButton::clicked, this, [this] { cmdBrowse(); });
    pauseButton = button(box, "pauseButton", tr("Pause"));
    grid->addWidget(locationLabel, 1, 0);
    grid->addWidget(cbLocation, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(pauseButton, 1, 3);

    auto* options = new QHBoxLayout;
    chkSubDir = checkBox(box, "chkSubDir", tr("Subfolders"));
    chkHidden = checkBox(box, "chkHidden", tr("Hidden items"));
    chkSkipDir = checkBox(box, "chkSkipDir", tr("No folders"));
    chkOnlyDir = checkBox(box, "chkOnlyDir", tr("Folders only"));
    for (QCheckBox* check : {chkSubDir, chkHidden, chkSkipDir, chkOnlyDir})
        options->addWidget(check);
    options->addStretch(1);
    gotoButton = button(box, "gotoButton", tr("Go to"));
    grid->addLayout(options, 2, 1, 1, 2);
    grid->addWidget(gotoButton, 2, 3);

    chkText = checkBox(box, "chkText", tr("Containing:"));
    txtFindText = named(new QLineEdit(box), "txtFindText", tr("Text to find"));
    auto* textOptions = new QHBoxLayout;
    textOptions->addWidget(txtFindText, 1);
    chkWholeWord = checkBox(box, "chkWholeWord", tr("Whole word"));
    chkCase = checkBox(box, "chkCase", tr("Match case"));
    textOptions->addWidget(chkWholeWord);
    textOptions->addWidget(chkCase);
    grid->addWidget(chkText, 3, 0);
    grid->addLayout(textOptions, 3, 1, 1, 2);

    chkDate = checkBox(box, "chkDate", tr("Modified:"));
    auto* dates = new QHBoxLayout;
    fromDate = named(new QDateTimeEdit(box), "fromDate", tr("From date"));
    toDate = named(new QDateTimeEdit(box), "toDate", tr("To date"));
    for (QDateTimeEdit* edit : {fromDate, toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    }
    dateScope = named(new QComboBox(box), "dateScope", tr("Date range"));
    dates->addWidget(fromDate);
    dates->addWidget(new QLabel(QStringLiteral("-"), box));
    dates->addWidget(toDate);
    dates->addWidget(dateScope);
    dates->addStretch(1);
    grid->addWidget(chkDate, 4, 0);
    grid->addLayout(dates, 4, 1, 1, 2);

    chkSize = checkBox(box, "chkSize", tr("Size:"));
    auto* size = new QHBoxLayout;
    comboSize = named(new QComboBox(box), "comboSize", tr("Size comparison"));
    comboSize->addItems({tr("At least"), tr("At most")});
    txtSize = named(new QLineEdit(box), "txtSize", tr("Size limit"));
    // The upper end is the largest 32-bit int, so that toInt in controlTextDidChange can hold any
    // value the validator accepts.
    txtSize->setValidator(new QIntValidator(0, 2147483647, txtSize));
    txtSize->setAlignment(Qt::AlignRight);
    txtSize->setMaximumWidth(120);
    comboUnit = named(new QComboBox(box), "comboUnit", tr("Size unit"));
    // The order carries meaning: publishFolderOptions stores the index as FolderOptions::unit, and
    // sizeLimitInBytes shifts by it. A unit inserted in the middle would change the meaning of
    // those after it.
    comboUnit->addItems({tr("Bytes"), tr("KB"), tr("MB"), tr("GB")});
    size->addWidget(comboSize);
    size->addWidget(txtSize);
    size->addWidget(comboUnit);
    size->addStretch(1);
    grid->addWidget(chkSize, 5, 0);
    grid->addLayout(size, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

void SearchPanel::buildActions()
{
    struct Command {
        const char* action;
        const char* title;
        // The main-menu commands whose keys the user gave this one.
        QStringList keysOf;
        // Keys the command has whatever the host reports.
        QList<QKeySequence> own;
        void (SearchPanel::*run)();
    };
    // The action name and the name in keysOf can differ: "cmdDelete:" takes the keys the host
    // reports for "cmdTrash:", in addition to its own Delete key. "cmdGoto:" gets no keys here.
    const Command commands[] = {
        {"cmdGoto:", "Go to", {}, {}, &SearchPanel::cmdGoto},
        {"cmdView:", "View", {QStringLiteral("cmdView:")}, {}, &SearchPanel::cmdView},
        {"cmdOpenInFinder:", "Show in File Manager", {QStringLiteral("cmdOpenInFinder:")}, {},
         &SearchPanel::cmdOpenInFinder},
        {"copy:", "Copy", {QStringLiteral("copy:")}, {}, &SearchPanel::copy},
        {"cut:", "Cut", {QStringLiteral("cut:")}, {}, &SearchPanel::cut},
        {"cmdDelete:", "Move to Trash", {QStringLiteral("cmdTrash:")}, {QKeySequence(Qt::Key_Delete)},
         &SearchPanel::cmdDelete},
    };
    for (const Command& command : commands) {
        auto* item = new QAction(tr(command.title), this);
        item->setObjectName(QLatin1String(command.action));
        // The command's own keys come first, then the host's. A key found in both is listed once:
        // if the host also reports Delete for "cmdTrash:", the action still holds it a single
        // time.
        QList<QKeySequence> keys = command.own;
        for (const QString& action : command.keysOf)
            for (const QKeySequence& key : host_->shortcutsFor(action))
                if (!keys.contains(key))
                    keys << key;
        item->setShortcuts(keys);
        item->setShortcutContext(Qt::WindowShortcut);
        // The rules are checked again at the moment of the trigger, because the state may have
        // changed since the action was last enabled. run is copied into the lambda because the
        // commands table is gone once this method returns.
        connect(item, &QAction::triggered, this, [this, run = command.run, item] {
            if (validateUserInterfaceItem(item))
                (this->*run)();
        });
        addAction(item);
        actions_.insert(item->objectName(), item);
    }
}

void SearchPanel::connectControls()
{
    connect(searchButton, &QPushButton::clicked, this, [this] { cmdSearch(); });
    connect(pauseButton, &QPushButton::clicked, this, [this] { cmdPause(); });
    connect(gotoButton, &QPushButton::clicked, this, [this] { cmdGoto(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { cmdClear(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { cmdClose(); });
    // clicked reports the user's clicks only, so cmdCheckBoxes can change other boxes with
    // setChecked without being called for them. The toggled connections below do fire for such
    // changes, which is how a box cleared by another one still gets published.
    for (QCheckBox* check : {chkSubDir, chkHidden, chkSkipDir, chkOnlyDir, chkText, chkWholeWord, chkCase, chkDate,
                             chkSize})
        connect(check, &QCheckBox::clicked, this, [this, check] { cmdCheckBoxes(check); });
    // Whatever changes an option, the walk sees it at its next folder.
    for (QCheckBox* check : {chkSubDir, chkHidden, chkSkipDir, chkOnlyDir, chkWholeWord, chkCase})
        connect(check, &QCheckBox::toggled, this, [this] { publishFolderOptions(); });
    connect(comboUnit, &QComboBox::currentIndexChanged, this, [this] { publishFolderOptions(); });
    // activated fires only for a choice by the user, also when the same entry is chosen again, so
    // picking a preset twice moves the range up to the present. The tag comes from the item's
    // data, not from its position.
    connect(dateScope, &QComboBox::activated, this,
            [this](int index) { cmdDateScope(dateScope->itemData(index).toInt()); });
    // Unlike activated, this signal also follows setEditText and list picks, so Return goes back
    // to Search however the mask text changes.
    connect(cbFindItem, &QComboBox::editTextChanged, this, [this] {
        cmdEditFindItem();
        controlTextDidChange(cbFindItem);
    });
    connect(cbFindItem, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(cbFindItem); });
    // textEdited leaves out setText, so writing the corrected number back does not call the
    // handler again.
    connect(txtSize, &QLineEdit::textEdited, this, [this] { controlTextDidChange(txtSize); });
    connect(resultView, &QAbstractItemView::doubleClicked, this, &SearchPanel::doubleClickInTable);
    connect(resultView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &SearchPanel::tableViewDidClickTableColumn);
    connect(resultView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchPanel::tableViewSelectionDidChange);
    // A model reset clears the selection without a selectionChanged signal, so the commands have
    // to be validated from here too.
    connect(results, &QAbstractItemModel::modelReset, this, &SearchPanel::validateActions);
    connect(results, &QAbstractItemModel::rowsInserted, this, &SearchPanel::validateActions);
    // Return in a field or the table goes to whichever button holds it.
    for (QWidget* field : {static_cast<QWidget*>(cbFindItem), static_cast<QWidget*>(cbLocation),
                           static_cast<QWidget*>(txtFindText), static_cast<QWidget*>(txtSize),
                           static_cast<QWidget*>(resultView)})
        field->installEventFilter(this);
    // The line edit inside an editable combo is a widget of its own, which a filter on the combo
    // does not cover. It exists only because buildCriteria made the combos editable first.
    cbFindItem->lineEdit()->installEventFilter(this);
    cbLocation->lineEdit()->installEventFilter(this);
}

void SearchPanel::awakeFromNib()
{
    comboSize->setCurrentIndex(0);
    comboUnit->setCurrentIndex(1);
    // The check boxes are still off here, so the fields that depend on them start disabled, and so
    // does Search while the mask is empty.
    updateControls();
    txtSize->setText(QStringLiteral("0"));

    // The histories keep their newest entry last; the combos show it first.
    for (const QString& mask : appSettings->filters())
        cbFindItem->insertItem(0, mask);
    for (const QString& location : appSettings->locations())
        cbLocation->insertItem(0, location);
    // The first item inserted into an empty combo becomes current and puts its text in the field.
    // Clearing it lets the window open without a mask, and the resulting signal disables Search
    // again through updateControls.
    cbFindItem->setEditText(QString());
    cbLocation->setEditText(QString());

    QHeaderView* header = resultView->horizontalHeader();
    header->resizeSection(SearchResultModel::IconColumn, 28);
    header->setSectionResizeMode(SearchResultModel::IconColumn, QHeaderView::Fixed);
    header->resizeSection(SearchResultModel::NameColumn, 220);
    header->resizeSection(SearchResultModel::LocationColumn, 260);
    header->resizeSection(SearchResultModel::SizeColumn, 80);
    header->setSectionResizeMode(SearchResultModel::DateColumn, QHeaderView::Stretch);
    progStatus->hide();

    dateScope->clear();
    // The bound must equal the number of entries in kDateScopes. Each tag is stored as item data,
    // from where the activated handler passes it to cmdDateScope.
    for (int tag = 0; tag < 5; ++tag)
        dateScope->addItem(tr(kDateScopes[tag]), tag);

    // Replaces the KB set at the top, so the window opens on MB.
    comboUnit->setCurrentIndex(2);
    chkSubDir->setChecked(true);
    // The signals publish only when a control changes; this call fills the box with the complete
    // starting state in any case.
    publishFolderOptions();
    setReturnButton(searchButton);
    showTotals();
    validateActions();
    centerIn(this, mainWindow_);
}

void SearchPanel::showWindow()
{
    show();
    raise();
    activateWindow();
    cbFindItem->setFocus();
}

// Reads the controls on the main thread and hands over one complete set of values, so the walk on
// its worker thread has no need to touch a widget.
void SearchPanel::publishFolderOptions()
{
    FolderOptions options;
    options.includeHidden = chkHidden->isChecked();
    options.onlyFolders = chkOnlyDir->isChecked();
    options.skipFolders = chkSkipDir->isChecked();
    options.descend = chkSubDir->isChecked();
    options.caseSensitive = chkCase->isChecked();
    options.wholeWord = chkWholeWord->isChecked();
    options.unit = comboUnit->currentIndex();
    folderOptions_->set(options);
}

void SearchPanel::updateControls()
{
    // An empty mask blocks Search, although masksFromText would read it as every name; to find
    // everything the user enters "*". As eventFilter clicks only an enabled button, this blocks
    // Return as well.
    searchButton->setEnabled(!cbFindItem->currentText().isEmpty());
    // Only the enabled state follows the box; the text and the two options keep their values for
    // when it is checked again.
    for (QWidget* widget : {static_cast<QWidget*>(txtFindText), static_cast<QWidget*>(chkWholeWord),
                            static_cast<QWidget*>(chkCase)})
        widget->setEnabled(chkText->isChecked());
    fromDate->setEnabled(chkDate->isChecked());
    toDate->setEnabled(chkDate->isChecked());
    for (QWidget* widget : {static_cast<QWidget*>(comboSize), static_cast<QWidget*>(txtSize),
                            static_cast<QWidget*>(comboUnit)})
        widget->setEnabled(chkSize->isChecked());
}

// Folders only excludes both No folders and the content test, while those two may be on together.
// Only checking a box clears its rivals: with No folders and Containing on, checking Folders only
// turns both off, and unchecking it later does not bring them back.
void SearchPanel::cmdCheckBoxes(QCheckBox* sender)
{
    if (sender == chkSkipDir && chkSkipDir->isChecked()) {
        chkOnlyDir->setChecked(false);
    } else if (sender == chkText && chkText->isChecked()) {
        chkOnlyDir->setChecked(false);
    } else if (sender == chkOnlyDir && chkOnlyDir->isChecked()) {
        chkSkipDir->setChecked(false);
        chkText->setChecked(false);
    } else if (sender == chkDate && !chkDate->isChecked()) {
        // The preset no longer describes an active range, so it returns to "N/A". setCurrentIndex
        // does not emit activated, so cmdDateScope does not run.
        dateScope->setCurrentIndex(0);
    }
    updateControls();
}

void SearchPanel::controlTextDidChange(QObject* sender)
{
    if (sender == cbFindItem) {
        if (!cbFindItem->currentText().isEmpty())
            searchButton->setEnabled(true);
        updateControls();
    } else if (sender == txtSize) {
        // Text that is not a number counts as 0, so emptying the field shows "0", and typing 5
        // after that turns "05" into "5". The text is replaced only when it differs, because
        // setText moves the cursor to the end.
        const QString whole = QString::number(txtSize->text().toInt());
        if (txtSize->text() != whole)
            txtSize->setText(whole);
    }
}

void SearchPanel::comboBoxSelectionDidChange(QComboBox* sender)
{
    if (sender == cbFindItem && sender->currentIndex() >= 0 && !sender->currentText().isEmpty())
        searchButton->setEnabled(true);
}

void SearchPanel::cmdDateScope(int tag)
{
    if (tag < 1 || tag > 4)
        return;
    // Taken once, so both ends of the range rest on the same instant: tag 1 gives a start exactly
    // 86400 seconds before the end.
    const QDateTime now = QDateTime::currentDateTime();
    fromDate->setDateTime(now.addSecs(-kDateScopeSeconds[tag]));
    toDate->setDateTime(now);
    // setChecked emits no clicked, so cmdCheckBoxes does not run; updateControls has to be called
    // here to enable the date fields.
    chkDate->setChecked(true);
    updateControls();
}

void SearchPanel::cmdEditFindItem() { setReturnButton(searchButton); }

// Read from the default flag rather than kept in a field of its own; whenever Go to is not the
// default, the answer is Search.
QPushButton* SearchPanel::returnButton() const { return gotoButton->isDefault() ? gotoButton : searchButton; }

void SearchPanel::setReturnButton(QPushButton* target)
{
    // The other button has to lose the flag, since returnButton looks only at Go to: were it left
    // set there, Return would still go to Go to after Search was chosen.
    QPushButton* other = target == searchButton ? gotoButton : searchButton;
    other->setDefault(false);
    target->setDefault(true);
}

void SearchPanel::cmdBrowse()
{
    // The chosen folder arrives through the callback and only replaces the text of the field; it
    // is not added to the list here.
    chooseFolder(this, tr("Choose the folder to search"), cbLocation->currentText(),
                 [this](const QString& folder) { cbLocation->setEditText(folder); });
}

void SearchPanel::addCombo(QComboBox* combo, const QString& item)
{
    // The loop has to stop after a removal because the later indexes have shifted. The new
    // spelling replaces the old one: adding "*.TXT" removes "*.txt".
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(item, Qt::CaseInsensitive) == 0) {
            combo->removeItem(i);
            break;
        }
    combo->insertItem(0, item);
    // With 10 other items the insertion makes 11 and the last one goes. An item that was already
    // listed was removed first, so the count does not grow.
    if (combo->count() >= kComboLimit)
        combo->removeItem(combo->count() - 1);
    // Removing the shown item may have taken the edited text with it.
    if (combo->isEditable())
        combo->setCurrentIndex(0);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which must not count as one. Return
        // with Shift, Ctrl or Alt is not plain and goes on to the widget.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (returnButton()->isEnabled())
                returnButton()->click();
            // The key is consumed even when the button is disabled, so neither the field nor the
            // dialog acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
