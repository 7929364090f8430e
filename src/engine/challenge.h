// Data fields: their validation and the gen_crypto_chal stage that folds them into the input
// stream of the cipher chain.
#pragma once

#include "params.h"
#include "pipeline.h"

#include <cstddef>
#include <cstdint>

namespace vtkc {

// The 8-byte block being built, with the carry of concatenated mode.
struct Workbuffer {
    uint8_t block[8];
    uint8_t carry[8];
    size_t carryCount;
    bool lastField;
};

// Up to nine 8-byte blocks.
struct InputStream {
    static constexpr size_t CAPACITY = 72;
    uint8_t bytes[CAPACITY];
    size_t length;
};

// Appends the workbuffer's block and clears it; false (nothing written) when the stream is
// full.
bool append_block(InputStream& stream, Workbuffer& work);

// Validates the first fieldCount fields in place (upper case, check characters removed) and
// writes their lengths. Returns 0 or -101 ... -108.
int validate_fields(const AlgorithmParams& params, FieldSlots& fields, int lengths[8]);

// Appends the blocks of the data fields to the stream, starting from the workbuffer as the
// input stage left it. Returns 0 or VTKC_ERR_CHALLENGE_OVERFLOW.
int gen_crypto_chal(const AlgorithmParams& params, const FieldSlots& fields, const int lengths[8],
                    Workbuffer& work, InputStream& stream);

} // namespace vtkc
