/*
 * Holds the customizable entries in arrays whose positions follow the key enumerations. The
 * catalogue lists are included several times under different macro definitions, giving the names,
 * the defaults and the picture numbers in one common order. A text id is searched in a name table
 * and the index found selects the entry, while a typed key is itself the index. Both ways reach
 * the same element, so a change made through a ...ForKey pointer shows in the typed getters.
 */
#include "custom/CustomCatalog.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

namespace velotrix {

namespace {

// Section styles and captions share this table, so a position here equals the LabelKey value and
// the index into m_labels.
constexpr std::string_view labelNames[] = {
#define VELOTRIX_SECTION_STYLE(key, align, size, bold) #key,
#define VELOTRIX_CAPTION(key, text) #key,
#include "custom/CatalogLabels.inc"
};

constexpr std::string_view textNames[] = {
#define VELOTRIX_TEXT(key, text) #key,
#include "custom/CatalogTexts.inc"
};

constexpr std::string_view imageNames[] = {
#define VELOTRIX_IMAGE(key, picture) #key,
#include "custom/CatalogImages.inc"
};

constexpr int builtinPictures[] = {
#define VELOTRIX_IMAGE(key, picture) picture,
#include "custom/CatalogImages.inc"
};

// A list that grows or shrinks without its count stops the build here. Otherwise a count that is
// too large would leave unnamed, empty entries at the end of the arrays.
static_assert(std::size(labelNames) == CustomCatalog::labelCount);
static_assert(std::size(textNames) == CustomCatalog::textCount);
static_assert(std::size(imageNames) == CustomCatalog::imageCount);

// The section styles open the label entries in the order of SectionStyle.
static_assert(static_cast<int>(LabelKey::DefaultSectionTitle) ==
              static_cast<int>(SectionStyle::Title));
// With the check of the first style and of the count, this pins both ends of the range. The order
// of the five styles between them has to be kept by hand.
static_assert(static_cast<int>(LabelKey::DefaultSectionBottomMessage) ==
              static_cast<int>(SectionStyle::BottomMessage));
static_assert(static_cast<int>(SectionStyle::BottomMessage) + 1 ==
              CustomCatalog::sectionStyleCount);

constexpr Rgb sectionColor = makeRgb(0, 85, 150);
constexpr Rgb defaultBorderColor = makeRgb(248, 151, 29);

QString wide(QStringView text) {
    return text.toString();
}

LabelStyle sectionStyleDefault(const char* align, int32_t size, bool bold) {
    LabelStyle style;
    style.align = QString::fromLatin1(align);
    style.color = sectionColor;
    style.fontName = QStringLiteral("Arial");
    style.size = size;
    style.bold = bold;
    return style;
}

// Sets the text alone; the other fields keep the defaults of LabelStyle.
LabelStyle captionDefault(QStringView text) {
    LabelStyle caption;
    caption.text = text.toString();
    return caption;
}

// Compares whole names one by one; an id equal to the third name gives 2, an unknown or
// differently cased id gives nullopt.
template <std::size_t N>
std::optional<std::size_t> indexOfName(const std::string_view (&names)[N], std::string_view id) {
    const auto found = std::find(std::begin(names), std::end(names), id);
    if (found == std::end(names)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - std::begin(names));
}

template <typename Key>
std::size_t indexOf(Key key) {
    return static_cast<std::size_t>(key);
}

} // namespace

// The initializers come from the same lists as the name tables, so entry i gets the default of key
// i. Images start as default UrlSpec values.
CustomCatalog::CustomCatalog()
    : m_labels{{
#define VELOTRIX_SECTION_STYLE(key, align, size, bold) sectionStyleDefault(align, size, bold),
#define VELOTRIX_CAPTION(key, text) captionDefault(text),
#include "custom/CatalogLabels.inc"
      }},
      m_texts{{
#define VELOTRIX_TEXT(key, text) wide(text),
#include "custom/CatalogTexts.inc"
      }},
      m_images{}, m_borderColor(defaultBorderColor) {
}

LabelStyle* CustomCatalog::labelForKey(std::string_view id) {
    const auto index = indexOfName(labelNames, id);
    return index ? &m_labels[*index] : nullptr;
}

QString* CustomCatalog::textForKey(std::string_view id) {
    const auto index = indexOfName(textNames, id);
    return index ? &m_texts[*index] : nullptr;
}

UrlSpec* CustomCatalog::imageForKey(std::string_view id) {
    const auto index = indexOfName(imageNames, id);
    return index ? &m_images[*index] : nullptr;
}

// Casting const away is sound here because the other overload only searches, and the result is
// handed out as a pointer to const.
const LabelStyle* CustomCatalog::labelForKey(std::string_view id) const {
    return const_cast<CustomCatalog*>(this)->labelForKey(id);
}

const QString* CustomCatalog::textForKey(std::string_view id) const {
    return const_cast<CustomCatalog*>(this)->textForKey(id);
}

const UrlSpec* CustomCatalog::imageForKey(std::string_view id) const {
    return const_cast<CustomCatalog*>(this)->imageForKey(id);
}

// The index is not range-checked, so key must be one of the enumerators.
const LabelStyle& CustomCatalog::label(LabelKey key) const {
    return m_labels[indexOf(key)];
}

const QString& CustomCatalog::text(TextKey key) const {
    return m_texts[indexOf(key)];
}

// Fills a copy, so the stored text keeps its placeholder and can be filled again with another
// length.
QString CustomCatalog::textWithMinPasswordLength(TextKey key, int minLength) const {
    QString filled = text(key);
    replacePlaceholder(filled, u"%_minpinlength_%", QString::number(minLength));
    return filled;
}

const UrlSpec& CustomCatalog::image(ImageKey key) const {
    return m_images[indexOf(key)];
}

int CustomCatalog::builtinPicture(ImageKey key) const {
    return builtinPictures[indexOf(key)];
}

const LabelStyle& CustomCatalog::sectionStyle(SectionStyle section) const {
    return m_labels[indexOf(section)];
}

// For example, -1 gives entry 0 (Title) and 9 gives entry 6 (BottomMessage).
const LabelStyle& CustomCatalog::sectionStyle(int n) const {
    return m_labels[static_cast<std::size_t>(std::clamp(n, 0, sectionStyleCount - 1))];
}

// The view refers to a string literal and stays valid for the whole run.
std::string_view CustomCatalog::keyName(LabelKey key) {
    return labelNames[indexOf(key)];
}

std::string_view CustomCatalog::keyName(TextKey key) {
    return textNames[indexOf(key)];
}

std::string_view CustomCatalog::keyName(ImageKey key) {
    return imageNames[indexOf(key)];
}

void CustomCatalog::replacePlaceholder(QString& text, QStringView placeholder, QStringView value) {
    // An empty placeholder would match at every position, and the loop below would never end.
    if (placeholder.isEmpty()) {
        return;
    }
    qsizetype from = 0;
    while ((from = text.indexOf(placeholder, from, Qt::CaseSensitive)) >= 0) {
        text.replace(from, placeholder.size(), value.constData(), value.size());
        // Skips the inserted value. With "a" replaced by "aa", "aba" becomes "aaba" and the search
        // resumes at 2, then "aabaa" and it resumes at 5, the end. Resuming at the match itself
        // would find the new "a" forever.
        from += value.size();
    }
}

} // namespace velotrix
