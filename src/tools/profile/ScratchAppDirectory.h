// A throw-away application directory: the profile under test and the DTD are copied into its
// xml/ folder, so that the document's own loading and acceptance code run on them unchanged
// and never touch an installed profile. Removed with everything in it on destruction.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace velotrix::profile {

class ScratchAppDirectory {
public:
    // Copies dtdFile to xml/velotrix.dtd and profileFile to xml/<profileName>. nullopt, with
    // error set, when the directory cannot be made or a file cannot be copied.
    static std::optional<ScratchAppDirectory> create(const QString& dtdFile,
                                                     const QString& profileFile,
                                                     const QString& profileName, QString& error);

    // Copies the files of sourceDirectory (not its subfolders) into images/; a missing source
    // copies nothing. False, with error set, when a file cannot be copied.
    bool copyImages(const QString& sourceDirectory, QString& error) const;

    // The directory, without a trailing separator.
    QString path() const { return m_directory->path(); }

private:
    explicit ScratchAppDirectory(std::unique_ptr<QTemporaryDir> directory)
        : m_directory(std::move(directory)) {}

    std::unique_ptr<QTemporaryDir> m_directory; // QTemporaryDir cannot be moved
};

} // namespace velotrix::profile
