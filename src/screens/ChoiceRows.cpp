/*
 * Takes the caption and then one row per entry from a single RowColumn, so the call order is the
 * stacking order; an entryCount of zero or less leaves only the caption.
 */
#include "screens/ChoiceRows.h"

#include "ui/FormRows.h"

namespace velotrix {

ChoiceRows choiceRows(int clientWidth, int titleHeight, int labelFontHeight, int menuFontHeight,
                      int entryCount) {
    ChoiceRows rows;
    RowColumn column(titleHeight, 0, clientWidth);
    rows.caption = column.next(labelFontHeight);
    for (int entry = 0; entry < entryCount; ++entry) {
        rows.entries.push_back(column.next(menuFontHeight));
    }
    return rows;
}

} // namespace velotrix
