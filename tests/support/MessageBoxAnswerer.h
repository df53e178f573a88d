#pragma once
// Answers the program's modal message boxes while a test waits in a call that
// runs one: it looks for the box on a short timer, notes what it asked, and
// presses a key or a button. No fixed sleeps: the box is answered as soon as
// it is up.
#include "util/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

class MessageBoxAnswerer : public QObject {
public:
    enum class Answer { PressReturn, ClickFirstButton, ClickSecondButton };
    // Decides per box: YES presses the first button ("OK" or "Yes").
    using Decide = std::function<bool(const QString& title, const QString& message)>;

    explicit MessageBoxAnswerer(Answer answer)
        : answer_(answer)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { answerShownBox(); });
        timer_.start();
    }
    explicit MessageBoxAnswerer(Decide decide)
        : MessageBoxAnswerer(Answer::ClickFirstButton)
    {
        decide_ = std::move(decide);
    }
    // Every box answered alike: the first button, or the second.
    static MessageBoxAnswerer always(bool yes)
    {
        return MessageBoxAnswerer(yes ? Answer::ClickFirstButton : Answer::ClickSecondButton);
    }
    MessageBoxAnswerer(MessageBoxAnswerer&&) = delete;

    // Called while the box is up, before it is answered.
    std::function<void()> whileShown;

    QStringList titles;
    QStringList messages;
    int count() const { return static_cast<int>(titles.size()); }

private:
    void answerShownBox()
    {
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || answered_.contains(box))
            return;
        answered_.append(box);
        titles << box->windowTitle();
        messages << box->message->text();
        if (whileShown)
            whileShown();
        if (decide_) {
            (decide_(titles.last(), messages.last()) ? box->buttonOK : box->buttonCancel)->click();
            return;
        }
        switch (answer_) {
        case Answer::PressReturn:
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            break;
        case Answer::ClickFirstButton:
            box->buttonOK->click();
            break;
        case Answer::ClickSecondButton:
            box->buttonCancel->click();
            break;
        }
    }

    Answer answer_;
    Decide decide_;
    QTimer timer_;
    QList<QPointer<MessageBox>> answered_;
};
