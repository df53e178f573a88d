#pragma once
// Select by mask: asks for one or more file masks ("*.txt;*.md") and hands
// them back in filters. The combo offers the mask history of the settings,
// newest first, and "*.*" last. OK with "*.*" records nothing and leaves
// filters absent; any other text joins the history and is split at every
// ";" into filters.
#include "dialogs/ModalPanel.h"

#include <QStringList>
#include <optional>

class QComboBox;

class SelectPanel : public ModalPanel {
    Q_OBJECT
public:
    explicit SelectPanel(QWidget* mainWindow = nullptr);

    // The text at the top of the combo, unless the history already holds it
    // (letter case ignored); the combo then keeps at most 10 entries.
    void addCombo(const QString& text);

    QComboBox* comboFilter = nullptr;
    std::optional<QStringList> filters;

public Q_SLOTS:
    void cmdOK() override;

protected:
    void windowDidLoad() override;
};
