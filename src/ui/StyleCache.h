// The section fonts of the screens, with their colours and alignments, made once per
// customization from the catalogue's seven section styles and scaled to the window width.
#pragma once

#include "custom/CustomCatalog.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace velotrix {

// The slots of the cache, in this fixed order; each holds the section style of the same name.
enum class StyleSlot { Menu, Title, OutputMessage, Label, TextField, TextMessage, BottomMessage };

inline constexpr int styleSlotCount = 7;

// The catalogue's section style a slot is made from.
SectionStyle sectionStyleOf(StyleSlot slot);

// How a text is placed in its line: the value is the slot's alignment code.
enum class AlignmentCode { Left = 0, Centred = 1, Right = 2 };

// "right" gives Right, "left" gives Left (both exact, case-sensitive), anything else Centred.
AlignmentCode alignmentCodeOf(const QString& align);

// size x (windowWidth / 240) in single precision, truncated toward zero. Pixels.
int32_t fontPixelHeight(int32_t size, int windowWidth);

// Font face names are cut to this many characters.
inline constexpr int maxFontNameLength = 31;

// The cell-to-em ratio of a face (ascent plus descent over the em size), measured at the
// largest em size measured so far; measuredAt 0: not measured yet.
struct FaceCellRatio {
    qreal ratio = 0;
    int measuredAt = 0;
};
// The ratios of the faces (name, bold, italic) measured so far.
using FaceCellRatios = QHash<QString, FaceCellRatio>;
// The ratio a face not measured yet is first tried at: that of Arial and its metric-compatible
// stand-ins (ascent plus descent 1854 + 434 units of 2048), the face of the built-in styles.
inline constexpr qreal typicalCellRatio = 2288.0 / 2048.0;

// How a caption is drawn: in font scaled by the painter, or, when scale is 0, in the slot's own
// font. Every size of a face costs a font engine of its own, so the captions of a face are
// drawn from the engine of its largest section size.
struct CaptionFont {
    QFont font;
    qreal scale = 0;
};

class StyleCache {
public:
    // The catalogue is read by createFonts; it must outlive the cache. The cache starts empty.
    explicit StyleCache(const CustomCatalog& catalogue) : m_catalogue(catalogue) {}

    // Makes the seven fonts for a window client width in pixels; does nothing when they exist.
    // The fonts then serve every screen, whatever its width, until reset(). The styles are
    // read now; each font is set up with the font system when it is first asked for, so that
    // a screen pays only for the fonts it draws with.
    void createFonts(int windowWidth);
    // Fonts scale with the width: once made, the heights and fonts follow a window whose client
    // width has become windowWidth, from the styles as createFonts read them (all screens share
    // the one window, so they share its width). Nothing happens before createFonts or at the
    // width the fonts are for.
    void scaleFonts(int windowWidth);
    // The fonts are made again by the next createFonts (after a new customization).
    void reset() { m_created = false; }
    // The client width the fonts are for; 0 before createFonts.
    int width() const { return m_width; }
    bool created() const { return m_created; }

    // Valid after createFonts; default values before. A face's font of its largest cell
    // height is measured (set up with the font system); its other fonts take their em size
    // from the ratio measured there, which sets up nothing.
    const QFont& font(StyleSlot slot) const;
    // The font a caption of the slot is drawn in: the face's font of its largest cell height,
    // scaled to the slot's em size; scale 0 when that is the slot's own font or the face
    // could not be measured.
    CaptionFont captionFont(StyleSlot slot) const;
    int32_t height(StyleSlot slot) const { return m_slots[index(slot)].height; }
    const QString& alignment(StyleSlot slot) const { return m_slots[index(slot)].alignment; }
    AlignmentCode alignmentCode(StyleSlot slot) const;
    QColor color(StyleSlot slot) const { return m_slots[index(slot)].color; }

private:
    struct Slot {
        std::optional<LabelStyle> style; // as read by createFonts
        mutable QFont font;
        mutable bool fontMade = false; // font is the one of style
        int32_t height = 0;            // cell height in pixels
        QString alignment;
        QColor color;
    };

    static std::size_t index(StyleSlot slot) { return static_cast<std::size_t>(slot); }
    // The slot whose font draws the captions of at's face: the first of its largest height.
    std::size_t referenceOf(std::size_t at) const;

    const CustomCatalog& m_catalogue;
    std::array<Slot, styleSlotCount> m_slots;
    mutable FaceCellRatios m_ratios;
    int m_width = 0;
    bool m_created = false;
};

// A 24-bit catalogue colour as an opaque QColor.
QColor toQColor(Rgb color);

// The font of a style at a cell height (ascent plus descent) in pixels: weight 700 when bold,
// 400 otherwise, italic and underline as the style says, sans-serif hint, the face name cut
// to maxFontNameLength characters. The em size is cellHeight over the face's cell-to-em
// ratio (from ratios when the face was measured before, which then keeps its new measures),
// smaller when the rounding of its own metrics would make its cell taller than cellHeight.
QFont makeSectionFont(const LabelStyle& style, int32_t cellHeight,
                      FaceCellRatios* ratios = nullptr);

// The font of a style at a cell height from its face's ratio, measured before on another size:
// the largest em size whose cell at that ratio is not taller than cellHeight. Sets up no font
// engine; for the faces whose metrics grow in proportion to the size (scalable outlines) it is
// the size makeSectionFont measures.
QFont sectionFontAtRatio(const LabelStyle& style, int32_t cellHeight, qreal ratio);

} // namespace velotrix
