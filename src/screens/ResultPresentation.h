// The procedure run after a one-time password or a signature was computed: the code goes
// to the clipboard, is shown with the labels of its application, and, for applications
// that go online, the provider's page opens with the code filled in.
#pragma once

#include "custom/CustomCatalog.h"
#include "navigation/Navigation.h"
#include "online/ResultLinks.h"
#include "online/ResultPath.h"
#include "screens/MessageContent.h"

#include <QString>
#include <functional>
#include <optional>

namespace velotrix {

class Clipboard;

// One message screen showing a code; the texts are catalogue entries, read by the screen.
struct ResultMessage {
    TextKey title;
    ImageKey image; // its fallback picture: CustomCatalog::builtinPicture(image)
    LabelKey codeLabel;
    QString code;
    std::optional<TextKey> bottomText;
    std::optional<LabelKey> hostCodeLabel; // set only when the host code is not empty
    QString hostCode;
    SoftKeySet softKeys = SoftKeySet::Done;
    bool selfClosing = true;

    bool operator==(const ResultMessage&) const = default;
};

// The message of a path: offline with the plain labels and Done; online-after-confirm with
// the online labels, the online bottom text and Back, Next; nothing for OnlineAtOnce.
std::optional<ResultMessage> resultMessage(ResultMode mode, ResultPath path,
                                           const ResultCode& result);

// The message screen's content for a code message: the catalogue's texts for its keys, the
// label texts of its label entries; displayMilliseconds is the token's result display time.
MessageContent messageContent(const ResultMessage& message, const CustomCatalog& catalogue,
                              int displayMilliseconds);

// Shows a message modally and returns its end code.
using ShowResultMessage = std::function<int(const ResultMessage&)>;

// Runs the whole procedure. The opener is called with the address even when it is empty
// (the opener refuses it). Returns the page's address when it was to be opened and could not
// be, so that the caller tells the user (linkFailureText); nullopt otherwise.
std::optional<LinkAddress> presentResult(ResultMode mode, const ResultCode& result,
                                         const ResultTokenValues& token,
                                         const CustomizationDocument& document,
                                         Clipboard& clipboard, LinkOpener& opener,
                                         const ShowResultMessage& show);

} // namespace velotrix
