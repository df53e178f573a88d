/*
 * Builds the row of function-key buttons and keeps their titles, enabled states and places up to
 * date. Index i means the same command in initialTitles, functionKeyCommands and buttons_, and
 * each method walks them by that index. Clicks go to the handler given at construction; the shown
 * keys are read from the main menu's items whenever updateButtonsText is called, and a resize lays
 * the buttons out again.
 */
#include "app/FunctionKeyBar.h"

#include "model/MenuHotkeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// The titles the bar starts with; the bracketed part is rewritten from the
// menu at launch and after every hotkey change.
const std::array<const char*, functionKeyButtonCount> initialTitles = {
    QT_TRANSLATE_NOOP("FunctionKeyBar", "Rename [F2]"), QT_TRANSLATE_NOOP("FunctionKeyBar", "View [F3]"),
    QT_TRANSLATE_NOOP("FunctionKeyBar", "Edit [F4]"),   QT_TRANSLATE_NOOP("FunctionKeyBar", "Copy [F5]"),
    QT_TRANSLATE_NOOP("FunctionKeyBar", "Move [F6]"),   QT_TRANSLATE_NOOP("FunctionKeyBar", "New Folder [F7]"),
    QT_TRANSLATE_NOOP("FunctionKeyBar", "Trash [F8]"),  QT_TRANSLATE_NOOP("FunctionKeyBar", "Compress [F9]"),
};

} // namespace

FunctionKeyBar::FunctionKeyBar(ClickHandler onClick, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    for (int i = 0; i < functionKeyButtonCount; ++i) {
        auto* button = new QPushButton(QCoreApplication::translate("FunctionKeyBar", initialTitles.at(i)), this);
        // A click must leave the keyboard focus in the list: the command acts
        // on the view that has it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QString::fromLatin1(functionKeyCommands.at(i)));
        button->setAccessibleName(button->text());
        const QString action = QString::fromLatin1(functionKeyCommands.at(i));
        // The handler is captured by value, as the constructor's parameter is gone by the time of
        // a click.
        connect(button, &QPushButton::clicked, this, [onClick, action, button] {
            if (onClick)
                onClick(action, button);
        });
        buttons_.at(i) = button;
    }
}

QRect FunctionKeyBar::buttonFrame(int position, int contentWidth)
{
    // Whole-number division: a width of 1003 gives slots of 125, so button 2 starts at 2 * 125 + 4
    // = 254 and is 117 wide, and 3 pixels stay unused at the right.
    const int slot = contentWidth / functionKeyButtonCount;
    return QRect(position * slot + 4, 4, slot - 8, 30);
}

QString FunctionKeyBar::rewrittenTitle(const QString& title, const QString& shortcut)
{
    // "Copy [F5]" with the shortcut "F6" keeps "Copy [" and becomes "Copy [F6]".
    const qsizetype bracket = title.lastIndexOf(QLatin1Char('['));
    if (bracket < 0)
        return title;
    return title.left(bracket + 1) + shortcut + QLatin1Char(']');
}

void FunctionKeyBar::layoutButtons(int contentWidth)
{
    for (int i = 0; i < functionKeyButtonCount; ++i)
        buttons_.at(i)->setGeometry(buttonFrame(i, contentWidth));
}

void FunctionKeyBar::updateButtonsText()
{
    for (int i = 0; i < functionKeyButtonCount; ++i) {
        const QAction* item = menuItemWithAction(QString::fromLatin1(functionKeyCommands.at(i)));
        if (!item)
            continue;
        // Stays empty when the item's shortcut yields no key. The title then ends in "[]", and the
        // bracket that remains lets a later call put a key back.
        QString shortcut;
        if (const std::optional<KeyEquivalent> key = keyEquivalentForKeySequence(item->shortcut()))
            shortcut = shortcutText(key->key, key->mask);
        QPushButton* button = buttons_.at(i);
        button->setText(rewrittenTitle(button->text(), shortcut));
        button->setAccessibleName(button->text());
    }
}

void FunctionKeyBar::setButtonsEnabled(const std::array<bool, functionKeyButtonCount>& enabled)
{
    for (int i = 0; i < functionKeyButtonCount; ++i)
        buttons_.at(i)->setEnabled(enabled.at(i));
}

void FunctionKeyBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width comes from the event, which carries the new size.
    layoutButtons(event->size().width());
}
