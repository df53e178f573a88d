#pragma once
// The image size dialog: a new size as a percentage of the source size, or
// as a width and height in pixels, keeping the source's aspect ratio while
// typing when asked to. The preview window's resize tool sets widthSrc and
// heightSrc before showWindow and, on OK, reads radioPercentage and then
// txtPercentage or txtWidth and txtHeight (percentageValue, widthValue,
// heightValue).
#include "dialogs/ModalPanel.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class ResizePanel : public ModalPanel {
    Q_OBJECT
public:
    explicit ResizePanel(QWidget* mainWindow = nullptr);

    // The whole number a field holds; 0 when it holds none.
    static qint64 integerValue(const QLineEdit* field);
    qint64 percentageValue() const { return integerValue(txtPercentage); }
    qint64 widthValue() const { return integerValue(txtWidth); }
    qint64 heightValue() const { return integerValue(txtHeight); }

    // Enables the width and height only in size mode, the percentage only in
    // percentage mode.
    void updateControls();

    // Set before showWindow.
    qint64 widthSrc = 0;
    qint64 heightSrc = 0;
    QRadioButton* radioPercentage = nullptr;
    QRadioButton* radioResolution = nullptr;
    QCheckBox* checkKeepRatio = nullptr;
    QLineEdit* txtPercentage = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;

public Q_SLOTS:
    // Checks the input: a percentage of 1 to 200 (100 changes nothing and
    // answers as Cancel), or a width and height above 0; otherwise warns and
    // stays open.
    void cmdOK() override;
    // One mode chosen: the other is turned off.
    void cmdRadio(QRadioButton* chosen);
    // A field was typed in: with keep-ratio on, the other dimension follows.
    void controlTextDidChange(QLineEdit* field);
    void cmdChangeTextField() {}

protected:
    void windowDidLoad() override;
};
