// The message screens of the online exchanges: the waiting screen that a worker ends with
// Done, and the messages the exchanges ask their screen to show.
#pragma once

#include "online/OnlineMessage.h"
#include "screens/MessageContent.h"
#include "shell/ScreenEnvironment.h"

class QWidget;

namespace velotrix {

// The title, the image with its built-in fallback, the caption of message.value in the value
// row, no label, no bottom text, soft key set Back.
MessageContent waitingContent(const CustomCatalog& catalogue, const WaitingMessage& message);

// The text in the label row under the title and image, soft key set Back.
MessageContent onlineMessageContent(const CustomCatalog& catalogue, const OnlineMessage& message);

// Runs each waiting screen as a message screen over parent, handing start the screen as the
// worker's receiver of Done. env and parent must outlive every call.
ShowWaiting waitingScreenOver(const ScreenEnvironment& env, QWidget* parent);

} // namespace velotrix
