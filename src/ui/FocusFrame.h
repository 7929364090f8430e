// The keyboard-focus frame of the controls that paint themselves over the screen background: a
// band along the control's edge, shown only while the control has the keyboard focus, in a
// colour that stands out against what lies under it. It is a see-through child laid over the
// whole control (a focus frame to assistive technology, which leaves it out), so it shows also
// over the controls' own children (the editor of a time field, the viewport of a multi-line
// field) and never changes how an unfocused control looks.
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QImage>
#include <QRect>

namespace velotrix {

// The band's width in logical pixels; painting scales it with the device pixel ratio.
inline constexpr int focusFrameWidth = 2;

// The contrast ratio of two colours as for text and user-interface components: 1 (equal
// luminance) to 21 (black and white); their alpha is ignored.
double contrastRatio(QColor first, QColor second);

// The least ratio at which a frame counts as visible against its neighbours (the usual one for
// user-interface components).
inline constexpr double focusFrameMinimumContrast = 3.0;

// The average colour of the band of width focusFrameWidth (in the image's own pixels) along the
// edge of area within image; invalid when the band lies outside the image.
QColor averageEdgeColor(const QImage& image, QRect area);

// preferred when it reaches focusFrameMinimumContrast against the average colour of the band
// it covers in under (the control's picture without a focus frame, from its top-left corner;
// area in logical pixels, mapped to the picture's own by its device pixel ratio);
// else black or white, whichever stands out more. preferred when under is null.
QColor focusFrameColor(QColor preferred, const QImage& under, QRect area);

class FocusFrame : public QFocusFrame {
    Q_OBJECT

public:
    // A child of control (which owns it), over its whole area; hidden until it has the focus.
    explicit FocusFrame(QWidget& control);

    // The frame's colour: preferred, checked against under (see focusFrameColor).
    void setColors(QColor preferred, const QImage& under);
    // Where the band runs, in the control's coordinates; null: the control's whole area.
    void setArea(QRect area);

    QColor color() const { return m_color; }
    QRect frameRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QWidget& m_control;
    QColor m_preferred;
    QImage m_under;
    QColor m_color;
    QRect m_area;
};

} // namespace velotrix
