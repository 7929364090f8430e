/*
 * Translates between screen identifiers and their text names through one constant table that both
 * lookups search from the start. Neither lookup fails hard: an identifier without an entry gives
 * an empty name, and an unknown name gives no identifier.
 */
#include "navigation/Navigation.h"

#include <array>
#include <utility>

namespace velotrix {

namespace {

// A new ScreenId needs an entry here and a larger size. If the size grows without an entry, the
// spare element is value-initialised to StartupView with an empty name, and screenIdOf("") would
// then find it.
constexpr std::array<std::pair<ScreenId, std::string_view>, 18> screenNames{{
    {ScreenId::StartupView, "StartupView"},
    {ScreenId::EulaView, "EulaView"},
    {ScreenId::CustomizeView, "CustomizeView"},
    {ScreenId::CustomizationDownloadView, "CustomizationDownloadView"},
    {ScreenId::TabBarView, "TabBarView"},
    {ScreenId::VelotrixView, "VelotrixView"},
    {ScreenId::VelotrixSettingsView, "VelotrixSettingsView"},
    {ScreenId::VelotrixAboutView, "VelotrixAboutView"},
    {ScreenId::EnterParametersView, "EnterParametersView"},
    {ScreenId::ResultView, "ResultView"},
    {ScreenId::SelectActivationView, "SelectActivationView"},
    {ScreenId::OfflineActivationView, "OfflineActivationView"},
    {ScreenId::OnlineActivationView, "OnlineActivationView"},
    {ScreenId::ChangePasswordView, "ChangePasswordView"},
    {ScreenId::SelectSynchronizeTimeView, "SelectSynchronizeTimeView"},
    {ScreenId::SelectOnlineNewsView, "SelectOnlineNewsView"},
    {ScreenId::ProviderInfoView, "ProviderInfoView"},
    {ScreenId::VelotrixInfoView, "VelotrixInfoView"},
}};

} // namespace

// The view points into a string literal, so it stays valid for the whole run.
std::string_view screenIdName(ScreenId id) {
    for (const auto& [screen, name] : screenNames) {
        if (screen == id) {
            return name;
        }
    }
    return {};
}

// The whole name must match, case included: "resultview" gives nullopt.
std::optional<ScreenId> screenIdOf(std::string_view name) {
    for (const auto& [screen, screenName] : screenNames) {
        if (screenName == name) {
            return screen;
        }
    }
    return std::nullopt;
}

} // namespace velotrix
