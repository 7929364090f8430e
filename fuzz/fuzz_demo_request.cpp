// Feeds random page links and request parameters to the demo provider's pages, and random
// identifiers to its activation server, the way the demo server hands them over: the link
// template of the profile names the parameters, the request supplies their values. Besides
// memory errors it traps when a verdict breaks its rules: an accepted code has no reason, a
// refused one has one, and an empty code is never accepted.
#include "provider/DemoService.h"
#include "provider/DemoToken.h"
#include "provider/LinkParameters.h"
#include "provider/StaticVectorBuilder.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <string>

namespace {

using namespace velotrix::provider;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

constexpr char serial[] = "VLX0000001";

DemoService& service() {
    // Made once and kept for the whole run: it holds a lock and cannot be moved.
    static DemoService* const demo = [] {
        auto* made = new DemoService(buildStaticVector(demoTokenParams()).sv,
                                     {"SERVERTIME", "XFAD", "RETURNCODE", "MESSAGE"}, "SERVERTIME");
        Secret secret{};
        for (size_t i = 0; i < secret.size(); ++i) {
            secret[i] = static_cast<uint8_t>(i * 17 + 3);
        }
        made->addToken(serial, secret);
        made->addActivation("known", "XFADDATA");
        return made;
    }();
    return *demo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const PageKind kind = input.ConsumeBool() ? PageKind::EBanking : PageKind::ESignature;
    const std::string pathTemplate = input.ConsumeRandomLengthString(300);
    const LinkParameters names = linkParameters(pathTemplate, kind);

    // The request's decoded parameters; the serial number is often the known token's.
    std::map<std::string, std::string> query;
    const int count = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
        std::string name = input.ConsumeBool()
                               ? input.ConsumeRandomLengthString(16)
                               : input.PickValueInArray({names.serialNumber, names.code,
                                                         names.fields[0], names.fields[1]});
        query[name] = input.ConsumeRandomLengthString(40);
    }
    if (input.ConsumeBool()) {
        query[names.serialNumber] = serial;
    }
    const PageRequest request = readPageRequest(names, [&query](const std::string& name) {
        const auto found = query.find(name);
        return found != query.end() ? found->second : std::string();
    });
    // The server's clock, from 1970 to 2100.
    const int64_t serverTime = input.ConsumeIntegralInRange<int64_t>(0, 4102444800);
    const PageVerdict verdict = service().checkCode(kind, request, serverTime);
    check(verdict.accepted == verdict.reason.empty());
    if (request.code.empty()) {
        check(!verdict.accepted);
    }

    const std::string identifier = input.ConsumeRemainingBytesAsString();
    const std::string answer = service().activationAnswer(identifier, serverTime);
    check(!answer.empty());
    static_cast<void>(service().timeAnswer(serverTime));
    return 0;
}
