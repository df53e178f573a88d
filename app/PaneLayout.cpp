/*
 * Clamps the three shares, splits the width by one of three rules, then clamps the results, so a
 * divider wider than a pane's part gives 0.
 */
#include "app/PaneLayout.h"

#include <algorithm>

PaneWidths paneWidths(double width, double divider, qint64 leftShare, qint64 treeShare, qint64 rightShare,
                      bool showTree)
{
    const double left = double(std::max<qint64>(leftShare, 0));
    const double tree = double(std::max<qint64>(treeShare, 0));
    const double right = double(std::max<qint64>(rightShare, 0));
    PaneWidths widths;
    if (showTree) {
        widths.left = width * left / 100.0 - divider;
        widths.tree = width * tree / 100.0;
        widths.right = width * right / 100.0 - divider;
    } else if (100.0 - tree <= 0.0 || left + right <= 0.0) {
        widths.left = widths.right = width / 2.0 - divider;
    } else {
        // Dividing by what the tree leaves spreads its share over the panes: width 1000, divider 1
        // and shares 40, 20, 40 give 1000 * 40 / 80 - 1 = 499 each.
        widths.left = width * left / (100.0 - tree) - divider;
        widths.right = width * right / (100.0 - tree) - divider;
    }
    widths.left = std::max(widths.left, 0.0);
    widths.tree = std::max(widths.tree, 0.0);
    widths.right = std::max(widths.right, 0.0);
    return widths;
}
