// The rows of the input screens, stacked under the title bar: a label row and its field row
// per input, each starting 3 pixels below the previous one and 6 pixels taller than the font
// height of its section style.
#pragma once

#include <QRect>
#include <vector>

namespace velotrix {

struct FormRow {
    QRect label;
    QRect field;
};

// Pixels between the client's side edges and the rows.
inline constexpr int formSideMargin = 3;

// count rows (none when count < 1) from top (the title bar's bottom edge), across clientWidth
// less the side margins. labelFontHeight and fieldFontHeight are the cell heights of the
// label and text field styles in pixels.
std::vector<FormRow> formRows(int clientWidth, int top, int labelFontHeight, int fieldFontHeight,
                              int count);

} // namespace velotrix
