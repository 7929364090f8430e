// The 64-byte block buffering shared by the two Merkle-Damgard digests (MD5 and SHA-1):
// their contexts hold `state`, `totalBytes`, `block[64]` and `blockUsed`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vtkc::detail {

// Buffers data and runs compress(state, blocks, count) over the complete 64-byte blocks, a run
// of whole blocks taken straight from data in one call.
template <typename Context, typename Compress>
void absorb(Context* context, const uint8_t* data, size_t length, Compress compress) {
    if (length == 0) {
        return;
    }
    context->totalBytes += length;
    if (context->blockUsed > 0) {
        const size_t room = 64 - context->blockUsed;
        const size_t taken = length < room ? length : room;
        std::memcpy(context->block + context->blockUsed, data, taken);
        context->blockUsed += taken;
        data += taken;
        length -= taken;
        if (context->blockUsed < 64) {
            return;
        }
        compress(context->state, context->block, 1);
        context->blockUsed = 0;
    }
    if (length >= 64) {
        const size_t whole = length / 64;
        compress(context->state, data, whole);
        data += 64 * whole;
        length -= 64 * whole;
    }
    if (length > 0) {
        std::memcpy(context->block, data, length);
        context->blockUsed = length;
    }
}

// Appends the one bit and the zeros of the padding, compressing an extra block when the
// 8-byte length field no longer fits; afterwards block[56..63] is free for the length.
template <typename Context, typename Compress>
void pad_for_length(Context* context, Compress compress) {
    size_t used = context->blockUsed;
    context->block[used++] = 0x80;
    if (used > 56) {
        std::memset(context->block + used, 0, 64 - used);
        compress(context->state, context->block, 1);
        used = 0;
    }
    std::memset(context->block + used, 0, 56 - used);
}

} // namespace vtkc::detail
