/*
 * Stacks rows downward from a running bottom edge, where each label and its field advance the same
 * column, and splits a row into a field and a square.
 */
#include "ui/FormRows.h"

namespace velotrix {

QRect RowColumn::next(int fontHeight) {
    const QRect row(m_left, m_bottom + rowGap, m_width, fontHeight + rowPadding);
    // QRect::bottom() is inclusive, hence the 1: with top 20 and font height 14, the row covers 23
    // to 42 and the next starts at 46.
    m_bottom = row.bottom() + 1;
    return row;
}

std::vector<FormRow> formRows(int clientWidth, int top, int labelFontHeight, int fieldFontHeight,
                              int count) {
    std::vector<FormRow> rows;
    RowColumn column(top, formSideMargin, clientWidth - 2 * formSideMargin);
    for (int index = 0; index < count; ++index) {
        FormRow row;
        row.label = column.next(labelFontHeight);
        row.field = column.next(fieldFontHeight);
        rows.push_back(row);
    }
    return rows;
}

RevealPlaces revealPlaces(QRect row, int gap) {
    const int side = row.height();
    QRect field = row;
    field.setWidth(row.width() - side - gap);
    return {field, QRect(row.right() - side + 1, row.top(), side, side)};
}

} // namespace velotrix
