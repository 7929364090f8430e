/*
 * Maps a running download number to a catalogue image through a fixed table, so that a caller can
 * count from 1 to downloadImageCount without knowing the order.
 */
#include "online/download/DownloadImages.h"

#include <algorithm>
#include <array>

namespace velotrix {

namespace {

// Entry n - 1 answers index n, so moving a row changes which image a number fetches.
constexpr std::array<ImageKey, downloadImageCount> downloadOrder = {
    ImageKey::DefaultBackground,
    ImageKey::VelotrixIcon,
    ImageKey::VelotrixViewImageOTP,
    ImageKey::VelotrixViewImageSignature,
    ImageKey::VelotrixAboutViewImageOnlineNews,
    ImageKey::VelotrixAboutViewImageOnlineHelp,
    ImageKey::VelotrixViewImageEBanking,
    ImageKey::VelotrixViewImageESignature,
    ImageKey::VelotrixViewImageTabBarItemApplications,
    ImageKey::VelotrixSettingsViewImageChangePassword,
    ImageKey::VelotrixSettingsViewImageReactivate,
    ImageKey::VelotrixSettingsViewImageSynchronizeTime,
    ImageKey::VelotrixAboutViewImageVelotrixInfo,
    ImageKey::VelotrixAboutViewImageProviderInfo,
    ImageKey::VelotrixViewImageTabBarItemSettings,
    ImageKey::VelotrixViewImageTabBarItemInfo,
};

} // namespace

ImageKey downloadImageKey(int index) {
    // Clamping keeps the subscript within the table: 0 becomes 1 and reads entry 0, 17 becomes 16
    // and reads entry 15.
    const int clamped = std::clamp(index, 1, downloadImageCount);
    return downloadOrder[static_cast<std::size_t>(clamped - 1)];
}

} // namespace velotrix
