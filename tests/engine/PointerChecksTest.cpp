// Every operation checks its pointer arguments in a fixed order and returns the code of the
// first missing one, before it touches any record. For each operation the table lists the
// pointers in checking order with their codes; each pointer is tested missing alone and
// together with every later one.

#include "fixed_clock.h"
#include "oracle.h"
#include "token_oracle.h"
#include "token_records.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

// The token is sealed under this password, so VerifyPassword and ChangePassword must be given the
// same text to succeed.
constexpr const char* kPassword = "1234";
// ActivateOffline receives this serial as an argument, and code1 is minted from a mask of the same
// serial behind the prefix VTX, so the two must stay in step.
constexpr const char* kSerial = "1234567";
constexpr const char* kActivationPassword = "unlock";
constexpr Key16 kTokenSecret = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93,
                                0x23, 0x84, 0x62, 0x64, 0x33, 0x83, 0x27, 0x95};

// Inputs with which every operation succeeds when no pointer is missing.
struct Inputs {
    // The static secret keeps its default from StaticVectorFields, since the constructor never
    // sets it; sealing, code minting and the activation data all read it from here.
    StaticVectorFields svFields;
    model::SealedToken token;
    std::string svText;
    std::string code1;
    std::string activationData;
    char fields[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE] = {};

    // Order matters here: the flags and the field count must be set before the token is sealed and
    // before svFields is turned into text, or the two would describe different tokens.
    Inputs() {
        svFields.app1.flags = flag::kEvent | flag::kIvL;
        svFields.app2.flags = flag::kChal1 | flag::kChal2 | flag::kEvent | flag::kIvL;
        svFields.dataFieldCount = 1;
        DynamicVectorFields dvFields;
        dvFields.tokenSecret = kTokenSecret;
        token = model::sealTokenWithPassword(svFields, dvFields, kPassword);
        // Field 0 becomes the text "12"; the initializer has zeroed the rest, so it is terminated
        // and the other fields are empty.
        fields[0][0] = '1';
        fields[0][1] = '2';

        svText = toHex(svFields.bytes());
        const Block q = model::serialMask(std::string("VTX") + kSerial);
        const Block half = model::withOddParity({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
        // One code part serves both activation paths: as plain decimal text in code1, and
        // encrypted under the transport key at the end of activationData.
        const Block part = model::mintCodePart(svFields.staticSecret, half, q);
        code1 = model::decimal20(part);

        const Key16 transport = model::transportKey(kActivationPassword);
        // The secret is encrypted in a copy, because svText carries svFields with its secret
        // unencrypted for ActivateOffline.
        Record sealedSv = svFields.bytes();
        putBytes(sealedSv, sv::kStaticSecret,
                 oracle::tdesEncryptEcb(transport, svFields.staticSecret));
        activationData = toHex(sealedSv) + "31323334353637" +
                         model::decimal20(oracle::tdesEncrypt(transport, part));
    }
};

struct Operation {
    const char* name;
    // The index of a code is also the bit number its pointer has in nullMask, so reordering the
    // codes means renumbering the bits in call.
    std::vector<int> codes; // per pointer, in checking order
    // VerifyPassword reports success as 1 and the other operations as 0, so the value is kept per
    // entry.
    int success;
    // Calls the operation with the pointers whose bit is set in nullMask missing; sv and dv are
    // the record buffers the call may use.
    std::function<int(unsigned nullMask, Record& sv, Record& dv)> call;
};

// Gives null when the numbered bit is set, otherwise the pointer unchanged. With mask 0b110, bit 0
// keeps its pointer while bits 1 and 2 turn into null.
template <typename T>
T* orNull(unsigned mask, unsigned bit, T* pointer) {
    return (mask & (1u << bit)) ? nullptr : pointer;
}

// Several lambdas capture the inputs by reference, so the Inputs object must outlive the returned
// vector.
std::vector<Operation> operations(const Inputs& in) {
    return {
        {"CheckStaticVector",
         {-5131},
         0,
         [](unsigned m, Record& sv, Record&) {
             return VTKC_CheckStaticVector(orNull(m, 0, sv.data()));
         }},
        {"EraseDynamicVector",
         {-5132},
         0,
         [](unsigned m, Record&, Record& dv) {
             return VTKC_EraseDynamicVector(orNull(m, 0, dv.data()));
         }},
        {"GenerateResponse",
         {-5131, -5132, -5135, -5136},
         0,
         [&in](unsigned m, Record& sv, Record& dv) {
             // The output buffers are local to each call and their contents are dropped; only the
             // returned code is examined.
             char response[VTKC_RESPONSE_CAPACITY];
             char host[VTKC_HOST_CODE_CAPACITY];
             return VTKC_GenerateResponse(orNull(m, 0, sv.data()), orNull(m, 1, dv.data()),
                                          in.token.keyText.c_str(), 0, orNull(m, 2, response),
                                          orNull(m, 3, host));
         }},
        {"GenerateSignature",
         {-5131, -5132, -5137, -5135, -5136},
         0,
         [&in](unsigned m, Record& sv, Record& dv) {
             char response[VTKC_RESPONSE_CAPACITY];
             char host[VTKC_HOST_CODE_CAPACITY];
             // The mask 4u is bit 2, so the field array takes the third place in checking order
             // and moves the two output buffers to bits 3 and 4.
             return VTKC_GenerateSignature(orNull(m, 0, sv.data()), orNull(m, 1, dv.data()),
                                           (m & 4u) ? nullptr : in.fields, in.token.keyText.c_str(),
                                           0, orNull(m, 3, response), orNull(m, 4, host));
         }},
        {"VerifyPassword",
         {-5131, -5132, -5133, -5134},
         1,
         [](unsigned m, Record& sv, Record& dv) {
             char key[VTKC_KEY_TEXT_LENGTH + 1];
             return VTKC_VerifyPassword(orNull(m, 0, sv.data()), orNull(m, 1, dv.data()),
                                        orNull(m, 2, kPassword), orNull(m, 3, key));
         }},
        {"ChangePassword",
         {-5131, -5132, -5133},
         0,
         [](unsigned m, Record& sv, Record& dv) {
             // The current password is passed in every call; -5133 is provoked here by the missing
             // new password.
             return VTKC_ChangePassword(orNull(m, 0, sv.data()), orNull(m, 1, dv.data()), kPassword,
                                        orNull(m, 2, "5678"));
         }},
        {"ChangeKey",
         {-5131, -5132, -5134},
         0,
         [&in](unsigned m, Record& sv, Record& dv) {
             // Here -5134 belongs to the new key text, whereas in VerifyPassword it belongs to the
             // buffer that receives the key.
             return VTKC_ChangeKey(orNull(m, 0, sv.data()), orNull(m, 1, dv.data()),
                                   in.token.keyText.c_str(),
                                   orNull(m, 2, "00112233445566778899AABBCCDDEEFF"));
         }},
        {"ActivateOffline",
         {537, 511, 147, -5131, -5132},
         0,
         [&in](unsigned m, Record& sv, Record& dv) {
             // The three texts come before the records in checking order and have positive codes
             // of their own. The two literal nulls are also present in the call that must succeed,
             // so they count as optional arguments and have no bit.
             return VTKC_ActivateOffline(orNull(m, 0, in.svText.c_str()), orNull(m, 1, kSerial),
                                         orNull(m, 2, in.code1.c_str()), nullptr, "Init.42",
                                         nullptr, orNull(m, 3, sv.data()), orNull(m, 4, dv.data()));
         }},
        {"ActivateOnline",
         {-5130, -5131, -5132},
         0,
         [&in](unsigned m, Record& sv, Record& dv) {
             return VTKC_ActivateOnline(orNull(m, 0, in.activationData.c_str()),
                                        kActivationPassword, "Init.42", nullptr,
                                        orNull(m, 1, sv.data()), orNull(m, 2, dv.data()));
         }},
        {"ActivateEx",
         {-5130, -5131},
         0,
         [&in](unsigned m, Record& sv, Record&) {
             // The four trailing nulls stay in the successful call too, so they are not among the
             // tested pointers. No dynamic record is passed, which is why that parameter is
             // unnamed.
             return VTKC_ActivateEx(orNull(m, 0, in.activationData.c_str()),
                                    orNull(m, 1, sv.data()), kActivationPassword, nullptr, nullptr,
                                    nullptr, nullptr);
         }},
        {"GetTokenInfo",
         {-5131, -5132, -5138, -5138, -5138, -5138},
         0,
         [](unsigned m, Record& sv, Record& dv) {
             char serial[VTKC_SERIAL_LENGTH + 1];
             char counter1[VTKC_COUNTER_TEXT_CAPACITY];
             char counter2[VTKC_COUNTER_TEXT_CAPACITY];
             char clock[VTKC_CLOCK_TEXT_CAPACITY];
             // The four text buffers share -5138, so the test shows that they are checked after
             // both records but cannot tell their order among themselves.
             return VTKC_GetTokenInfo(orNull(m, 0, sv.data()), orNull(m, 1, dv.data()),
                                      orNull(m, 2, serial), orNull(m, 3, counter1),
                                      orNull(m, 4, counter2), orNull(m, 5, clock));
         }},
    };
}

TEST(PointerChecks, FirstMissingPointerDecidesTheCodeAndNoRecordIsTouched) {
    // Declared before the inputs, so it is in place while they are built and through every call.
    const FixedClock clock(kOctober2009);
    const Inputs in;
    for (const Operation& op : operations(in)) {
        {
            // Each call works on fresh copies, because a successful operation may write to its
            // records and the next case has to start from the sealed token.
            Record sv = in.token.sv;
            Record dv = in.token.dv;
            // Running with nothing missing first shows that the other arguments are valid, so the
            // codes below can be put down to the null pointers.
            EXPECT_EQ(op.call(0, sv, dv), op.success) << op.name << " with every pointer";
        }
        const auto count = static_cast<unsigned>(op.codes.size());
        for (unsigned i = 0; i < count; ++i) {
            const unsigned alone = 1u << i;
            // For i = 1 of four pointers, alone is 0b0010 and withLater is 0xFFFFFFFE, so pointers
            // 1 to 3 are missing. The bits beyond the last pointer have no effect, since no lambda
            // tests them.
            const unsigned withLater = ~0u << i;
            for (const unsigned mask : {alone, withLater}) {
                Record sv = in.token.sv;
                Record dv = in.token.dv;
                // The combined mask is what proves the order: if a later pointer with a different
                // code were checked first, that code would come back instead.
                EXPECT_EQ(op.call(mask, sv, dv), op.codes[i])
                    << op.name << ", pointer " << i << (mask == alone ? " alone" : " and later");
                // Both records are compared even when one was withheld, since the operation could
                // still have changed the one it did receive.
                EXPECT_EQ(sv, in.token.sv) << op.name << ", pointer " << i;
                EXPECT_EQ(dv, in.token.dv) << op.name << ", pointer " << i;
            }
        }
    }
}

} // namespace
} // namespace vtest
