/*
 * Draws a focus band in a colour chosen for its contrast with the picture beneath it.
 * averageEdgeColor samples that picture along the edge, contrastRatio compares colours, and
 * focusFrameColor decides. setColors and setArea both decide anew from the stored values, so they
 * may be called in either order. The frame filters its control's events to follow size and focus,
 * and paintEvent just uses the colour already decided.
 */
#include "ui/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace velotrix {

namespace {

// Converts an sRGB channel to linear light: 0 gives 0, 255 gives 1, and 10 (0.039 of full) falls
// in the straight part near black and gives about 0.003.
double linearChannel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(QColor color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) +
           0.0722 * linearChannel(rgb.blue());
}

} // namespace

double contrastRatio(QColor first, QColor second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // Adding 0.05 keeps the divisor above zero: white and black give 1.05 / 0.05 = 21. Taking the
    // larger value on top makes the order of the arguments irrelevant.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor averageEdgeColor(const QImage& image, QRect area) {
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty()) {
        return {};
    }
    // Halves are rounded up so that the bands of a small area leave no gap: 3 pixels wide gives
    // band 2 and an empty core, so every pixel counts. A 10 x 10 area has a 6 x 6 core and
    // averages the other 64 pixels. The band is at least 1 here, so count cannot end at zero.
    const int band =
        std::min({focusFrameWidth, (inside.width() + 1) / 2, (inside.height() + 1) / 2});
    const QRect core = inside.adjusted(band, band, -band, -band);
    // The pictures behind controls come in these formats, read straight from their rows;
    // any other is read pixel by pixel.
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    long long red = 0;
    long long green = 0;
    long long blue = 0;
    long long count = 0;
    const auto add = [&](QRgb pixel) {
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
        ++count;
    };
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = direct ? reinterpret_cast<const QRgb*>(image.constScanLine(y)) : nullptr;
        const bool coreRow = y >= core.top() && y <= core.bottom() && !core.isEmpty();
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (coreRow && x == core.left()) {
                // Skips the core in one step: in a 10-pixel row starting at 0, x jumps from 2 to 7
                // and the loop goes on at 8.
                x = core.right();
                continue;
            }
            if (!direct) {
                add(image.pixel(x, y));
            } else {
                // Premultiplied channels are scaled down by alpha and would make the average too
                // dark.
                add(premultiplied ? qUnpremultiply(row[x]) : row[x]);
            }
        }
    }
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                  static_cast<int>(blue / count));
}

QColor focusFrameColor(QColor preferred, const QImage& under, QRect area) {
    if (under.isNull()) {
        return preferred;
    }
    // area is in logical pixels; the picture may have more (its device pixel ratio).
    const qreal ratio = under.devicePixelRatio();
    // At ratio 1.5 an area at (10, 4) of 100 x 20 becomes (15, 6) of 150 x 30.
    const QRect inPixels =
        area.isNull() ? under.rect()
                      : QRect(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                              QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
    const QColor behind = averageEdgeColor(under, inPixels);
    // An area that misses the picture has no average colour, and preferred is kept.
    if (!behind.isValid() || contrastRatio(preferred, behind) >= focusFrameMinimumContrast) {
        return preferred;
    }
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // Behind a mid grey (128, 128, 128) black reaches about 5.3 and white about 3.9, so black is
    // taken; a tie also goes to black.
    return contrastRatio(black, behind) >= contrastRatio(white, behind) ? black : white;
}

// m_color starts as a copy of m_preferred, which relies on m_preferred being declared before it in
// the class.
FocusFrame::FocusFrame(QWidget& control)
    : QFocusFrame(&control), m_control(control),
      m_preferred(control.palette().color(QPalette::Active, QPalette::Highlight)),
      m_color(m_preferred) {
    // Clicks pass through to the control, which the frame covers completely.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    control.installEventFilter(this);
    setGeometry(control.rect());
    setVisible(control.hasFocus());
}

void FocusFrame::setColors(QColor preferred, const QImage& under) {
    m_preferred = preferred;
    m_under = under;
    m_color = focusFrameColor(m_preferred, m_under, m_area);
    update();
}

void FocusFrame::setArea(QRect area) {
    m_area = area;
    m_color = focusFrameColor(m_preferred, m_under, m_area);
    update();
}

QRect FocusFrame::frameRect() const {
    return m_area.isNull() ? rect() : m_area;
}

void FocusFrame::follow() {
    // The frame is the control's child, so it takes rect(), which starts at (0, 0), and not the
    // control's geometry in its parent.
    setGeometry(m_control.rect());
    if (m_control.hasFocus()) {
        show();
        // Over the control's own children, also those made after the frame.
        raise();
    } else {
        hide();
    }
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        default:
            break;
        }
    }
    // The filter only watches: events it acted on go to the base class as well.
    return QFocusFrame::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect band = frameRect();
    // Four bars rather than a stroked outline: exact pixels at any device pixel ratio.
    const int side = std::min({focusFrameWidth, band.width(), band.height()});
    // QRect's bottom() and right() are the last pixels inside, hence the + 1 below: with height 20
    // from 0 and side 2, the lower bar starts at 19 - 2 + 1 = 18 and covers rows 18 and 19.
    painter.fillRect(QRect(band.left(), band.top(), band.width(), side), m_color);
    painter.fillRect(QRect(band.left(), band.bottom() - side + 1, band.width(), side), m_color);
    painter.fillRect(QRect(band.left(), band.top(), side, band.height()), m_color);
    painter.fillRect(QRect(band.right() - side + 1, band.top(), side, band.height()), m_color);
}

} // namespace velotrix
