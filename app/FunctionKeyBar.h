#pragma once
// The bar of eight function-key buttons along the bottom of the main window.
// Each button sends one command and names the key that reaches it.
#include "app/CommandValidation.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QPushButton;

class FunctionKeyBar : public QWidget {
    Q_OBJECT
public:
    // onClick receives the button's command and the button itself.
    using ClickHandler = std::function<void(const QString& action, QObject* sender)>;
    explicit FunctionKeyBar(ClickHandler onClick, QWidget* parent = nullptr);

    // Left to right, in the order of functionKeyCommands.
    QPushButton* buttonAt(int position) const { return buttons_.at(position); }
    const std::array<QPushButton*, functionKeyButtonCount>& buttons() const { return buttons_; }

    // Each button in its slot of an eighth of the width.
    void layoutButtons(int contentWidth);
    // Rewrites each title to show the key of the main menu's item for its
    // command; a button whose command has no menu item keeps its title.
    void updateButtonsText();
    void setButtonsEnabled(const std::array<bool, functionKeyButtonCount>& enabled);

    // The button's frame in the bar: the slot of an eighth of the width
    // (truncated), inset by 4 on each side, 30 high.
    static QRect buttonFrame(int position, int contentWidth);
    // The title with everything after its last "[" replaced by the shortcut
    // text and "]"; a title without "[" comes back unchanged.
    static QString rewrittenTitle(const QString& title, const QString& shortcut);

    static constexpr int barHeight = 38;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QPushButton*, functionKeyButtonCount> buttons_{};
};
