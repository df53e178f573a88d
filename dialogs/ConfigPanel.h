#pragma once
// The preferences window. It edits the live settings (appSettings) and the
// live theme (appColorFont) in place, holding no copy, so every change takes
// effect at once and reaches the files at the next save: its Save button, a
// change of the copy buffer, or quitting.
//
// Pages: the list theme (six colours, the extension colour rules, two fonts,
// the built-in presets and theme files), the view options (nine switches,
// the pane widths, the preview types), the hotkeys, and the text editor
// with the copy buffer. Made once by the shell and kept for the run.
//
// Split by concern: ConfigPanel.cpp (the window and its loading),
// ConfigPanelTheme.cpp (colours, fonts, rules, presets, theme files),
// ConfigPanelOptions.cpp (switches, widths, editor, preview types, copy
// buffer, save and reset) and ConfigPanelHotkeys.cpp (the hotkey page and
// its sheet). Main thread only.
#include "model/ExtColor.h"
#include "model/Hotkey.h"

#include <QDialog>
#include <QList>
#include <QTimer>
#include <functional>

class ColorFont;
class ColorWell;
class HotkeyView;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

// What the window asks of the application.
struct ConfigPanelHost {
    // Re-applies the theme and settings to the panes and the tree and
    // rewrites the function-key titles.
    std::function<void()> reloadConfigAll;
    std::function<void(bool showTree)> reloadPanes;
    // A shell command by its action name, with the sender; the view
    // switches go through the shell's own commands.
    std::function<void(const QString& action, QObject* sender)> performCommand;
    std::function<bool(const QString& action)> isCommandAvailable;
    // The shell's cmdSavePreferences:.
    std::function<void()> savePreferences;
    std::function<bool()> isFileJobRunning;
    std::function<void()> bringAllFileJobs;
    std::function<void()> updateButtonsText;
    // The file lists' context menu.
    std::function<QMenu*()> menuPopup;
    // After a reset: the settings in memory must not be written back, and
    // the program starts again (relaunchApplication ends this process).
    std::function<void()> clearSaveSettingsOnQuit;
    std::function<void()> relaunch;
};

class ConfigPanel : public QDialog {
    Q_OBJECT
public:
    ConfigPanel(ConfigPanelHost host, QWidget* mainWindow = nullptr);
    ~ConfigPanel() override;

    // Centres the window on the main window, shows it and brings it up.
    void showWindow();

    // --- The theme ---------------------------------------------------------------
    ColorWell* backgroundColor = nullptr;
    ColorWell* backgroundColorAlternated = nullptr;
    ColorWell* cursorColor = nullptr;
    ColorWell* textColor = nullptr;
    ColorWell* textColorMarked = nullptr;
    ColorWell* directoryColor = nullptr;
    ColorWell* extensionColor = nullptr;
    QPushButton* fontButton = nullptr;
    QPushButton* fontButtonSelected = nullptr;
    QCheckBox* chkExtColor = nullptr;
    QPushButton* addExtColor = nullptr;
    QPushButton* removeExtColor = nullptr;
    QPushButton* editExtColor = nullptr;
    QTableView* extColorView = nullptr;
    QComboBox* comboPresets = nullptr;
    QPushButton* butLoadTheme = nullptr;
    QPushButton* butSaveTheme = nullptr;
    // The one-line sheet of a new rule.
    QDialog* inputTextPanel = nullptr;
    QLabel* txtInputMsg = nullptr;
    QLineEdit* txtInputResult = nullptr;
    // The theme's own rules, edited in place.
    static QList<ExtColor>& listExtColors();

    // --- The hotkeys (ConfigPanelHotkeys.cpp) -------------------------------------
    HotkeyView* hotkeyView = nullptr;
    QPushButton* butResetHotkeys = nullptr;
    QDialog* hotkeyPanel = nullptr;
    QCheckBox* chkCommandFlag = nullptr; // Ctrl
    QCheckBox* chkOptionFlag = nullptr;  // Alt
    QCheckBox* chkShiftFlag = nullptr;
    QCheckBox* chkControlFlag = nullptr; // Meta
    QComboBox* comboKey = nullptr;
    // The settings' own hotkey list (made empty when the settings have none).
    static QList<Hotkey>& listHotkeys();

    // --- Options ---------------------------------------------------------------------
    QLineEdit* txtEditorPath = nullptr;
    QPushButton* butEditorBrowse = nullptr;
    QCheckBox* chkShowHidden = nullptr;
    QCheckBox* chkFolderThumbnail = nullptr;
    QCheckBox* chkShowTree = nullptr;
    QCheckBox* chkFillCursorColor = nullptr;
    QCheckBox* chkPackageDir = nullptr;
    QCheckBox* chkCursorInactive = nullptr;
    QCheckBox* chkEmbraceDir = nullptr;
    QCheckBox* chkThumbnailViewAuto = nullptr;
    QCheckBox* chkJustAddedFirst = nullptr;
    QLineEdit* txtPreviewOpenTypes = nullptr;
    QPushButton* butPreviewOpenTypesReset = nullptr;
    QLineEdit* txtLeftPane = nullptr;
    QLineEdit* txtCenterPane = nullptr;
    QLineEdit* txtRightPane = nullptr;
    QPushButton* butApply = nullptr;
    QComboBox* copyBufferSize = nullptr;
    QPushButton* butSaveSettings = nullptr;
    QPushButton* butResetSettings = nullptr;
    QTabWidget* pages = nullptr;

    // The copy-buffer item for a buffer of that many bytes: below 3 MiB
    // "2MB", up to 4 "4MB", 8 "8MB", 16 "16MB", 32 "32MB", anything larger
    // "4MB".
    static int copyBufferIndexForBytes(quint64 bytes);
    // The list of extensions that open in the preview window by default.
    static QString defaultPreviewOpenTypes();

public Q_SLOTS:
    // The theme controls show the theme.
    void loadColorFont(const ColorFont& theme);
    // A well changed: the theme takes the colour (the extension well: the
    // selected rule; nothing without one), the presets show their last item,
    // and the panes hear of it at most once a frame.
    void changeColor(ColorWell* sender);
    void changeAttributes() {}
    // The font chooser's answers; its size number is the theme's pixel size.
    void changeFontDefault(const QFont& font);
    void changeFontSelected(const QFont& font);
    void cmdFontChange();
    void cmdFontSelChange();
    void cmdExtColor();
    void cmdAdd();
    void cmdRemove();
    void cmdEdit();
    // End whichever sheet is up: the hotkey sheet, else the rule sheet.
    void cmdInputOK();
    void cmdInputCancel();
    void showInputTextSheet(const QString& prompt);
    // Item 0 to 6 loads that built-in theme; any other item does nothing.
    void comboBoxSelectionDidChange(int index);
    void cmdLoadThemeFile();
    void cmdSaveThemeFile();
    // What the theme file choosers do with the path chosen.
    void openThemeFile(const QString& path);
    void saveThemeFile(const QString& path);

    void cmdEditorBrowse();
    // What the editor chooser does with the desktop entry chosen.
    void takeEditorPath(const QString& path);
    void cmdSaveSettings();
    void cmdResetSettings();
    // A view switch's box was clicked: its shell command flips the setting.
    void cmdViewSwitch(QAbstractButton* box);
    void cmdApplyViews();
    void cmdChangedCopyBufferSize(int index);
    void cmdPreviewOpenTypes();
    void cmdPreviewOpenTypesReset();

    void doubleClickInHotkeyView();
    void showHotkeySheet();
    void cmdResetHotkeys();

    void windowWillClose() {}

Q_SIGNALS:
    // After each reloadConfigAll the window asked for (tests count them).
    void configReloaded();

private:
    class RuleModel;

    QWidget* buildThemePage();
    QWidget* buildViewPage();
    QWidget* buildHotkeyPage();
    QWidget* buildGeneralPage();
    QLayout* sheetButtons(QDialog* sheet);
    void buildInputTextSheet();
    void buildHotkeySheet();
    void windowDidLoad();

    // Theme helpers (ConfigPanelTheme.cpp).
    void selectLastPreset();
    void reloadConfigAll();
    void scheduleReloadConfigAll();
    void rulesChanged();
    void ruleSelectionChanged();
    void updateRuleControls();
    void takeTheme(const ColorFont& theme);
    void openFontChooser(bool selectedFont);
    void retitleFontButtons();
    void paintRuleTable();
    int selectedRule() const;

    // Options helpers (ConfigPanelOptions.cpp).
    void syncViewSwitches();
    void updateWidthFields();
    void selectCopyBufferItem();

    ConfigPanelHost host_;
    QWidget* mainWindow_ = nullptr;
    RuleModel* ruleModel_ = nullptr;
    // Colour bursts from the chooser: one reloadConfigAll per frame.
    QTimer reloadTimer_;
};
