#include "ui/StyleCache.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace velotrix {

SectionStyle sectionStyleOf(StyleSlot slot) {
    switch (slot) {
    case StyleSlot::Menu:
        return SectionStyle::Menu;
    case StyleSlot::Title:
        return SectionStyle::Title;
    case StyleSlot::OutputMessage:
        return SectionStyle::OutputMessage;
    case StyleSlot::Label:
        return SectionStyle::Label;
    case StyleSlot::TextField:
        return SectionStyle::TextField;
    case StyleSlot::TextMessage:
        return SectionStyle::TextMessage;
    case StyleSlot::BottomMessage:
        return SectionStyle::BottomMessage;
    }
    return SectionStyle::Label;
}

AlignmentCode alignmentCodeOf(const QString& align) {
    if (align == QLatin1String("right"))
        return AlignmentCode::Right;
    if (align == QLatin1String("left"))
        return AlignmentCode::Left;
    return AlignmentCode::Centred;
}

int32_t fontPixelHeight(int32_t size, int windowWidth) {
    const float scale = static_cast<float>(windowWidth) / 240.0f;
    return static_cast<int32_t>(std::trunc(static_cast<float>(size) * scale));
}

QColor toQColor(Rgb color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

namespace {

QString faceKey(const LabelStyle& style) {
    return style.fontName.left(maxFontNameLength) + QLatin1Char('/') +
           QLatin1Char(style.bold ? 'b' : '-') + QLatin1Char(style.italic ? 'i' : '-');
}

} // namespace

namespace {

// The em size whose cell is cellHeight at ratio; the small addition keeps a quotient that is
// a whole number in exact arithmetic whole.
int emSizeFor(int32_t cellHeight, qreal ratio) {
    return std::max(static_cast<int>(std::floor(cellHeight / ratio + 1e-9)), 1);
}

} // namespace

namespace {

QFont baseSectionFont(const LabelStyle& style) {
    QFont font(style.fontName.left(maxFontNameLength));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(false);
    return font;
}

} // namespace

QFont sectionFontAtRatio(const LabelStyle& style, int32_t cellHeight, qreal ratio) {
    QFont font = baseSectionFont(style);
    if (cellHeight > 0 && ratio > 0)
        font.setPixelSize(emSizeFor(cellHeight, ratio));
    return font;
}

QFont makeSectionFont(const LabelStyle& style, int32_t cellHeight, FaceCellRatios* ratios) {
    QFont font = baseSectionFont(style);
    if (cellHeight <= 0)
        return font;
    // The height names the whole cell (ascent plus descent), which is larger than the em size
    // Qt takes, so the em size is scaled down by the face's own cell-to-em ratio. Every font
    // size costs a font engine, so the ratio is measured on the engines the fonts draw with: a
    // face seen before starts from its ratio, a new one from a typical ratio, which is then
    // corrected once by the face's own.
    FaceCellRatios own;
    FaceCellRatio& face = (ratios ? *ratios : own)[faceKey(style)];
    const bool newFace = face.measuredAt == 0;
    // The cell at emSize, kept as the face's ratio when measured at its largest size yet (the
    // one that rounds least); 0 when the font system gives no metrics.
    const auto measure = [&](int emSize) {
        font.setPixelSize(emSize);
        const qreal cell = QFontMetricsF(font).height();
        if (cell > 0 && emSize > face.measuredAt)
            face = {cell / emSize, emSize};
        return cell;
    };
    int emSize = emSizeFor(cellHeight, newFace ? typicalCellRatio : face.ratio);
    qreal cell = measure(emSize);
    if (cell <= 0) {
        font.setPixelSize(cellHeight);
        return font;
    }
    if (newFace && emSizeFor(cellHeight, face.ratio) != emSize) {
        emSize = emSizeFor(cellHeight, face.ratio);
        cell = measure(emSize);
    }
    // Rounding at this size may make the cell a pixel taller than the ratio says.
    while (cell > cellHeight && emSize > 1)
        cell = measure(--emSize);
    return font;
}

void StyleCache::createFonts(int windowWidth) {
    if (m_created)
        return;
    for (int n = 0; n < styleSlotCount; ++n) {
        const auto slot = static_cast<StyleSlot>(n);
        const LabelStyle& style = m_catalogue.sectionStyle(sectionStyleOf(slot));
        Slot& target = m_slots[index(slot)];
        target.style = style;
        target.height = fontPixelHeight(style.size, windowWidth);
        target.fontMade = false;
        target.alignment = style.align;
        target.color = toQColor(style.color);
    }
    m_width = windowWidth;
    m_created = true;
}

void StyleCache::scaleFonts(int windowWidth) {
    if (!m_created || windowWidth == m_width)
        return;
    for (Slot& target : m_slots) {
        if (target.style) {
            target.height = fontPixelHeight(target.style->size, windowWidth);
            target.fontMade = false;
        }
    }
    m_width = windowWidth;
}

std::size_t StyleCache::referenceOf(std::size_t at) const {
    const QString face = faceKey(*m_slots[at].style);
    std::size_t reference = at;
    for (std::size_t n = 0; n < m_slots.size(); ++n) {
        const Slot& other = m_slots[n];
        if (!other.style || faceKey(*other.style) != face)
            continue;
        const int32_t best = m_slots[reference].height;
        if (other.height > best || (other.height == best && n < reference))
            reference = n;
    }
    return reference;
}

const QFont& StyleCache::font(StyleSlot slot) const {
    const Slot& target = m_slots[index(slot)];
    if (!target.fontMade && target.style) {
        const std::size_t reference = referenceOf(index(slot));
        if (reference != index(slot))
            font(static_cast<StyleSlot>(reference));
        const FaceCellRatio face = m_ratios.value(faceKey(*target.style));
        target.font = reference != index(slot) && face.measuredAt > 0
                          ? sectionFontAtRatio(*target.style, target.height, face.ratio)
                          : makeSectionFont(*target.style, target.height, &m_ratios);
        target.fontMade = true;
    }
    return target.font;
}

CaptionFont StyleCache::captionFont(StyleSlot slot) const {
    const QFont& own = font(slot);
    const std::size_t reference = referenceOf(index(slot));
    if (reference == index(slot) || !m_slots[reference].style ||
        m_ratios.value(faceKey(*m_slots[reference].style)).measuredAt <= 0)
        return {};
    const QFont& drawn = m_slots[reference].font;
    if (own.pixelSize() <= 0 || drawn.pixelSize() <= 0 || own.pixelSize() == drawn.pixelSize())
        return {};
    QFont font = drawn;
    font.setUnderline(own.underline());
    return {font, static_cast<qreal>(own.pixelSize()) / drawn.pixelSize()};
}

AlignmentCode StyleCache::alignmentCode(StyleSlot slot) const {
    return alignmentCodeOf(m_slots[index(slot)].alignment);
}

} // namespace velotrix
