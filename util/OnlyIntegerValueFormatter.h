#pragma once
// A validator for numeric fields that take whole numbers only (the resize
// dialog, the preferences).
#include <QValidator>
#include <functional>

class OnlyIntegerValueFormatter : public QValidator {
    Q_OBJECT
public:
    explicit OnlyIntegerValueFormatter(QObject* parent = nullptr);

    // Acceptable when the text is empty, or when it reads as one integer
    // (leading white space, an optional sign, digits) that reaches the end of
    // the text. Anything else is refused with the system beep.
    State validate(QString& input, int& pos) const override;

    // The partial-edit rule alone, without the beep.
    static bool isPartialStringValid(const QString& text);

    // Test seam: replaces the beep (an empty function restores it).
    static void setBeepForTesting(std::function<void()> beep);
};
