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
    const QImage keyed = whiteKeyedIcon(icon);
    // An icon made for this square and ratio (ScreenBase::iconPicture) is drawn one to one;
    // any other gets plain pixel stretching, so that left-out pixels stay wholly transparent.
    painter.drawImage(
        target, keyed.size() == picture.size()
                    ? keyed
                    : keyed.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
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
