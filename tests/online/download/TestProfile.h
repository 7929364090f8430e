// Customization documents and images for the download tests and the benchmark: the demo
// profile (which carries the identifier of host 127.0.0.1) with images on a test server, the
// changes that make it fail each acceptance step, and pictures made on the spot.
#pragma once

#include "custom/CustomCatalog.h"

#include <QColor>
#include <QString>
#include <string>
#include <vector>

namespace velotrix::test {

// A repository file (resources/VELOTRIX.xml), whole; empty when it cannot be read.
std::string sourceText(const QString& relative);

struct ProfileImage {
    ImageKey key;
    std::string path; // on the server, e.g. "/img/otp.png"
};

// The profile with a CustomImages entry per image, each fetched from scheme://host:port.
std::string withImages(std::string profile, const std::vector<ProfileImage>& images,
                       const std::string& host, int port, const std::string& scheme = "http");

// The profile with its first occurrence of from replaced by to (unchanged when absent).
std::string replaced(std::string profile, const std::string& from, const std::string& to);

// A PNG picture of side x side pixels in one colour.
std::string pngPicture(QColor colour, int side = 59);

} // namespace velotrix::test
