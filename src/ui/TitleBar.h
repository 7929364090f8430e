// The title row of a screen: the composed title picture (background with the screen icon) and
// the screen title right of the icon, in the DefaultSectionTitle style.
#pragma once

#include "ui/StaticText.h"
#include "ui/StyleCache.h"

namespace velotrix {

inline constexpr int titleBarControlId = 2000;

class TitleBar : public StaticText {
    Q_OBJECT

public:
    // The style is read from styles now, so its fonts must exist.
    TitleBar(const QString& text, QRect rect, QWidget* parent, const StyleCache& styles);

    // The picture from buildTitlePicture, at the bar's size.
    void setPicture(const QImage& picture) { setBackground(picture); }
    const QImage& picture() const { return background(); }

protected:
    QRect textRect() const override { return titleTextRect(rect()); }
};

} // namespace velotrix
