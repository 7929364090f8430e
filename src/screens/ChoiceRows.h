// The rows of the choice screens (activation mode, news links): a caption row under the title
// bar and one entry row per option, stacked as ui/FormRows.h stacks rows, across the whole
// client width.
#pragma once

#include <QRect>
#include <vector>

namespace velotrix {

struct ChoiceRows {
    QRect caption;
    std::vector<QRect> entries;
};

// titleHeight: the title bar's height; labelFontHeight and menuFontHeight: the cell heights of
// the label and menu styles in pixels.
ChoiceRows choiceRows(int clientWidth, int titleHeight, int labelFontHeight, int menuFontHeight,
                      int entryCount);

} // namespace velotrix
