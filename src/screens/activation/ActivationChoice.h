// The decisions of the activation selection screen: whether it opens one activation screen at
// once or shows the choice, and how it ends after an activation screen ended.
#pragma once

#include "navigation/Navigation.h"

#include <optional>

namespace velotrix {

enum class ActivationStart {
    OnlineAtOnce,  // only online activation is enabled
    OfflineAtOnce, // only offline activation is enabled
    Choice,        // both or neither: the user chooses
};

constexpr ActivationStart activationStart(bool onlineEnabled, bool offlineEnabled) {
    if (onlineEnabled && !offlineEnabled) {
        return ActivationStart::OnlineAtOnce;
    }
    if (offlineEnabled && !onlineEnabled) {
        return ActivationStart::OfflineAtOnce;
    }
    return ActivationStart::Choice;
}

// The entries of the choice, top to bottom; the first is selected when it opens.
enum class ActivationMode { Automatic = 0, Manual = 1 };
inline constexpr int activationModeCount = 2;

// Control identifiers of the choice.
namespace activationcontrol {
inline constexpr int caption = 11050;
inline constexpr int automatic = 1050; // also the command of a tap on it
inline constexpr int manual = 1051;
} // namespace activationcontrol

// The code this screen ends with after the activation screen it opened ended with
// activationCode, or nullopt when it goes on:
// - done (activated) and exit (the user leaves the program) are passed up;
// - a close by the system is not answered: the close request that follows ends this screen too;
// - anything else (Back) returns to the choice; when the activation screen was opened at once
//   there is no choice to return to, so a reactivation ends as Back (0) and a required
//   activation as Exit (4).
constexpr std::optional<int> activationEndCode(int activationCode, bool openedAtOnce,
                                               bool reactivation) {
    switch (activationCode) {
    case endcode::done:
    case endcode::exit:
        return activationCode;
    case endcode::closed:
        return std::nullopt;
    default:
        break;
    }
    if (!openedAtOnce) {
        return std::nullopt;
    }
    return reactivation ? endcode::left : endcode::exit;
}

// The code the choice ends with when the user closes it without its soft keys (the system's
// cancel key): Back (0) when reactivating, Exit (4) for a required activation.
constexpr int choiceCancelEndCode(bool reactivation) {
    return reactivation ? endcode::left : endcode::exit;
}

// The left soft key of the choice: Back when reactivating, Exit for a required activation.
constexpr int choiceLeftCommand(bool reactivation) {
    return reactivation ? command::back : command::exit;
}

} // namespace velotrix
