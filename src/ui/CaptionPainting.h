// The painting shared by the title bar and the static controls: a background picture filled as
// a pattern from the control's top-left corner, and a caption over it in a section style.
#pragma once

#include "ui/StyleCache.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace velotrix {

struct CaptionStyle {
    QFont font;
    QColor color = Qt::black;
    AlignmentCode alignment = AlignmentCode::Left;
    // Long texts break between words onto further lines (message rows); off for titles.
    bool wordWrap = false;
    // The font a caption without word wrap is drawn in, scaled to font's size (the style
    // cache's captionFont); scale 0 draws in font. Wrapped texts are always drawn in font,
    // whose own metrics their line breaks were laid out with.
    CaptionFont drawnFont;
};

// Font, colour and alignment of a slot of the style cache.
CaptionStyle captionStyleOf(const StyleCache& styles, StyleSlot slot);

// Gives style the slot's font, drawn as the style cache draws the slot's captions.
void setCaptionFont(CaptionStyle& style, const StyleCache& styles, StyleSlot slot);

// The title bar's text area: the client rectangle with its left edge moved right by the client
// height + 9 pixels, clear of the icon square drawn at (3, 3).
QRect titleTextRect(QRect client);

// A choice entry's text area: the left edge moved right by 3 pixels.
QRect choiceTextRect(QRect client);

// Qt text flags: the horizontal alignment of the code, laid out from the top edge; a line break
// in the text starts a new line, and no other wrapping takes place.
int captionTextFlags(AlignmentCode alignment);

// Fills client with background tiled from the client's top-left (nothing when it is null, so
// what lies under the control shows), then draws text in textRect, clipped to textRect, on a
// transparent background.
void paintCaption(QPainter& painter, QRect client, const QImage& background, QRect textRect,
                  const QString& text, const CaptionStyle& style);

} // namespace velotrix
