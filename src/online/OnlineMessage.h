// What the online exchanges ask their screen to show. They run below the screens, so they
// name the catalogue entries and the screen makes the message screen from them.
#pragma once

#include "custom/CustomCatalog.h"
#include "online/ExchangeWorker.h"

#include <QString>
#include <functional>

namespace velotrix {

// A message under the screen's title and image (with the image's built-in fallback), the
// text in the label row, soft key set Back.
struct OnlineMessage {
    TextKey title;
    ImageKey image;
    QString text;

    bool operator==(const OnlineMessage&) const = default;
};

// The waiting screen: title and image as above, the caption of value in the value row, no
// label, no bottom text, soft key set Back.
struct WaitingMessage {
    TextKey title;
    ImageKey image;
    LabelKey value;

    bool operator==(const WaitingMessage&) const = default;
};

// The screen's part of an exchange: make the waiting screen for message, call start with a
// DoneTarget that ends it with endcode::done (which starts the worker), run it modally and
// return its end code.
using ShowWaiting =
    std::function<int(const WaitingMessage& message, const std::function<void(DoneTarget)>& start)>;

} // namespace velotrix
