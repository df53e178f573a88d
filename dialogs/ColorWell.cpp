/*
 * Lets many colour buttons share one QColorDialog by keeping the dialog and the well it edits in a
 * single static Chooser. A colour set by the program goes through setColor and stays silent, while
 * one picked in the dialog goes through takeChoice and emits colorChanged. Signal blockers around
 * each setCurrentColor keep the first path from turning into the second.
 */
#include "dialogs/ColorWell.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

namespace {

constexpr int kSwatchInset = 5;

struct Chooser {
    QPointer<QColorDialog> dialog;
    QPointer<ColorWell> target;
};

Chooser& shared()
{
    static Chooser chooser;
    return chooser;
}

} // namespace

ColorWell::ColorWell(const QString& title, QWidget* parent) : QPushButton(parent)
{
    setAccessibleName(title);
    setToolTip(title);
    setAutoDefault(false);
    setMinimumSize(44, 24);
    connect(this, &QPushButton::clicked, this, &ColorWell::openChooser);
}

ColorWell::~ColorWell()
{
    // The QPointer would clear itself only later, in the base class destructors; a half-destroyed
    // well must not stay the target.
    if (shared().target == this)
        shared().target = nullptr;
}

void ColorWell::setColor(const QColor& color)
{
    color_ = color;
    update();
    if (isActive() && shared().dialog && shared().dialog->isVisible()) {
        const QSignalBlocker quiet(shared().dialog.data());
        shared().dialog->setCurrentColor(color);
    }
}

void ColorWell::activate()
{
    // update() only schedules a repaint, so the previous well paints after the target has moved
    // and loses its highlight frame.
    if (ColorWell* previous = shared().target; previous && previous != this)
        previous->update();
    shared().target = this;
    update();
    if (QColorDialog* dialog = shared().dialog; dialog && dialog->isVisible()) {
        const QSignalBlocker quiet(dialog);
        dialog->setCurrentColor(color_);
    }
}

bool ColorWell::isActive() const { return shared().target == this; }

void ColorWell::openChooser()
{
    Chooser& chooser = shared();
    if (!chooser.dialog) {
        // Our own widget dialog, owned by no window: it stays while the
        // wells' windows come and go, and never blocks them.
        auto* dialog = new QColorDialog;
        dialog->setObjectName(QStringLiteral("colorPanel"));
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        dialog->setOption(QColorDialog::NoButtons);
        dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        dialog->setModal(false);
        // Otherwise an open chooser would keep the program running after its last main window
        // closed.
        dialog->setAttribute(Qt::WA_QuitOnClose, false);
        // The dialog has no parent to delete it, so it goes when the event loop ends.
        connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
        connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor& color) {
            // The target is looked up at each change, not captured, so this one connection serves
            // whichever well is active.
            if (ColorWell* well = shared().target)
                well->takeChoice(color);
        });
        chooser.dialog = dialog;
    }
    activate();
    {
        // activate() skips a hidden dialog, so the colour is set here before showing.
        const QSignalBlocker quiet(chooser.dialog.data());
        chooser.dialog->setCurrentColor(color_);
    }
    chooser.dialog->show();
    chooser.dialog->raise();
    chooser.dialog->activateWindow();
}

QColorDialog* ColorWell::chooser() { return shared().dialog; }

void ColorWell::takeChoice(const QColor& color)
{
    if (!color.isValid() || color == color_)
        return;
    // Stored before the signal, so that a slot calling color() gets the new value.
    color_ = color;
    update();
    Q_EMIT colorChanged(this);
}

void ColorWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
    // A well that stands for nothing yet (no rule chosen) shows no colour.
    if (color_.isValid())
        painter.fillRect(swatch, color_);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (isActive()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}
