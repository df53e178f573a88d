#pragma once
// The widths of the main window's split view: the left pane, the folder
// tree and the right pane, from the settings' shares in percent.
#include <QtGlobal>

struct PaneWidths {
    double left = 0.0;
    double tree = 0.0; // 0 while the tree is hidden
    double right = 0.0;
    bool operator==(const PaneWidths&) const = default;
};

// With the tree shown, each part gets its share of the width, the panes
// less one divider each. With it hidden, the panes share the whole width in
// the ratio of their own shares, less one divider each; when those shares
// leave nothing to divide (the tree's share is 100 or more, or both panes'
// are 0) the panes get half each. A negative share counts as 0, and no
// width is below 0.
PaneWidths paneWidths(double width, double divider, qint64 leftShare, qint64 treeShare, qint64 rightShare,
                      bool showTree);
