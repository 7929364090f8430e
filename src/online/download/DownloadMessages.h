// The result messages of a customization download, as the user sees them. The acceptance
// check's own messages come from custom/CustomizationFiles.h; the connection failure is the
// catalogue's ServerConnectionViewTextError, a line feed and the host.
#pragma once

namespace velotrix::downloadmessage {

inline constexpr char badAddress[] = "URL not well formated. Please check your input.";
inline constexpr char documentStatus[] = "Error during customization. Invalid XML file location.";
inline constexpr char imageStatus[] = "Error during customization. failed to download a resource.";
inline constexpr char imageFile[] = "Error during customization. Could not create image file.";
inline constexpr char imageFormat[] = "Error during customization. Invalid image format.";
inline constexpr char success[] = "Customization successfully done.";

// The safe forms: a download that cannot be completed says so instead of reporting success.
inline constexpr char documentFile[] =
    "Error during customization. Could not create the customization file.";
inline constexpr char documentTooLarge[] =
    "Error during customization. The customization file is larger than 1 MiB.";
inline constexpr char imageTooLarge[] =
    "Error during customization. An image file is larger than 4 MiB.";
inline constexpr char cannotSetAside[] =
    "Error during customization. The installed customization could not be set aside; nothing "
    "was changed.";
inline constexpr char imageNotInstalled[] =
    "Error during customization. An image could not be installed; its previous picture is "
    "kept.";
inline constexpr char cannotReplace[] =
    "Error during customization. The installed customization could not be replaced; nothing "
    "was changed.";

} // namespace velotrix::downloadmessage
