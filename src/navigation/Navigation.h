// The conventions every screen shares: the screen names, the end codes a screen returns to its
// opener, the commands of the soft keys and the keys every screen handles. Plain constants
// without Qt, so that the online services below the screens (links confirmed on a message,
// workers reporting Done) speak the same codes.
#pragma once

#include <optional>
#include <string_view>

namespace velotrix {

// The screens of the application. The name of each is the screen widget's objectName and the
// prefix of its catalogue keys.
enum class ScreenId {
    StartupView,
    EulaView,
    CustomizeView,
    CustomizationDownloadView,
    TabBarView,
    VelotrixView,
    VelotrixSettingsView,
    VelotrixAboutView,
    EnterParametersView,
    ResultView,
    SelectActivationView,
    OfflineActivationView,
    OnlineActivationView,
    ChangePasswordView,
    SelectSynchronizeTimeView,
    SelectOnlineNewsView,
    ProviderInfoView,
    VelotrixInfoView,
};

// The screen's name, e.g. "ResultView" (ASCII).
std::string_view screenIdName(ScreenId id);

// The screen a name denotes (exact, case-sensitive), or nullopt.
std::optional<ScreenId> screenIdOf(std::string_view name);

// The end code of a screen, returned by exec() to its opener.
namespace endcode {
inline constexpr int left = 0;   // the opener simply continues
inline constexpr int back = 1;   // Back, or a self-closing message ran out
inline constexpr int done = 2;   // the operation of the screen was carried out
inline constexpr int next = 3;   // Next or Accept: the user confirms
inline constexpr int exit = 4;   // leave the application
inline constexpr int closed = 5; // closed by the system
} // namespace endcode

// The soft key sets of the message screen: which keys it shows and the codes they end it with.
enum class SoftKeySet {
    Back = 1,     // Back ends with 1
    Done = 2,     // Done ends with 2
    BackNext = 3, // Back ends with 1, Next with 3
    Exit = 4,     // Exit ends with 4
};

// The commands of the soft keys, shared by all screens.
namespace command {
inline constexpr int next = 1200;
inline constexpr int exit = 1201;
inline constexpr int back = 1202;
inline constexpr int done = 1203;
inline constexpr int accept = 1204;
inline constexpr int decline = 1205;
} // namespace command

// The action key acts as Next, or opens the selected entry of a menu. On the desktop F5 acts
// as it: Enter cannot, because Enter is consumed by every screen and does nothing, and F5 is
// typed into no input field.

// The soft keys of the device, from the desktop keyboard: F1 presses the left one (command
// index 0), F2 the right one (index 1).

} // namespace velotrix
