// The row stack of the screens: rows stacked under the title bar, each starting 3 pixels below
// the previous one and 6 pixels taller than the font height of its section style. An input
// screen stacks a label row and its field row per input; a choice screen a caption and its
// entries. Plain geometry: a screen places its rows again from these at a new client width.
#pragma once

#include <QRect>
#include <vector>

namespace velotrix {

// Pixels between a row and the one above it.
inline constexpr int rowGap = 3;
// Pixels a row is taller than the font height of its text.
inline constexpr int rowPadding = 6;
// Pixels between the client's side edges and the rows of an input screen.
inline constexpr int formSideMargin = 3;

// A column of rows from a top edge down: each row rowGap below the previous one (the first
// rowGap below top), fontHeight + rowPadding tall, left and width as given.
class RowColumn {
public:
    RowColumn(int top, int left, int width) : m_bottom(top), m_left(left), m_width(width) {}

    QRect next(int fontHeight);
    // The bottom edge of the last row (the top before the first), exclusive.
    int bottom() const { return m_bottom; }

private:
    int m_bottom;
    int m_left;
    int m_width;
};

struct FormRow {
    QRect label;
    QRect field;
};

// count rows (none when count < 1) from top (the title bar's bottom edge), across clientWidth
// less the side margins. labelFontHeight and fieldFontHeight are the cell heights of the
// label and text field styles in pixels.
std::vector<FormRow> formRows(int clientWidth, int top, int labelFontHeight, int fieldFontHeight,
                              int count);

// A password row's field and the square of its reveal switch at the row's right end, gap
// pixels apart.
struct RevealPlaces {
    QRect field;
    QRect reveal;
};
RevealPlaces revealPlaces(QRect row, int gap = 0);

} // namespace velotrix
