// The soft key sets of the message screen and the end codes its callers act on.
#pragma once

namespace velotrix {

enum class SoftKeySet {
    Back = 1,     // ends with 1
    Done = 2,     // ends with 2
    BackNext = 3, // Back ends with 1, Next with 3
    Exit = 4,     // ends with 4
};

inline constexpr int endCodeBack = 1; // also the self-closing timer
inline constexpr int endCodeNext = 3; // also the action key

// Whether a confirmation shown before opening a link lets it open: only Next does. Back,
// the timer running out and a close request by the system (5) open nothing.
constexpr bool confirmationOpensLink(int endCode) {
    return endCode == endCodeNext;
}

} // namespace velotrix
