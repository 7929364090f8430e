/*
 * Builds caption styles from slots of the style cache and paints captions with them. The text-area
 * helpers move a control's left edge, and paintCaption takes such a rectangle together with a
 * style, filling the background first and drawing the text over it.
 */
#include "ui/CaptionPainting.h"

#include <QBrush>
#include <QPainter>

namespace velotrix {

CaptionStyle captionStyleOf(const StyleCache& styles, StyleSlot slot) {
    CaptionStyle style;
    style.color = styles.color(slot);
    style.alignment = styles.alignmentCode(slot);
    setCaptionFont(style, styles, slot);
    return style;
}

void setCaptionFont(CaptionStyle& style, const StyleCache& styles, StyleSlot slot) {
    style.font = styles.font(slot);
    style.drawnFont = styles.captionFont(slot);
}

QRect titleTextRect(QRect client) {
    // A client 300 x 40 at the origin gives left edge 49 and width 251. A client no wider than its
    // height + 9 gives an invalid rectangle, for which paintCaption draws no text.
    return client.adjusted(client.height() + 9, 0, 0, 0);
}

QRect choiceTextRect(QRect client) {
    return client.adjusted(3, 0, 0, 0);
}

// A code other than Left or Right is centred.
int captionTextFlags(AlignmentCode alignment) {
    int horizontal = Qt::AlignHCenter;
    if (alignment == AlignmentCode::Left) {
        horizontal = Qt::AlignLeft;
    } else if (alignment == AlignmentCode::Right) {
        horizontal = Qt::AlignRight;
    }
    return horizontal | Qt::AlignTop;
}

void paintCaption(QPainter& painter, QRect client, const QImage& background, QRect textRect,
                  const QString& text, const CaptionStyle& style) {
    painter.save();
    if (!background.isNull()) {
        // Without this the pattern would start at the painter's origin instead of the control's
        // corner.
        painter.setBrushOrigin(client.topLeft());
        painter.fillRect(client, QBrush(background));
    }
    if (textRect.isValid() && !text.isEmpty()) {
        painter.setClipRect(textRect, Qt::IntersectClip);
        painter.setPen(style.color);
        painter.setBackgroundMode(Qt::TransparentMode);
        const int flags =
            captionTextFlags(style.alignment) | (style.wordWrap ? Qt::TextWordWrap : 0);
        const qreal scale = style.drawnFont.scale;
        if (scale > 0 && !style.wordWrap) {
            // The text rectangle in the drawn font's units, so that the alignment is the same.
            painter.setFont(style.drawnFont.font);
            // The move comes before the scaling, so the offset stays in unscaled pixels. At scale
            // 0.5 a text area 200 wide becomes 400 units, which the painter shrinks back to 200.
            painter.translate(textRect.topLeft());
            painter.scale(scale, scale);
            painter.drawText(QRectF(0, 0, textRect.width() / scale, textRect.height() / scale),
                             flags, text);
        } else {
            painter.setFont(style.font);
            painter.drawText(textRect, flags, text);
        }
    }
    painter.restore();
}

} // namespace velotrix
