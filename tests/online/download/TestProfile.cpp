/*
 * Builds the inputs of the download tests: text read from the source tree, a profile with image
 * entries spliced in, and small PNG pictures held in memory. The text helpers work on plain
 * strings without parsing XML.
 */
#include "TestProfile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace velotrix::test {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string sourceText(const QString& relative) {
    QFile file(QStringLiteral(VELOTRIX_SOURCE_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

std::string withImages(std::string profile, const std::vector<ProfileImage>& images,
                       const std::string& host, int port, const std::string& scheme) {
    std::string entries = "<CustomImages>\n";
    for (const ProfileImage& image : images) {
        entries += "<CustomImage id=\"" + std::string(CustomCatalog::keyName(image.key)) +
                   "\"><URL scheme=\"" + scheme + "\"><URLAuthority>" + host +
                   "</URLAuthority><URLPort>" + std::to_string(port) + "</URLPort><URLPath>" +
                   image.path + "</URLPath></URL></CustomImage>\n";
    }
    entries += "</CustomImages>\n";
    // The block goes just before the first <CustomBorderColor>. A profile without that tag comes
    // back unchanged, with no images and no error. Values are inserted unescaped.
    return replaced(std::move(profile), "<CustomBorderColor>", entries + "<CustomBorderColor>");
}

// Replaces the first occurrence only.
std::string replaced(std::string profile, const std::string& from, const std::string& to) {
    const std::size_t at = profile.find(from);
    if (at != std::string::npos) {
        profile.replace(at, from.size(), to);
    }
    return profile;
}

std::string pngPicture(QColor colour, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open before save() can write through it into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace velotrix::test
