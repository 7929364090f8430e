/*
 * Runs each token operation as one cycle of load, engine call and save. The two vector texts of
 * the store are decoded into working records, the engine works on those in place, and storeAndSave
 * encodes both back and saves them even when the engine reports an error. Operations on an
 * activated token call VTKC_VerifyPassword first, which also yields the key text that code
 * generation needs, and go on only if its result allows it. Output structures are cleared at the
 * start and filled only after the save has succeeded. Passwords and key texts sit in small holder
 * objects whose destructors overwrite them on return.
 */
#include "store/TokenOperations.h"

#include "store/TokenResult.h"
#include "store/TokenSettings.h"
#include "store/TokenStore.h"

#include <QByteArray>
#include <cstddef>
#include <cstring>
#include <vtkc/vtkc.h>

namespace velotrix {

namespace {

// Overwrites a buffer in a way the compiler may not drop as a dead store.
void wipe(char* bytes, size_t size) {
    volatile char* target = bytes;
    for (size_t i = 0; i < size; ++i) {
        target[i] = 0;
    }
}

// One 8-bit, NUL-terminated engine argument: the text in Latin-1, cut to width characters.
// Wiped when it ends, since most of them are passwords or activation codes.
class EngineText {
public:
    // Converting before cutting makes width count bytes, the unit of the engine's arguments.
    EngineText(const QString& text, qsizetype width) : m_bytes(text.toLatin1().left(width)) {}
    // data() would detach from a shared buffer, and the wipe would then reach only the new copy.
    // The deleted copy operations keep this object the sole owner of its bytes, so they must stay
    // deleted.
    ~EngineText() { wipe(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    EngineText(const EngineText&) = delete;
    EngineText& operator=(const EngineText&) = delete;

    const char* get() const { return m_bytes.constData(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

// The password-derived key text; it lives only during one operation.
struct KeyText {
    // One byte more than the text for the terminator, and zeroed so that it reads as an empty
    // string until the engine writes it.
    char text[VTKC_KEY_TEXT_LENGTH + 1] = {};
    KeyText() = default;
    ~KeyText() { wipe(text, sizeof text); }
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;
};

// Working copies of the stored records (an empty text decodes to zero bytes).
struct Records {
    VectorBytes sv;
    VectorBytes dv;

    explicit Records(const TokenStore& store)
        : sv(decodeVectorText(store.staticVector())), dv(decodeVectorText(store.dynamicVector())) {}
};

// Two hexadecimal digits per byte, so the 56 bytes become 112 characters; the buffer has one more
// for the terminator.
QString vectorText(const VectorBytes& vector) {
    char text[VTKC_VECTOR_TEXT_LENGTH + 1];
    VTKC_VectorToText(vector.data(), text);
    return QString::fromLatin1(text);
}

// Sets both records in the store and saves it; a failed save replaces the result.
int storeAndSave(TokenStore& store, const Records& records, int result) {
    // Both records go in before the one save, so the file gets a matching pair. A failed save does
    // not take them back out of the store object; only the result changes, for example from 0 to
    // -8001.
    store.setStaticVector(vectorText(records.sv));
    store.setDynamicVector(vectorText(records.dv));
    return store.save() ? result : storageFailedResult;
}

} // namespace

int TokenOperations::activateOnline(const QString& activationData,
                                    const QString& activationPassword, const QString& localPassword,
                                    int32_t timeShiftSeconds) {
    Records records(m_store);
    const EngineText data(activationData, activationDataWidth);
    const EngineText unlock(activationPassword, activationPasswordWidth);
    const EngineText password(localPassword, passwordWidth);
    const int result = VTKC_ActivateOnline(data.get(), unlock.get(), password.get(), nullptr,
                                           records.sv.data(), records.dv.data());
    // Set before storeAndSave so that the same save writes the shift together with the records.
    m_store.setTimeShift(timeShiftSeconds);
    return storeAndSave(m_store, records, result);
}

int TokenOperations::activateOffline(const QString& staticVectorText, const QString& serial,
                                     const QString& codePart1, const QString& codePart2,
                                     const QString& localPassword) {
    Records records(m_store);
    const EngineText svText(staticVectorText, staticVectorTextWidth);
    const EngineText serialDigits(serial, serialWidth);
    const EngineText code1(codePart1, activationCodeWidth);
    const EngineText code2(codePart2, activationCodeWidth);
    const EngineText password(localPassword, passwordWidth);
    const int result = VTKC_ActivateOffline(svText.get(), serialDigits.get(), code1.get(),
                                            code2.isEmpty() ? nullptr : code2.get(), password.get(),
                                            nullptr, records.sv.data(), records.dv.data());
    // Replaces the shift of an earlier activation, also when this one fails, and must come before
    // the save to be written with it.
    m_store.setTimeShift(0);
    return storeAndSave(m_store, records, result);
}

int TokenOperations::getTokenInfo(const QString& password, TokenInformation& info) {
    info = TokenInformation{};
    Records records(m_store);
    const EngineText passwordText(password, passwordWidth);
    KeyText key;
    int result =
        VTKC_VerifyPassword(records.sv.data(), records.dv.data(), passwordText.get(), key.text);
    char serial[VTKC_SERIAL_LENGTH + 1] = {};
    char counter1[VTKC_COUNTER_TEXT_CAPACITY] = {};
    char counter2[VTKC_COUNTER_TEXT_CAPACITY] = {};
    char clock[VTKC_CLOCK_TEXT_CAPACITY] = {};
    // A result of 0 stops here as well as a negative one: the records have been erased, so there
    // is nothing to report.
    if (result > 0) {
        const int information = VTKC_GetTokenInfo(records.sv.data(), records.dv.data(), serial,
                                                  counter1, counter2, clock);
        // Folds the usable password results into one success value. With a password result of 5
        // and an information code of 0 the caller gets 1; a negative information code is passed on
        // unchanged.
        result = information < 0 ? information : 1;
    }
    // Saved before info is filled, so a storage failure, which is not 1, skips the block below and
    // leaves info empty.
    result = storeAndSave(m_store, records, result);
    if (result == 1) {
        info.serialNumber = QString::fromLatin1(serial);
        info.counter1 = QString::fromLatin1(counter1);
        info.counter2 = QString::fromLatin1(counter2);
        info.clock = QString::fromLatin1(clock);
    }
    return result;
}

int TokenOperations::generateOtp(const QString& password, GeneratedCode& code) {
    code = GeneratedCode{};
    Records records(m_store);
    const EngineText passwordText(password, passwordWidth);
    KeyText key;
    int result =
        VTKC_VerifyPassword(records.sv.data(), records.dv.data(), passwordText.get(), key.text);
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    // Unlike in getTokenInfo, 0 goes on to the engine. Here 0 also means a generated code, so
    // stopping on it would report an erased token as a success with an empty code. The generation
    // code replaces the password result in each case that gets this far.
    if (result >= 0) {
        result = VTKC_GenerateResponse(records.sv.data(), records.dv.data(), key.text,
                                       m_store.timeShift(), response, host);
    }
    result = storeAndSave(m_store, records, result);
    // Tested after the save: a code that was generated but whose records could not be stored has
    // become storageFailedResult and is dropped.
    if (result == VTKC_OK) {
        code.response = QString::fromLatin1(response);
        code.hostCode = QString::fromLatin1(host);
    }
    return result;
}

int TokenOperations::generateSignature(const QString& password, const DataFields& fields,
                                       GeneratedCode& code) {
    code = GeneratedCode{};
    Records records(m_store);
    const EngineText passwordText(password, passwordWidth);
    char fieldSlots[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE] = {};
    // The engine takes the slots as a fixed two-dimensional array, so the screens' constants must
    // match its shape; a difference stops the build.
    static_assert(dataFieldCount == VTKC_FIELD_COUNT && dataFieldShownWidth == VTKC_FIELD_SIZE);
    for (int i = 0; i < dataFieldCount; ++i) {
        const EngineText field(fields[static_cast<size_t>(i)], dataFieldWidth);
        // Copies without the terminator and relies on the zeroed slots for it. A text of 25
        // characters is cut to 19 bytes, and the twentieth byte of the slot stays 0.
        std::memcpy(fieldSlots[i], field.get(), std::strlen(field.get()));
    }
    KeyText key;
    int result =
        VTKC_VerifyPassword(records.sv.data(), records.dv.data(), passwordText.get(), key.text);
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    // The same rule as in generateOtp: 0 must reach the engine, since as a final result it would
    // read as success.
    if (result >= 0) {
        result = VTKC_GenerateSignature(records.sv.data(), records.dv.data(), fieldSlots, key.text,
                                        m_store.timeShift(), response, host);
    }
    result = storeAndSave(m_store, records, result);
    if (result == VTKC_OK) {
        code.response = QString::fromLatin1(response);
        code.hostCode = QString::fromLatin1(host);
    }
    return result;
}

// Saves although nothing is computed, because checking a password can itself change the records.
// The key text is only an output the engine asks for and is wiped on return.
int TokenOperations::verifyPassword(const QString& password) {
    Records records(m_store);
    const EngineText passwordText(password, passwordWidth);
    KeyText key;
    const int result =
        VTKC_VerifyPassword(records.sv.data(), records.dv.data(), passwordText.get(), key.text);
    return storeAndSave(m_store, records, result);
}

int TokenOperations::changePassword(const QString& oldPassword, const QString& newPassword) {
    Records records(m_store);
    const EngineText oldText(oldPassword, passwordWidth);
    const EngineText newText(newPassword, passwordWidth);
    KeyText key;
    int result = VTKC_VerifyPassword(records.sv.data(), records.dv.data(), oldText.get(), key.text);
    // The change runs on the same working records as the check, so one save stores the effects of
    // both. If the old password is not usable, the check's result is returned and the new password
    // never reaches the engine.
    if (result > 0) {
        const int change =
            VTKC_ChangePassword(records.sv.data(), records.dv.data(), oldText.get(), newText.get());
        // As in getTokenInfo, 5 or 6 from the check becomes 1 once the change has succeeded.
        result = change < 0 ? change : 1;
    }
    return storeAndSave(m_store, records, result);
}

} // namespace velotrix
