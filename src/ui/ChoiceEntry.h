// One option of a choice screen: a static control in the DefaultSectionMenu style whose
// background is cut from the screen background, with a one-pixel frame in the catalogue's
// border colour when it is the selected entry. A tap reports the entry's identifier.
#pragma once

#include "custom/LabelStyle.h"
#include "ui/StaticText.h"
#include "ui/StyleCache.h"

namespace velotrix {

class ChoiceEntry : public StaticText {
    Q_OBJECT

public:
    // The style is read from styles now, so its fonts must exist.
    ChoiceEntry(const QString& text, QRect rect, QWidget* parent, int controlId,
                const StyleCache& styles, Rgb borderColor);

    // The screen's scaled background, in the parent's client coordinates.
    void setSourceBackground(const QImage& screenBackground);

    // Cuts the entry's background from the source background under its geometry, framed when
    // selected, and repaints.
    void drawState(bool selected);
    bool isDrawnSelected() const { return m_selected; }

signals:
    // A press and release inside the entry; the screen handles it as the command controlId.
    void tapped(int controlId);

protected:
    QRect textRect() const override { return choiceTextRect(rect()); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_sourceBackground;
    Rgb m_borderColor;
    bool m_selected = false;
    bool m_pressed = false;
};

} // namespace velotrix
