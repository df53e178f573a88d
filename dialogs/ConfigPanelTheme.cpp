// The theme page: colours, fonts, extension colour rules, the built-in
// presets and theme files.
#include "dialogs/ConfigPanel.h"

#include "dialogs/ColorWell.h"
#include "model/ColorFont.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QString themeFileFilter = QStringLiteral("*.colorFont");

// The font as the chooser shows it: the theme's pixel size as its size
// number, so the number the user reads is the one the rows are drawn at.
QFont fontForChooser(const QFont& themeFont)
{
    // Counterpart of themeFontFromChooser(): a 13 pixel theme font is offered as size 13, and
    // choosing 13 gives 13 pixels again.
    QFont font = themeFont;
    font.setPointSize(themeFontPixels(themeFont));
    return font;
}

// The chooser's answer as a theme font: its size number in pixels, within
// the sizes a theme file may hold.
QFont themeFontFromChooser(const QFont& chosen)
{
    QFont font = chosen;
    // QFont holds its size either in points or in pixels and reports -1 for the other, so a font
    // set in pixels falls through to pixelSize().
    const double size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : double(chosen.pixelSize());
    // Clamped before rounding: a size of 12.5, if within the limits, becomes 13 pixels.
    // setPixelSize() also replaces the point size, so only one unit remains in the font.
    font.setPixelSize(qRound(std::clamp(size, themeFontSizeMin, themeFontSizeMax)));
    return font;
}

QString fontTitle(const QFont& font)
{
    // QFontInfo names the family actually in use, which differs from the requested one when that
    // is not installed. The number before "pt" is the pixel size, the same one the chooser shows.
    return QStringLiteral("%1, %2pt").arg(QFontInfo(font).family()).arg(themeFontPixels(font));
}

// Only builds the dialog. The caller connects fileSelected and then calls open(); the dialog
// deletes itself on closing, so the pointer must not be kept.
QFileDialog* themeFileDialog(QWidget* parent, const QString& message, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(parent, message);
    dialog->setObjectName(QStringLiteral("themeFileDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // Opening needs a file that exists, while saving must also accept a new name.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(ConfigPanel::tr("Themes (%1)").arg(themeFileFilter));
    // Added to a name typed without a suffix, so "mine" is saved as "mine.colorFont" and matches
    // the filter when loading.
    dialog->setDefaultSuffix(QStringLiteral("colorFont"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

} // namespace

// The theme's rules, one column: each rule's extensions in its own colour.
class ConfigPanel::RuleModel : public QAbstractTableModel {
public:
    // The model keeps no copy of the rules; each call reads listExtColors(). Code that changes the
    // list must therefore call reload() or repaint() afterwards. The panel is its parent and
    // deletes it.
    explicit RuleModel(ConfigPanel* panel) : QAbstractTableModel(panel), panel_(panel) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // A table has no child rows, so a valid parent yields 0.
        return parent.isValid() ? 0 : int(listExtColors().size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The list is changed before the view hears of it, as in cmdRemove(), so an index from
        // before may point past the end; it gets an empty value.
        if (!index.isValid() || index.row() >= listExtColors().size())
            return {};
        const ExtColor& rule = listExtColors().at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return rule.listExts();
        case Qt::ForegroundRole:
            return rule.color();
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || index.row() >= listExtColors().size())
            return false;
        // Taken as typed.
        listExtColors()[index.row()].setListExts(value.toString());
        // Resets the model, which takes the place of dataChanged here, then rebuilds the colour
        // table and reloads the lists.
        panel_->rulesChanged();
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
            return ConfigPanel::tr("Extensions");
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The editable flag is needed although the view has no edit triggers: without it the
        // edit() call in cmdEdit() would open no editor.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

    void reload()
    {
        // Nothing stands between the two calls because the list has already changed. A reset drops
        // the view's selection, which is why rulesChanged() remembers the row.
        beginResetModel();
        endResetModel();
    }
    void repaint()
    {
        // For changes of colour only: the selection survives, unlike with reload(). An empty list
        // is left out because it has no last row to name.
        if (rowCount({}) > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount({}) - 1, 0));
    }

private:
    ConfigPanel* panel_;
};

// A reference into the live theme, so a change lands there at once. The callers here follow it
// with reloadColorMapTable().
QList<ExtColor>& ConfigPanel::listExtColors() { return appColorFont->colorMapTable(); }

// Fills the controls of the page from a theme. The rule table, font titles and rule controls are
// taken from appColorFont instead of the argument, so the argument should be the live theme, as
// takeTheme() passes it.
void ConfigPanel::loadColorFont(const ColorFont& theme)
{
    // Done on the first call only; later calls keep the model and refresh what it shows.
    if (!ruleModel_) {
        ruleModel_ = new RuleModel(this);
        extColorView->setModel(ruleModel_);
        extColorView->setSelectionBehavior(QAbstractItemView::SelectRows);
        extColorView->setSelectionMode(QAbstractItemView::SingleSelection);
        extColorView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        extColorView->verticalHeader()->hide();
        extColorView->horizontalHeader()->setStretchLastSection(true);
        extColorView->setShowGrid(false);
        // setModel() gives the view a new selection model, so this connection can only be made
        // after it.
        connect(extColorView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ConfigPanel::ruleSelectionChanged);
    }
    backgroundColor->setColor(theme.backgroundColor());
    paintRuleTable();
    backgroundColorAlternated->setColor(theme.backgroundColorAlternated());
    cursorColor->setColor(theme.cursorColor());
    textColor->setColor(theme.textColor());
    textColorMarked->setColor(theme.textColorMarked());
    directoryColor->setColor(theme.directoryColor());
    retitleFontButtons();
    chkExtColor->setChecked(theme.bExtColor());
    updateRuleControls();
    // The theme's own switches have boxes on the view page.
    syncViewSwitches();
}

void ConfigPanel::paintRuleTable()
{
    // The rules are drawn in their colours on the lists' own background.
    QPalette colors = extColorView->palette();
    colors.setColor(QPalette::Base, appColorFont->backgroundColor());
    extColorView->setPalette(colors);
    ruleModel_->repaint();
}

void ConfigPanel::retitleFontButtons()
{
    fontButton->setText(fontTitle(appColorFont->fontDefault()));
    fontButtonSelected->setText(fontTitle(appColorFont->fontSelected()));
    // Built from the button texts, so those have to be set first.
    fontButton->setAccessibleName(tr("List Font") + QStringLiteral(": ") + fontButton->text());
    fontButtonSelected->setAccessibleName(tr("Second Font") + QStringLiteral(": ") + fontButtonSelected->text());
}

void ConfigPanel::updateRuleControls()
{
    const bool on = appColorFont->bExtColor();
    for (QWidget* control : std::initializer_list<QWidget*>{extColorView, extensionColor, addExtColor,
                                                            removeExtColor, editExtColor})
        control->setEnabled(on);
}

// Marks the theme as no longer the chosen preset after a change by hand. An empty combo gives -1,
// which selects nothing.
void ConfigPanel::selectLastPreset() { comboPresets->setCurrentIndex(comboPresets->count() - 1); }

void ConfigPanel::reloadConfigAll()
{
    // A reload still waiting on the timer is covered by this one and would only repeat it.
    reloadTimer_.stop();
    if (host_.reloadConfigAll)
        host_.reloadConfigAll();
    Q_EMIT configReloaded();
}

void ConfigPanel::scheduleReloadConfigAll()
{
    // A running timer is not started again, so a quick series of colour changes shares one reload
    // and does not keep pushing it back.
    if (!reloadTimer_.isActive())
        reloadTimer_.start();
}

// --- Colours --------------------------------------------------------------------------

void ConfigPanel::changeColor(ColorWell* sender)
{
    // Writes the well's colour into the matching field of the live theme, then leaves the preset
    // and schedules a reload. A null or unknown well, or the rule well without a selected rule,
    // returns before either.
    if (!sender)
        return;
    const QColor color = sender->color();
    ColorFont& theme = *appColorFont;
    if (sender == extensionColor) {
        const int row = selectedRule();
        if (row < 0)
            return;
        listExtColors()[row].setColor(color);
        // A repaint is enough as no row came or went, and it keeps the rule selected, so the next
        // colour from this well reaches the same rule.
        ruleModel_->repaint();
        theme.reloadColorMapTable();
    } else if (sender == backgroundColor) {
        theme.setBackgroundColor(color);
        // The rule table is drawn on this colour and reads it from the theme, hence after the
        // setter.
        paintRuleTable();
    } else if (sender == backgroundColorAlternated) {
        theme.setBackgroundColorAlternated(color);
    } else if (sender == cursorColor) {
        theme.setCursorColor(color);
    } else if (sender == textColor) {
        theme.setTextColor(color);
    } else if (sender == textColorMarked) {
        theme.setTextColorMarked(color);
    } else if (sender == directoryColor) {
        theme.setDirectoryColor(color);
    } else {
        return;
    }
    selectLastPreset();
    // Delayed, unlike the font and rule changes, because a well can send many colours in a row.
    scheduleReloadConfigAll();
}

// --- Fonts ----------------------------------------------------------------------------

void ConfigPanel::cmdFontChange() { openFontChooser(false); }

void ConfigPanel::cmdFontSelChange() { openFontChooser(true); }

void ConfigPanel::openFontChooser(bool selectedFont)
{
    // Both start from the list font.
    auto* dialog = new QFontDialog(fontForChooser(appColorFont->fontDefault()), this);
    dialog->setObjectName(QStringLiteral("fontPanel"));
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The flag decides only which slot takes the answer; a cancelled dialog emits no fontSelected
    // and leaves the theme alone.
    connect(dialog, &QFontDialog::fontSelected, this,
            selectedFont ? &ConfigPanel::changeFontSelected : &ConfigPanel::changeFontDefault);
    dialog->open();
}

// A new list font also replaces the second font, so a separate second font has to be chosen after
// it, not before.
void ConfigPanel::changeFontDefault(const QFont& font)
{
    const QFont themeFont = themeFontFromChooser(font);
    ColorFont& theme = *appColorFont;
    theme.setFontDefault(themeFont);
    theme.setFontSelected(themeFont);
    // The row height depends on both fonts and is worked out only once both are set.
    theme.setCellHeight(ColorFont::cellHeightForFonts(theme.fontDefault(), theme.fontSelected()));
    retitleFontButtons();
    reloadConfigAll();
}

void ConfigPanel::changeFontSelected(const QFont& font)
{
    ColorFont& theme = *appColorFont;
    theme.setFontSelected(themeFontFromChooser(font));
    // The list font stays, but the height must be computed again, as the new second font may need
    // another one.
    theme.setCellHeight(ColorFont::cellHeightForFonts(theme.fontDefault(), theme.fontSelected()));
    retitleFontButtons();
    reloadConfigAll();
}

// --- Extension colour rules -------------------------------------------------------------

int ConfigPanel::selectedRule() const
{
    // The view has no selection model until loadColorFont() has set the rule model; that counts as
    // no selection.
    const QModelIndexList rows =
        extColorView->selectionModel() ? extColorView->selectionModel()->selectedRows() : QModelIndexList();
    // A selection left from a longer list is treated as none, so callers may use any result of 0
    // or more as an index.
    if (rows.isEmpty() || rows.first().row() >= listExtColors().size())
        return -1;
    return rows.first().row();
}

void ConfigPanel::ruleSelectionChanged()
{
    const int row = selectedRule();
    // With nothing selected the well keeps its last colour, and changeColor() ignores it.
    if (row < 0)
        return;
    extensionColor->setColor(listExtColors().at(row).color());
    extensionColor->activate();
}

// The common end of adding, editing and removing a rule; the list must already hold the change.
void ConfigPanel::rulesChanged()
{
    // Read before the reset, which clears the selection.
    const int row = selectedRule();
    ruleModel_->reload();
    if (row >= 0 && row < listExtColors().size())
        extColorView->selectRow(row);
    // The lookup table has to match the rules before the lists are drawn again by
    // reloadConfigAll().
    appColorFont->reloadColorMapTable();
    selectLastPreset();
    reloadConfigAll();
}

void ConfigPanel::cmdExtColor()
{
    appColorFont->setBExtColor(chkExtColor->isChecked());
    // Follows the setter, since the controls are enabled by the theme's value and not by the box.
    updateRuleControls();
    reloadConfigAll();
}

// Only opens the sheet. cmdInputOK() appends the rule in the theme's text colour and calls
// rulesChanged().
void ConfigPanel::cmdAdd() { showInputTextSheet(tr("(for Example) jpg;png;gif")); }

void ConfigPanel::showInputTextSheet(const QString& prompt)
{
    txtInputMsg->setText(prompt);
    // The sheet is used again each time, so the text of the last entry has to go.
    txtInputResult->clear();
    inputTextPanel->open();
    txtInputResult->setFocus(Qt::OtherFocusReason);
}

void ConfigPanel::cmdRemove()
{
    const int row = selectedRule();
    if (row < 0)
        return;
    listExtColors().removeAt(row);
    // Otherwise rulesChanged() would select the same row again: after removing row 1 of three,
    // that is the rule formerly in row 2.
    extColorView->clearSelection();
    rulesChanged();
}

void ConfigPanel::cmdEdit()
{
    const int row = selectedRule();
    if (row < 0)
        return;
    // The typed text comes back through RuleModel::setData(), which finishes the change.
    extColorView->edit(ruleModel_->index(row, 0));
}

// --- Presets and theme files ---------------------------------------------------------------

void ConfigPanel::comboBoxSelectionDidChange(int index)
{
    const QStringList names = builtinThemeNames();
    // Covers -1 for no selection and positions past the built-in names, which leave the live theme
    // as it is.
    if (index < 0 || index >= names.size())
        return;
    if (const std::optional<ColorFont> theme = builtinTheme(names.at(index)))
        takeTheme(*theme);
}

void ConfigPanel::takeTheme(const ColorFont& theme)
{
    // The live theme is replaced whole; listExtColors() is its rule list.
    *appColorFont = theme;
    // The selection belongs to the old theme's rules and must not carry over to whichever rule now
    // has that row.
    extColorView->clearSelection();
    ruleModel_->reload();
    appColorFont->reloadColorMapTable();
    reloadConfigAll();
    // Comes after the assignment because the controls are filled partly from the argument and
    // partly from appColorFont; here both are the same object.
    loadColorFont(*appColorFont);
}

void ConfigPanel::cmdLoadThemeFile()
{
    QFileDialog* dialog = themeFileDialog(this, tr("Open Theme from File"), QFileDialog::AcceptOpen);
    connect(dialog, &QFileDialog::fileSelected, this, &ConfigPanel::openThemeFile);
    dialog->open();
}

void ConfigPanel::openThemeFile(const QString& path)
{
    // A file that is not a theme changes nothing, without a word.
    if (const std::optional<ColorFont> theme = ColorFont::readFromFile(path))
        takeTheme(*theme);
}

void ConfigPanel::cmdSaveThemeFile()
{
    QFileDialog* dialog = themeFileDialog(this, tr("Save Theme to File"), QFileDialog::AcceptSave);
    connect(dialog, &QFileDialog::fileSelected, this, &ConfigPanel::saveThemeFile);
    dialog->open();
}

// Writes the live theme, so a colour whose reload is still waiting on the timer is already
// included.
void ConfigPanel::saveThemeFile(const QString& path) { appColorFont->writeToFile(path); }
