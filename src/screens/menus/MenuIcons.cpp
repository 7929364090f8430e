#include "screens/menus/MenuIcons.h"

#include "ui/Pictures.h"

#include <QPainter>
#include <utility>

namespace velotrix {

QImage whiteKeyedIcon(const QImage& icon) {
    return whiteKeyed(icon);
}

QImage composeMenuIcon(const QImage& screenBackground, QRect square, const QImage& icon) {
    QImage picture = buildControlBackground(screenBackground, square);
    if (picture.isNull() || icon.isNull()) {
        return picture;
    }
    QPainter painter(&picture);
    const QRect target(QPoint(0, 0), square.size());
    if (isMadeIcon(icon, picture.size())) {
        // Made for this square and ratio (ScreenBase::iconPicture): drawn one to one.
        painter.drawImage(target, icon);
    } else {
        // Plain pixel stretching of any other icon, so that left-out pixels stay wholly
        // transparent.
        painter.drawImage(target, whiteKeyedIcon(icon).scaled(picture.size(), Qt::IgnoreAspectRatio,
                                                              Qt::FastTransformation));
    }
    return picture;
}

QImage withSelectionFrame(QImage picture, Rgb borderColor) {
    return withFrame(std::move(picture), borderColor);
}

QImage composeMenuIcon(const QImage& screenBackground, QRect square, const QImage& icon,
                       bool selected, Rgb borderColor) {
    QImage picture = composeMenuIcon(screenBackground, square, icon);
    return selected ? withSelectionFrame(std::move(picture), borderColor) : picture;
}

} // namespace velotrix
