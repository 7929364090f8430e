/*
 * Computes label and field rectangles by moving one y position down the form, adding a gap before
 * each rectangle and its height after it.
 */
#include "screens/FormRows.h"

namespace velotrix {

namespace {
constexpr int rowGap = 3;
constexpr int rowPadding = 6;
} // namespace

std::vector<FormRow> formRows(int clientWidth, int top, int labelFontHeight, int fieldFontHeight,
                              int count) {
    std::vector<FormRow> rows;
    const int width = clientWidth - 2 * formSideMargin;
    int y = top;
    // With top 30 and font heights 14 and 16, the first label lies at y 33, 20 high, its field at
    // 56, 22 high, and the next label starts at 81.
    for (int index = 0; index < count; ++index) {
        FormRow row;
        y += rowGap;
        row.label = QRect(formSideMargin, y, width, labelFontHeight + rowPadding);
        y += row.label.height() + rowGap;
        row.field = QRect(formSideMargin, y, width, fieldFontHeight + rowPadding);
        y += row.field.height();
        rows.push_back(row);
    }
    return rows;
}

} // namespace velotrix
