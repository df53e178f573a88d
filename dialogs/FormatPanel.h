#pragma once
// The image format dialog: one button per format, each answering OK with its
// format at once. typeFormat: 0 jpeg, 1 png, 2 gif, 3 tiff, 4 bmp, 5 icns;
// OK without a choice leaves 0. The preview window's save-as tool reads it
// (any other value means png there).
#include "dialogs/ModalPanel.h"

class FormatPanel : public ModalPanel {
    Q_OBJECT
public:
    explicit FormatPanel(QWidget* mainWindow = nullptr);

    // The format buttons carry their format number in the property "tag".
    static constexpr const char* tagProperty = "tag";

    qint64 typeFormat = 0;

public Q_SLOTS:
    // sender: a format button; its tag becomes typeFormat, then OK.
    void cmdFormat(QObject* sender);
};
