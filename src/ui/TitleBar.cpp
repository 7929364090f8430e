/*
 * Builds the title row as a static text in the title slot's caption style.
 */
#include "ui/TitleBar.h"

namespace velotrix {

TitleBar::TitleBar(const QString& text, QRect rect, QWidget* parent, const StyleCache& styles)
    : StaticText(text, rect, parent, titleBarControlId) {
    setCaptionStyle(captionStyleOf(styles, StyleSlot::Title));
}

} // namespace velotrix
