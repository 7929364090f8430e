// A static text control drawn over the screen background: its own background picture (the
// piece of the screen background under it) and a caption. It never takes the input focus.
#pragma once

#include "ui/CaptionPainting.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

namespace velotrix {

class StaticText : public QWidget {
    Q_OBJECT

public:
    // A visible child of parent at rect (parent's client coordinates), found by controlId.
    StaticText(const QString& text, QRect rect, QWidget* parent, int controlId);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    // Filled as a pattern from the control's top-left corner; null: nothing is drawn behind
    // the text.
    const QImage& background() const { return m_background; }
    void setBackground(const QImage& background);

    const CaptionStyle& captionStyle() const { return m_style; }
    void setCaptionStyle(const CaptionStyle& style);

protected:
    // Where the caption goes, in client coordinates: the whole client area.
    virtual QRect textRect() const;

    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QImage m_background;
    CaptionStyle m_style;
};

} // namespace velotrix
