// The customization catalogue: every label style, caption, text and image a screen shows, each
// known by its customization key and created with its built-in default, plus the border colour
// of highlighted list entries.
#pragma once

#include "custom/LabelStyle.h"
#include "custom/UrlSpec.h"

#include <QString>
#include <QStringView>
#include <array>
#include <string_view>

namespace velotrix {

// The seven section styles, in the order of the first seven label entries.
enum class SectionStyle {
    Title,
    Menu,
    OutputMessage,
    Label,
    TextField,
    TextMessage,
    BottomMessage
};

// One enumerator per label entry, named as its key, in catalogue order.
enum class LabelKey {
#define VELOTRIX_SECTION_STYLE(key, align, size, bold) key,
#define VELOTRIX_CAPTION(key, text) key,
#include "custom/CatalogLabels.inc"
};

// One enumerator per text entry, named as its key, in catalogue order.
enum class TextKey {
#define VELOTRIX_TEXT(key, text) key,
#include "custom/CatalogTexts.inc"
};

// One enumerator per image entry, named as its key, in catalogue order.
enum class ImageKey {
#define VELOTRIX_IMAGE(key, picture) key,
#include "custom/CatalogImages.inc"
};

class CustomCatalog {
public:
    CustomCatalog(); // every entry at its default

    static constexpr int labelCount = 72;
    static constexpr int textCount = 86;
    static constexpr int imageCount = 17;
    static constexpr int sectionStyleCount = 7;

    // The built-in picture of the application icon in the title of the start-up messages; the
    // end-user agreement and the home screen use builtinPicture(ImageKey::VelotrixIcon).
    static constexpr int startupIconPicture = 187;

    // The entry a customization id selects (exact, case-sensitive comparison with the key
    // names, including the ids that no screen shows), or nullptr. The pointer stays valid as
    // long as the catalogue.
    LabelStyle* labelForKey(std::string_view id);
    QString* textForKey(std::string_view id);
    UrlSpec* imageForKey(std::string_view id);
    const LabelStyle* labelForKey(std::string_view id) const;
    const QString* textForKey(std::string_view id) const;
    const UrlSpec* imageForKey(std::string_view id) const;

    // Direct typed access for the screens.
    const LabelStyle& label(LabelKey key) const;
    const QString& text(TextKey key) const;
    // The text with the minimum password length in place of its placeholder %_minpinlength_%.
    QString textWithMinPasswordLength(TextKey key, int minLength) const;
    const UrlSpec& image(ImageKey key) const;
    // The number of the built-in bitmap drawn in place of the image when its file is missing or
    // cannot be decoded; fixed, not customizable.
    int builtinPicture(ImageKey key) const;

    const LabelStyle& sectionStyle(SectionStyle section) const;
    // n = 0 ... 6 in the order of SectionStyle; n outside that range is clamped to it.
    const LabelStyle& sectionStyle(int n) const;

    Rgb borderColor() const { return m_borderColor; }
    void setBorderColor(Rgb color) { m_borderColor = color; }

    // The key names: ASCII, as written in a customization document.
    static std::string_view keyName(LabelKey key);
    static std::string_view keyName(TextKey key);
    static std::string_view keyName(ImageKey key);

    // Replaces every occurrence of placeholder in text (case-sensitive), left to right,
    // resuming after each inserted value, so a value containing the placeholder is not
    // replaced again. An empty placeholder leaves the text unchanged.
    static void replacePlaceholder(QString& text, QStringView placeholder, QStringView value);

    bool operator==(const CustomCatalog&) const = default;

private:
    std::array<LabelStyle, labelCount> m_labels;
    std::array<QString, textCount> m_texts;
    std::array<UrlSpec, imageCount> m_images;
    Rgb m_borderColor;
};

} // namespace velotrix
