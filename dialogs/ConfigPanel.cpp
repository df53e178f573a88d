// The preferences window: its pages, its two sheets, and what it shows when
// it is made.
#include "dialogs/ConfigPanel.h"

#include "dialogs/ColorWell.h"
#include "dialogs/HotkeyView.h"
#include "model/ColorFont.h"
#include "model/KeyNames.h"
#include "model/Settings.h"
#include "util/OnlyIntegerValueFormatter.h"
#include "util/WindowExtensions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One frame: a burst of colour changes reaches the panes once per frame.
constexpr int kReloadCoalesceMs = 16;
constexpr int kWidthFieldWidth = 56;

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
// would then press one of them. Turning that off here leaves Enter to the button a sheet names as
// its default.
QPushButton* makeButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(title);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* makeCheckBox(const QString& title, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(title);
    return box;
}

ColorWell* makeWell(const QString& title, const char* name, QWidget* parent)
{
    auto* well = new ColorWell(title, parent);
    well->setObjectName(QLatin1String(name));
    return well;
}

// The title serves only as the accessible name; the visible text is a separate label made with
// labelFor.
QLineEdit* makeField(const QString& title, const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(title);
    return field;
}

// A label that names its field for screen readers and moves the focus to it.
QLabel* labelFor(const QString& title, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setBuddy(field);
    return label;
}

} // namespace

// Builds the pages, then the two sheets, and loads values last. The main window is both the Qt
// parent and, through mainWindow_, the window to centre on.
ConfigPanel::ConfigPanel(ConfigPanelHost host, QWidget* mainWindow)
    : QDialog(mainWindow), host_(std::move(host)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("ConfigPanel"));
    setWindowTitle(tr("Preferences"));
    setModal(false);

    // Fires once per start and then rests, so a burst of changes ends in a single reload instead
    // of a reload every 16 ms.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(kReloadCoalesceMs);
    connect(&reloadTimer_, &QTimer::timeout, this, &ConfigPanel::reloadConfigAll);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // Each build function returns its page and also sets the public widget pointers of that page,
    // which are null until it has run.
    pages->addTab(buildThemePage(), tr("Theme"));
    pages->addTab(buildViewPage(), tr("View"));
    pages->addTab(buildHotkeyPage(), tr("Hotkeys"));
    pages->addTab(buildGeneralPage(), tr("General"));

    butSaveSettings = makeButton(tr("Save Settings"), "butSaveSettings", this);
    butResetSettings = makeButton(tr("Reset to Default Settings..."), "butResetSettings", this);
    connect(butSaveSettings, &QPushButton::clicked, this, &ConfigPanel::cmdSaveSettings);
    connect(butResetSettings, &QPushButton::clicked, this, &ConfigPanel::cmdResetSettings);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(butResetSettings);
    bottom->addStretch(1);
    bottom->addWidget(butSaveSettings);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(bottom);

    // The sheets are made once, as hidden children, and reused for each input.
    buildInputTextSheet();
    buildHotkeySheet();
    resize(640, 520);
    // Must come last: it writes into widgets that the build functions above create.
    windowDidLoad();
}

ConfigPanel::~ConfigPanel() = default;

QWidget* ConfigPanel::buildThemePage()
{
    auto* page = new QWidget(this);

    auto* colours = new QGroupBox(tr("Colours"), page);
    auto* colourGrid = new QGridLayout(colours);
    // Each row ties the address of a member pointer to a title and an object name, so the loop can
    // create the well and store it in its member. QT_TR_NOOP only marks the text for translation;
    // tr() in the loop does the lookup.
    const std::pair<ColorWell**, std::pair<const char*, const char*>> wells[] = {
        {&backgroundColor, {QT_TR_NOOP("Background"), "backgroundColor"}},
        {&backgroundColorAlternated, {QT_TR_NOOP("Alternate Rows"), "backgroundColorAlternated"}},
        {&cursorColor, {QT_TR_NOOP("Cursor"), "cursorColor"}},
        {&textColor, {QT_TR_NOOP("Text"), "textColor"}},
        {&textColorMarked, {QT_TR_NOOP("Marked Text"), "textColorMarked"}},
        {&directoryColor, {QT_TR_NOOP("Folders"), "directoryColor"}},
    };
    int index = 0;
    for (const auto& [field, names] : wells) {
        const QString title = tr(names.first);
        *field = makeWell(title, names.second, colours);
        // All wells share one slot, which receives the well itself and so can tell which colour
        // changed.
        connect(*field, &ColorWell::colorChanged, this, &ConfigPanel::changeColor);
        // Three wells to a row, each taking a label column and a well column. Index 4, the marked
        // text, lands in row 4 / 3 = 1, with its label in column (4 % 3) * 2 = 2 and its well in
        // column 3.
        colourGrid->addWidget(labelFor(title, *field, colours), index / 3, (index % 3) * 2);
        colourGrid->addWidget(*field, index / 3, (index % 3) * 2 + 1);
        ++index;
    }

    auto* fonts = new QGroupBox(tr("Fonts"), page);
    auto* fontForm = new QFormLayout(fonts);
    fontButton = makeButton(QString(), "fontButton", fonts);
    fontButtonSelected = makeButton(QString(), "fontButtonSelected", fonts);
    connect(fontButton, &QPushButton::clicked, this, &ConfigPanel::cmdFontChange);
    connect(fontButtonSelected, &QPushButton::clicked, this, &ConfigPanel::cmdFontSelChange);
    fontForm->addRow(labelFor(tr("List Font"), fontButton, fonts), fontButton);
    fontForm->addRow(labelFor(tr("Second Font"), fontButtonSelected, fonts), fontButtonSelected);

    auto* themes = new QHBoxLayout;
    comboPresets = new QComboBox(page);
    comboPresets->setObjectName(QStringLiteral("comboPresets"));
    comboPresets->setAccessibleName(tr("Presets"));
    // Items keep the order of builtinThemeNames because the slot gets only an index. The text
    // shown is translated, so it cannot stand in for the theme's name.
    for (const QString& name : builtinThemeNames())
        comboPresets->addItem(QCoreApplication::translate("Themes", name.toUtf8().constData()));
    // Added after the built-in themes so that it does not shift their indexes.
    comboPresets->addItem(tr("Current Theme"));
    // activated fires only when the user picks an item, so selecting one from code does not load a
    // theme.
    connect(comboPresets, &QComboBox::activated, this, &ConfigPanel::comboBoxSelectionDidChange);
    butLoadTheme = makeButton(tr("Open Theme..."), "butLoadTheme", page);
    butSaveTheme = makeButton(tr("Save Theme..."), "butSaveTheme", page);
    connect(butLoadTheme, &QPushButton::clicked, this, &ConfigPanel::cmdLoadThemeFile);
    connect(butSaveTheme, &QPushButton::clicked, this, &ConfigPanel::cmdSaveThemeFile);
    themes->addWidget(labelFor(tr("Presets"), comboPresets, page));
    themes->addWidget(comboPresets, 1);
    themes->addWidget(butLoadTheme);
    themes->addWidget(butSaveTheme);

    auto* rules = new QGroupBox(tr("Extension Colours"), page);
    auto* ruleLayout = new QGridLayout(rules);
    chkExtColor = makeCheckBox(tr("Colour file names by extension"), "chkExtColor", rules);
    connect(chkExtColor, &QCheckBox::clicked, this, &ConfigPanel::cmdExtColor);
    extColorView = new QTableView(rules);
    extColorView->setObjectName(QStringLiteral("extColorView"));
    extColorView->setAccessibleName(tr("Extension Colours"));
    addExtColor = makeButton(tr("Add..."), "addExtColor", rules);
    removeExtColor = makeButton(tr("Remove"), "removeExtColor", rules);
    editExtColor = makeButton(tr("Edit"), "editExtColor", rules);
    // Unlike the six wells above, this one has no fixed theme colour: it stands for the rule
    // selected in the table, and is without a colour when there is none.
    extensionColor = makeWell(tr("Extension Colour"), "extensionColor", rules);
    connect(extensionColor, &ColorWell::colorChanged, this, &ConfigPanel::changeColor);
    connect(addExtColor, &QPushButton::clicked, this, &ConfigPanel::cmdAdd);
    connect(removeExtColor, &QPushButton::clicked, this, &ConfigPanel::cmdRemove);
    connect(editExtColor, &QPushButton::clicked, this, &ConfigPanel::cmdEdit);
    auto* ruleButtons = new QVBoxLayout;
    ruleButtons->addWidget(extensionColor);
    ruleButtons->addWidget(addExtColor);
    ruleButtons->addWidget(removeExtColor);
    ruleButtons->addWidget(editExtColor);
    ruleButtons->addStretch(1);
    ruleLayout->addWidget(chkExtColor, 0, 0, 1, 2);
    ruleLayout->addWidget(extColorView, 1, 0);
    ruleLayout->addLayout(ruleButtons, 1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(themes);
    layout->addWidget(colours);
    layout->addWidget(fonts);
    // The rule table's group takes all spare height; the groups above keep their natural size.
    layout->addWidget(rules, 1);
    return page;
}

QWidget* ConfigPanel::buildViewPage()
{
    auto* page = new QWidget(this);
    auto* switches = new QGroupBox(tr("View"), page);
    auto* switchLayout = new QVBoxLayout(switches);
    // Same scheme as the colour wells: a new switch needs a member and a row here, plus its
    // handling in cmdViewSwitch.
    const std::pair<QCheckBox**, std::pair<const char*, const char*>> boxes[] = {
        {&chkShowHidden, {QT_TR_NOOP("Show hidden items"), "chkShowHidden"}},
        {&chkFolderThumbnail, {QT_TR_NOOP("Folder thumbnails"), "chkFolderThumbnail"}},
        {&chkShowTree, {QT_TR_NOOP("Show the folder tree"), "chkShowTree"}},
        {&chkFillCursorColor, {QT_TR_NOOP("Fill the cursor with its colour"), "chkFillCursorColor"}},
        {&chkPackageDir, {QT_TR_NOOP("Calculate package sizes"), "chkPackageDir"}},
        {&chkCursorInactive, {QT_TR_NOOP("Show the cursor of the inactive list"), "chkCursorInactive"}},
        {&chkEmbraceDir, {QT_TR_NOOP("Folder names in brackets"), "chkEmbraceDir"}},
        {&chkThumbnailViewAuto, {QT_TR_NOOP("Thumbnails for folders of pictures"), "chkThumbnailViewAuto"}},
        {&chkJustAddedFirst, {QT_TR_NOOP("Just added items first"), "chkJustAddedFirst"}},
    };
    for (const auto& [field, names] : boxes) {
        *field = makeCheckBox(tr(names.first), names.second, switches);
        // The lambda needs its own copy of the pointer: the loop's bindings are gone by the time
        // of a click, and C++17 does not let a lambda capture a structured binding.
        QCheckBox* box = *field;
        // clicked, not toggled: setChecked from code must not run the command, which would flip
        // the setting again.
        connect(box, &QCheckBox::clicked, this, [this, box] { cmdViewSwitch(box); });
        switchLayout->addWidget(box);
    }
    // The tree's switch may flip from the View menu too.
    connect(chkShowTree, &QCheckBox::toggled, this, &ConfigPanel::updateWidthFields);

    auto* widths = new QGroupBox(tr("Pane Widths (%)"), page);
    auto* widthLayout = new QHBoxLayout(widths);
    // One validator serves all three fields. setValidator takes no ownership, so the window is its
    // parent and keeps it alive as long as they need it.
    auto* formatter = new OnlyIntegerValueFormatter(this);
    const std::pair<QLineEdit**, std::pair<const char*, const char*>> fields[] = {
        {&txtLeftPane, {QT_TR_NOOP("Left"), "txtLeftPane"}},
        {&txtCenterPane, {QT_TR_NOOP("Tree"), "txtCenterPane"}},
        {&txtRightPane, {QT_TR_NOOP("Right"), "txtRightPane"}},
    };
    for (const auto& [field, names] : fields) {
        const QString title = tr(names.first);
        *field = makeField(title, names.second, widths);
        (*field)->setValidator(formatter);
        (*field)->setFixedWidth(kWidthFieldWidth);
        widthLayout->addWidget(labelFor(title, *field, widths));
        widthLayout->addWidget(*field);
    }
    butApply = makeButton(tr("Apply"), "butApply", widths);
    connect(butApply, &QPushButton::clicked, this, &ConfigPanel::cmdApplyViews);
    widthLayout->addStretch(1);
    widthLayout->addWidget(butApply);

    auto* preview = new QGroupBox(tr("Preview Types"), page);
    auto* previewLayout = new QHBoxLayout(preview);
    txtPreviewOpenTypes = makeField(tr("Preview Types"), "txtPreviewOpenTypes", preview);
    butPreviewOpenTypesReset = makeButton(tr("Reset"), "butPreviewOpenTypesReset", preview);
    // editingFinished comes on Enter or when the field loses focus, not at each key, so a
    // half-typed list is not taken. Clicking Reset can move the focus, in which case this slot
    // runs just before the reset.
    connect(txtPreviewOpenTypes, &QLineEdit::editingFinished, this, &ConfigPanel::cmdPreviewOpenTypes);
    connect(butPreviewOpenTypesReset, &QPushButton::clicked, this, &ConfigPanel::cmdPreviewOpenTypesReset);
    previewLayout->addWidget(txtPreviewOpenTypes, 1);
    previewLayout->addWidget(butPreviewOpenTypesReset);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(switches);
    layout->addWidget(widths);
    layout->addWidget(preview);
    layout->addStretch(1);
    return page;
}

QWidget* ConfigPanel::buildHotkeyPage()
{
    auto* page = new QWidget(this);
    // The view is given the settings' own hotkey list, so the settings have to exist before this
    // window is made.
    hotkeyView = new HotkeyView(listHotkeys(), page);
    connect(hotkeyView, &HotkeyView::doubleClickInHotkeyView, this, &ConfigPanel::doubleClickInHotkeyView);
    butResetHotkeys = makeButton(tr("Reset to Default Hotkeys..."), "butResetHotkeys", page);
    connect(butResetHotkeys, &QPushButton::clicked, this, &ConfigPanel::cmdResetHotkeys);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(butResetHotkeys);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(hotkeyView, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* ConfigPanel::buildGeneralPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);

    auto* editor = new QHBoxLayout;
    txtEditorPath = makeField(tr("Text Editor"), "txtEditorPath", page);
    // Chosen, never typed: the field shows the desktop entry chosen.
    txtEditorPath->setReadOnly(true);
    butEditorBrowse = makeButton(tr("Choose..."), "butEditorBrowse", page);
    connect(butEditorBrowse, &QPushButton::clicked, this, &ConfigPanel::cmdEditorBrowse);
    editor->addWidget(txtEditorPath, 1);
    editor->addWidget(butEditorBrowse);
    // The row's field is a layout holding two widgets, for which QFormLayout cannot set a buddy by
    // itself; labelFor names the text field explicitly.
    form->addRow(labelFor(tr("Text Editor"), txtEditorPath, page), editor);

    copyBufferSize = new QComboBox(page);
    copyBufferSize->setObjectName(QStringLiteral("copyBufferSize"));
    copyBufferSize->setAccessibleName(tr("Copy Buffer"));
    // activated again, because a change of this setting also saves: filling the list or selecting
    // the current size from code must not count as one.
    connect(copyBufferSize, &QComboBox::activated, this, &ConfigPanel::cmdChangedCopyBufferSize);
    form->addRow(labelFor(tr("Copy Buffer"), copyBufferSize, page), copyBufferSize);
    return page;
}

// Returns a layout without a parent, which the caller must add to the sheet's own layout; that
// hands over its ownership. The buttons themselves belong to the sheet. Both sheets use the same
// object names, so look a button up from its sheet, not from the window.
QLayout* ConfigPanel::sheetButtons(QDialog* sheet)
{
    // Both sheets end through the same two actions, which tell them apart.
    QPushButton* ok = makeButton(tr("OK"), "buttonOK", sheet);
    QPushButton* cancel = makeButton(tr("Cancel"), "buttonCancel", sheet);
    // makeButton turned auto-default off, so Enter reaches OK only through this.
    ok->setDefault(true);
    // Neither button is tied to accept or reject, so closing the sheet is up to these two slots.
    connect(ok, &QPushButton::clicked, this, &ConfigPanel::cmdInputOK);
    connect(cancel, &QPushButton::clicked, this, &ConfigPanel::cmdInputCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    return buttons;
}

void ConfigPanel::buildInputTextSheet()
{
    inputTextPanel = new QDialog(this);
    inputTextPanel->setObjectName(QStringLiteral("inputTextPanel"));
    // Blocks the preferences and the windows above them while the sheet is up. The colour chooser
    // has no parent and still takes input.
    inputTextPanel->setWindowModality(Qt::WindowModal);
    inputTextPanel->setWindowTitle(tr("Extension Colours"));
    txtInputMsg = new QLabel(inputTextPanel);
    txtInputMsg->setObjectName(QStringLiteral("txtInputMsg"));
    // The prompt is shown literally, even if it contains something that looks like markup.
    txtInputMsg->setTextFormat(Qt::PlainText);
    txtInputResult = new QLineEdit(inputTextPanel);
    txtInputResult->setObjectName(QStringLiteral("txtInputResult"));
    // The field gets no accessible name of its own because the prompt varies; as buddy it is
    // described by whatever the label says.
    txtInputMsg->setBuddy(txtInputResult);
    txtInputResult->setMinimumWidth(280);
    auto* layout = new QVBoxLayout(inputTextPanel);
    layout->addWidget(txtInputMsg);
    layout->addWidget(txtInputResult);
    layout->addLayout(sheetButtons(inputTextPanel));
}

void ConfigPanel::buildHotkeySheet()
{
    hotkeyPanel = new QDialog(this);
    hotkeyPanel->setObjectName(QStringLiteral("hotkeyPanel"));
    hotkeyPanel->setWindowModality(Qt::WindowModal);
    hotkeyPanel->setWindowTitle(tr("Hotkey"));
    chkCommandFlag = makeCheckBox(tr("Ctrl"), "chkCommandFlag", hotkeyPanel);
    chkOptionFlag = makeCheckBox(tr("Alt"), "chkOptionFlag", hotkeyPanel);
    chkShiftFlag = makeCheckBox(tr("Shift"), "chkShiftFlag", hotkeyPanel);
    chkControlFlag = makeCheckBox(tr("Meta"), "chkControlFlag", hotkeyPanel);
    comboKey = new QComboBox(hotkeyPanel);
    comboKey->setObjectName(QStringLiteral("comboKey"));
    comboKey->setAccessibleName(tr("Key"));
    // Editable, so a key can be typed instead of searched for. The text can therefore be something
    // that is not in the list, and whoever reads it has to allow for that.
    comboKey->setEditable(true);
    // Keeps Enter from adding the typed text as an item, so the items stay in step with
    // keyNameTable: item i is entry i.
    comboKey->setInsertPolicy(QComboBox::NoInsert);
    for (const KeyNameEntry& entry : keyNameTable)
        comboKey->addItem(entry.displayName());
    comboKey->setMaxVisibleItems(20);
    auto* flags = new QHBoxLayout;
    for (QCheckBox* box : {chkCommandFlag, chkOptionFlag, chkShiftFlag, chkControlFlag})
        flags->addWidget(box);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(labelFor(tr("Key"), comboKey, hotkeyPanel));
    keyRow->addWidget(comboKey, 1);
    auto* layout = new QVBoxLayout(hotkeyPanel);
    layout->addLayout(flags);
    layout->addLayout(keyRow);
    layout->addLayout(sheetButtons(hotkeyPanel));
}

// Called once by the constructor, not at each showing. Both appColorFont and appSettings are used
// without a null check and must be set before the window is made.
void ConfigPanel::windowDidLoad()
{
    loadColorFont(*appColorFont);
    // Filling the empty presets list selected its first item, a built-in theme that need not be
    // the live one, so the selection has to be set here.
    selectLastPreset();
    // The hotkey table is set up with its page.
    txtEditorPath->setText(appSettings->textEditorPath());
    syncViewSwitches();
    txtPreviewOpenTypes->setText(appSettings->previewOpenTypes());
    // QString::number writes plain digits without group separators, whatever the locale.
    txtLeftPane->setText(QString::number(appSettings->leftWidth()));
    txtCenterPane->setText(QString::number(appSettings->centerWidth()));
    txtRightPane->setText(QString::number(appSettings->rightWidth()));
    // Needed although chkShowTree is connected to it: toggled fires only on a change, so a box
    // that starts unchecked and stays so would never bring the width fields up to date.
    updateWidthFields();
    copyBufferSize->clear();
    // The order is fixed by copyBufferIndexForBytes, which answers with a position: 8 MiB gives
    // "8MB" at index 2, while 64 MiB is beyond the list and gives "4MB" at index 1.
    for (const char* item : {"2MB", "4MB", "8MB", "16MB", "32MB"})
        copyBufferSize->addItem(QString::fromLatin1(item));
    // Only after the items exist, since an index into an empty list selects nothing.
    selectCopyBufferItem();
    // Comes after the constructor's resize, because centring depends on the final size. showWindow
    // does not centre again, so it does not undo a move by the user.
    centerIn(this, mainWindow_);
}

// show() does nothing for a window that is already visible; raise and activateWindow then bring it
// forward from behind others and give it the keyboard.
void ConfigPanel::showWindow()
{
    show();
    raise();
    activateWindow();
}
