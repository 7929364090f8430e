/*
 * Lays out the message screen and maps its soft keys to commands and those commands to end codes.
 * The bottom row is placed first from the lower edge, and the other rows share what remains.
 */
#include "screens/MessageContent.h"

#include "ui/FormRows.h"

#include <algorithm>
#include <array>

namespace velotrix {

MessageRows messageRows(QSize client, int titleBarHeight, int textMessageHeight, bool hostCode) {
    const int bottomHeight = textMessageHeight + rowPadding;
    const int bottomTop = client.height() - bottomHeight;
    const int rowCount = hostCode ? 4 : 2;
    const int free = bottomTop - titleBarHeight;
    // Each row pays for its own gap before the division. With 270 free pixels and 3-pixel gaps,
    // two rows get 132 each; four get 64 and leave 2 over. The max keeps a very low window from
    // giving negative heights.
    const int rowHeight = std::max(0, (free - rowCount * rowGap) / rowCount);

    // All four start as null rectangles and the loop fills only rowCount of them, so the host code
    // rows stay empty when there is no host code.
    std::array<QRect, 4> rows;
    int top = titleBarHeight;
    for (int index = 0; index < rowCount; ++index) {
        top += rowGap;
        rows[static_cast<size_t>(index)] = QRect(0, top, client.width(), rowHeight);
        top += rowHeight;
    }
    MessageRows result;
    result.label = rows[0];
    result.value = rows[1];
    result.hostCodeLabel = rows[2];
    result.hostCodeValue = rows[3];
    result.bottom = QRect(0, bottomTop, client.width(), bottomHeight);
    return result;
}

SoftKeys softKeysOf(SoftKeySet set) {
    switch (set) {
    case SoftKeySet::Back:
        return {command::back, 0};
    case SoftKeySet::Done:
        return {command::done, 0};
    case SoftKeySet::BackNext:
        return {command::back, command::next};
    case SoftKeySet::Exit:
        // Leaves the switch for the return below, which also gives any value outside the
        // enumerators an Exit key.
        break;
    }
    return {command::exit, 0};
}

int messageEndCode(int commandId) {
    switch (commandId) {
    case command::back:
        return endcode::back;
    case command::done:
        return endcode::done;
    case command::next:
        return endcode::next;
    case command::exit:
        return endcode::exit;
    default:
        // Also taken for 0, the right-hand value of a set with one key.
        return endcode::left;
    }
}

} // namespace velotrix
