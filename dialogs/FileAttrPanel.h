#pragma once
// The date dialog: one date and time, to be given to the selected items as
// their access and modification time. Now puts the present moment in the
// field; Touch does that and answers OK at once.
#include "dialogs/ModalPanel.h"

class QDateTimeEdit;

class FileAttrPanel : public ModalPanel {
    Q_OBJECT
public:
    explicit FileAttrPanel(QWidget* mainWindow = nullptr);

    QDateTimeEdit* dateOfItem = nullptr;

public Q_SLOTS:
    void cmdSetNow();
    void cmdTouch();
};
