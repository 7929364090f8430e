#include "ui/CaptionPainting.h"

#include <QBrush>
#include <QPainter>

namespace velotrix {

CaptionStyle captionStyleOf(const StyleCache& styles, StyleSlot slot) {
    return {styles.font(slot), styles.color(slot), styles.alignmentCode(slot)};
}

QRect titleTextRect(QRect client) {
    return client.adjusted(client.height() + 9, 0, 0, 0);
}

QRect choiceTextRect(QRect client) {
    return client.adjusted(3, 0, 0, 0);
}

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
        painter.setBrushOrigin(client.topLeft());
        painter.fillRect(client, QBrush(background));
    }
    if (textRect.isValid() && !text.isEmpty()) {
        painter.setClipRect(textRect, Qt::IntersectClip);
        painter.setFont(style.font);
        painter.setPen(style.color);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(
            textRect, captionTextFlags(style.alignment) | (style.wordWrap ? Qt::TextWordWrap : 0),
            text);
    }
    painter.restore();
}

} // namespace velotrix
