/*
 * Mints activation data as separate texts to be typed in: static vector, serial digits and one or
 * two code parts. On a refusal only the result code is set.
 */
#include "provider/OfflineMinter.h"

#include "provider/ActivationCode.h"
#include "provider/Hex.h"
#include "vtkc/vtkc.h"

namespace velotrix::provider {

OfflineActivation mintOfflineActivation(const Vector& sv, std::string_view serial,
                                        const MintingEntropy& entropy) {
    OfflineActivation minted;
    minted.code = VTKC_CheckStaticVector(sv.data());
    if (minted.code != 0) {
        return minted;
    }
    // Must come before minting, which reads seven characters of serial without checking its
    // length.
    if (!isSerialDigits(serial)) {
        minted.code = VTKC_ERR_SERIAL_NOT_DIGITS;
        return minted;
    }

    ActivationCode code = mintActivationCode(sv, serial, entropy);
    bool decimal = hasDecimalCodeParts(sv);
    minted.svText = toHex(sv);
    minted.serial = std::string(serial);
    minted.code1 = encodeCodePart(code.part1, decimal);
    if (code.part2) {
        minted.code2 = encodeCodePart(*code.part2, decimal);
    }
    minted.tokenSecret = code.tokenSecret;
    return minted;
}

} // namespace velotrix::provider
