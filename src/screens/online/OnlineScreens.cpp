#include "screens/online/OnlineScreens.h"

#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"

namespace velotrix {

MessageContent waitingContent(const CustomCatalog& catalogue, const WaitingMessage& message) {
    MessageContent content;
    content.title = catalogue.text(message.title);
    content.image = catalogue.image(message.image);
    content.fallbackPicture = catalogue.builtinPicture(message.image);
    content.value = catalogue.label(message.value).text;
    content.softKeys = SoftKeySet::Back;
    return content;
}

MessageContent onlineMessageContent(const CustomCatalog& catalogue, const OnlineMessage& message) {
    return screenMessage(catalogue, message.title, message.image, message.text);
}

ShowWaiting waitingScreenOver(const ScreenEnvironment& env, QWidget* parent) {
    return [&env, parent](const WaitingMessage& message,
                          const std::function<void(DoneTarget)>& start) {
        ResultView waiting(env, waitingContent(env.catalogue, message), parent);
        // The worker starts before the modal loop; its Done is queued to this thread, so it
        // is handled only once the screen runs.
        start(DoneTarget{&waiting, [&waiting](int command) { waiting.handleCommand(command); }});
        return waiting.exec();
    };
}

} // namespace velotrix
