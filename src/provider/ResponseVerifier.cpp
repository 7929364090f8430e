#include "provider/ResponseVerifier.h"

#include "codec.h"
#include "crypto/block.h"
#include "params.h"
#include "pipeline.h"
#include "provider/ProviderCodes.h"
#include "vtkc/vtkc.h"

#include <cctype>
#include <cstring>

namespace velotrix::provider {

namespace {

constexpr int32_t DATE_MODE_STEP = 36;

std::string upperCase(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// The fields as the token's screens hand them over: NUL-terminated slots of 20 bytes. A
// longer field keeps 19 characters, which the field validation then refuses as too long.
void fillFieldSlots(const std::vector<std::string>& fields, vtkc::FieldSlots& slots) {
    std::memset(slots, 0, sizeof slots);
    for (size_t i = 0; i < fields.size(); ++i) {
        size_t length = fields[i].size() < 19 ? fields[i].size() : 19;
        std::memcpy(slots[i], fields[i].data(), length);
    }
}

// 0, -1, +1, -2, +2 ... up to the window.
std::vector<int> stepOffsets(int window) {
    std::vector<int> offsets{0};
    for (int k = 1; k <= window; ++k) {
        offsets.push_back(-k);
        offsets.push_back(k);
    }
    return offsets;
}

// The clock value the engine's 32-bit arithmetic sees for now + offset * step.
int32_t shiftedTime(int32_t now, int offset, int32_t step) {
    int64_t time = int64_t{now} + int64_t{offset} * int64_t{step};
    return static_cast<int32_t>(static_cast<uint32_t>(time));
}

} // namespace

int32_t timeStepSeconds(uint32_t flags) {
    if ((flags & vtkc::LT_TI_USED) == 0) {
        return 0;
    }
    if ((flags & vtkc::DATE_MODE) != 0) {
        return DATE_MODE_STEP;
    }
    auto shift = static_cast<int>(vtkc::flag_field(flags, vtkc::TIME_SHIFT));
    if ((flags & vtkc::OATH_USED) != 0 && shift >= 8) {
        return 15 << (shift - 8);
    }
    return 8 << shift;
}

VerifyResult verifyResponse(const VerifyRequest& request) {
    VerifyResult result;
    result.counter = request.storedCounter;
    if (request.application != 1 && request.application != 2) {
        result.code = PROVIDER_ERR_APPLICATION;
        return result;
    }
    if (request.fields.size() > VTKC_FIELD_COUNT) {
        result.code = VTKC_ERR_FIELD_COUNT;
        return result;
    }

    vtkc::AlgorithmParams params = vtkc::derive_params(request.sv.data(), request.application);
    bool usesEvent = (params.flags & vtkc::EVENT_USED) != 0;
    int32_t step = timeStepSeconds(params.flags);
    if (request.timeWindow < 0 || request.counterWindow < 0) {
        result.code = PROVIDER_ERR_WINDOW;
        return result;
    }
    long long timeCandidates = step != 0 ? 2LL * request.timeWindow + 1 : 1;
    long long counterCandidates = usesEvent ? request.counterWindow : 1;
    if (timeCandidates * counterCandidates > MAX_VERIFY_CANDIDATES) {
        result.code = PROVIDER_ERR_WINDOW;
        return result;
    }

    std::vector<int> offsets = stepOffsets(step != 0 ? request.timeWindow : 0);
    std::string expectedResponse = upperCase(request.response);
    std::optional<std::string> expectedHost;
    if (request.host) {
        expectedHost = upperCase(*request.host);
    }

    // Everything that depends on neither the counter nor the time (parameters, validated
    // fields, key schedules or HMAC pads) is prepared once; each candidate then costs only its
    // own input block, cipher step and output shaping.
    vtkc::FieldSlots slots;
    fillFieldSlots(request.fields, slots);
    vtkc::PreparedComputation prepared;
    int code = vtkc::prepare_computation(request.sv.data(), request.tokenSecret.data(),
                                         request.application,
                                         request.application == 2 ? &slots : nullptr, &prepared);
    vtkc::secure_wipe(slots, sizeof slots);
    // A refusal counts once there is a candidate to refuse.
    result.code = code != 0 && counterCandidates > 0 ? code : PROVIDER_NO_MATCH;
    for (long long n = 0; n < counterCandidates && result.code == PROVIDER_NO_MATCH; ++n) {
        // The pipeline counts up before use: storing c + n makes it use c + n + 1.
        uint32_t stored =
            usesEvent ? request.storedCounter + static_cast<uint32_t>(n) : request.storedCounter;
        for (int offset : offsets) {
            vtkc::ResponseOutput out{};
            uint32_t used = 0;
            code = vtkc::compute_prepared(prepared, stored, shiftedTime(request.now, offset, step),
                                          request.timeShift, &out, &used);
            if (code == 0) {
                code = vtkc::check_output_lengths(request.sv.data(), request.application, out);
            }
            if (code != 0) {
                result.code = code;
                break;
            }
            if (expectedResponse == out.response && (!expectedHost || *expectedHost == out.host)) {
                result.code = PROVIDER_OK;
                result.stepOffset = step != 0 ? offset : 0;
                result.counter = usesEvent ? used : request.storedCounter;
                break;
            }
        }
    }
    vtkc::wipe_prepared(prepared);
    return result;
}

} // namespace velotrix::provider
