/*
 * Computes the response and host strings, the result code and the new counter that a set of
 * parameters and inputs should give. appParams normalises an AppBlock, and expectedComputation
 * does the rest in stages. It packs counter, time or date and the data fields into 8-byte blocks,
 * reduces them to one block with calc, recodes that for the chosen encoding, and cuts the strings
 * out of its hex digits. Nothing is kept between calls: the stored counter comes in and the new
 * one goes out. Rule violations are returned as codes, while a libcrypto failure throws.
 */
#include "response_model.h"

#include "oracle.h"

#include <ctime>
#include <vector>

namespace vtest::model {
namespace {

// kOverflow and kEnhancedSg end the computation early with empty strings. The other three are set
// at the very end, when response and host have already been filled.
constexpr int kOverflow = -5141;
constexpr int kEnhancedSg = -5140;
constexpr int kCheckWithHost = -5013;
constexpr int kResponseLength = -5011;
constexpr int kHostLength = -5012;
// Nine blocks still pass and the tenth fails. Eight separately encoded fields behind the leading
// kOath block make exactly nine.
constexpr std::size_t kStreamCapacityBlocks = 9;

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // Not limited to a nibble, so a non-hex character spreads when encodeField packs two values
    // into a byte: "G1" gives 0xF1, but "1G" gives 0xFF because the 255 covers the high nibble
    // too.
    return 255;
}

// Cuts at the first space or NUL and upper-cases a to z, so "ab 1" becomes "AB".
std::string fieldText(const std::string& raw) {
    std::string text;
    for (char c : raw) {
        if (c == '\0' || c == ' ') {
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        text += (u >= 'a' && u <= 'z') ? static_cast<char>(u - 32) : c;
    }
    return text;
}

bool emptyField(const std::string& raw) {
    // The first character decides, in line with fieldText, which returns nothing for such a field.
    return raw.empty() || raw[0] == ' ' || raw[0] == '\0';
}

using Result = std::array<uint8_t, 10>;

// Brings each nibble of the first eight bytes into 0 to 9. A reduction of 10 maps A-F to 0-5 and
// one of 6 maps them to 4-9, so 0xB7 becomes 0x17 or 0x57.
void decimalize(Result& r, int reduction) {
    for (std::size_t i = 0; i < 8; ++i) {
        int hi = r[i] >> 4;
        int lo = r[i] & 0x0F;
        if (hi >= 10) {
            hi -= reduction;
        }
        if (lo >= 10) {
            lo -= reduction;
        }
        r[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
}

void decimalForm(Result& r) {
    char digits[24];
    // Each 32-bit half becomes ten decimal digits, enough for the largest value, 4294967295. The
    // 20 digits are packed two to a byte: a first half of 255 prints as 0000000255 and gives the
    // bytes 00 00 00 02 55. Both halves are read before the result is overwritten.
    std::snprintf(digits, sizeof digits, "%010u%010u", getBe32(&r[0]), getBe32(&r[4]));
    for (std::size_t i = 0; i < 10; ++i) {
        r[i] = static_cast<uint8_t>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    }
}

void shiftDown(Result& r) {
    // Drops the four leading digits of decimalForm. The loop must run upwards, since each byte is
    // read from a place not yet overwritten; bytes 8 and 9 keep their old values.
    for (std::size_t i = 0; i < 8; ++i) {
        r[i] = r[i + 2];
    }
}

void scramble(Result& r, const std::array<uint8_t, 256>& perm) {
    uint8_t a = r[4];
    uint8_t b = r[5];
    uint8_t c = r[6];
    // Each round substitutes the three bytes and then rotates them as one 24-bit value right by
    // four bits: 12 34 56 becomes 61 23 45. The new values go into temporaries because each one
    // needs two of the old bytes.
    for (int round = 0; round < 6; ++round) {
        a = perm[a];
        b = perm[b];
        c = perm[c];
        const auto na = static_cast<uint8_t>(((c & 0x0F) << 4) | (a >> 4));
        const auto nb = static_cast<uint8_t>(((a & 0x0F) << 4) | (b >> 4));
        const auto nc = static_cast<uint8_t>(((b & 0x0F) << 4) | (c >> 4));
        a = na;
        b = nb;
        c = nc;
    }
    r[4] = a;
    r[5] = b;
    r[6] = c;
}

std::string slice(const std::string& h, int from, int count) {
    // A start outside the string gives an empty result, and substr shortens a count that runs past
    // the end. The length checks at the end of expectedComputation depend on seeing such short
    // pieces.
    if (from < 0 || count <= 0 || from >= static_cast<int>(h.size())) {
        return {};
    }
    return h.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

Block encodeField(uint32_t flags, const std::string& text) {
    // Flag bits 4-7 hold the filler and bits 18-19 the format. Formats 0 and 3 pack hex digits,
    // aligned left or right: "123" with filler F gives 12 3F FF FF FF FF FF FF in format 0 and FF
    // FF FF FF FF FF F1 23 in format 3.
    const auto n = static_cast<uint8_t>((flags >> 4) & 0x0F);
    const uint32_t format = (flags >> 18) & 3u;
    const auto len = static_cast<int>(text.size());
    Block ch{};
    if (format == 0 || format == 3) {
        std::array<uint8_t, 16> nibbles{};
        // Negative for texts over 16 digits, which makes format 3 keep the last 16; format 0 keeps
        // the first 16.
        const int lead = format == 3 ? 16 - len : 0;
        for (int k = 0; k < 16; ++k) {
            const int index = k - lead;
            nibbles[static_cast<std::size_t>(k)] =
                (index >= 0 && index < len)
                    ? static_cast<uint8_t>(hexValue(
                          static_cast<unsigned char>(text[static_cast<std::size_t>(index)])))
                    : n;
        }
        for (std::size_t j = 0; j < 8; ++j) {
            ch[j] = static_cast<uint8_t>((nibbles[2 * j] << 4) | nibbles[2 * j + 1]);
        }
    } else {
        // One character per byte, with its top two bits cleared: 'A' becomes 0x01 and '7' stays
        // 0x37. A filler of 5 gives 0x55 in format 1 and 0x35 in format 2. Characters after the
        // eighth are dropped.
        const auto fill = static_cast<uint8_t>(format == 1 ? n * 17 : 0x30 + n);
        for (std::size_t j = 0; j < 8; ++j) {
            ch[j] = j < text.size() ? static_cast<uint8_t>(text[j] & 0x3F) : fill;
        }
    }
    return ch;
}

// Appends the blocks of the data fields; false when the stream would overflow.
bool appendFields(const AppParams& p, const ComputationInput& in, Block& wb,
                  std::vector<Block>& stream) {
    const uint32_t f = p.flags;
    const auto n = static_cast<uint8_t>((f >> 4) & 0x0F);
    // Bytes of earlier fields that have not filled a block yet, at most seven. Used in kConcat
    // mode alone.
    std::vector<uint8_t> carry;
    for (int a = 0; a < p.fieldCount && a < 8; ++a) {
        const auto index = static_cast<std::size_t>(a);
        // An empty field ends the list, though the first one is processed even when empty. The
        // bound check keeps index 8 from being read.
        const bool nextEmpty = a + 1 >= 8 || emptyField(in.fields[index + 1]);
        const bool last = a == p.fieldCount - 1 || nextEmpty;
        const std::string text = fieldText(in.fields[index]);
        if ((f & flag::kConcat) == 0) {
            const Block ch = encodeField(f, text);
            // kChal1 and kChal2 choose which half of the encoded field is mixed in; the other half
            // of the block keeps what wb held. As wb is cleared after each push, the counter and
            // time reach just the first block.
            for (std::size_t j = 0; j < 4; ++j) {
                if (f & flag::kChal1) {
                    wb[j] = static_cast<uint8_t>(wb[j] ^ ch[j]);
                }
                if (f & flag::kChal2) {
                    wb[4 + j] = static_cast<uint8_t>(wb[4 + j] ^ ch[4 + j]);
                }
            }
            stream.push_back(wb);
            wb = {};
        } else {
            // Fields are joined as text, with 0 to 3 zero bytes after each one but the last, which
            // is padded to a full block. "ABCDE" with two separators leaves seven bytes to carry;
            // "123" then makes ten, padded to 16, so two blocks.
            std::vector<uint8_t> buffer = carry;
            buffer.insert(buffer.end(), text.begin(), text.end());
            if (!last) {
                buffer.insert(buffer.end(), (f >> 20) & 3u, 0);
            } else {
                const auto pad = static_cast<uint8_t>((((f >> 16) & 0x0F) << 4) | n);
                while (buffer.size() % 8 != 0) {
                    buffer.push_back(pad);
                }
            }
            while (buffer.size() >= 8) {
                for (std::size_t j = 0; j < 8; ++j) {
                    wb[j] = static_cast<uint8_t>(wb[j] ^ buffer[j]);
                }
                stream.push_back(wb);
                wb = {};
                buffer.erase(buffer.begin(), buffer.begin() + 8);
            }
            carry = buffer;
        }
        // The count includes a block the caller pushed before the call.
        if (stream.size() > kStreamCapacityBlocks) {
            return false;
        }
        if (last) {
            break;
        }
    }
    return true;
}

Block chainStep(const AppParams& p, const Key16& secret, const Block& x) {
    if (p.flags & flag::kAes) {
        // The 8-byte state is doubled to fill an AES block, and the 16-byte result is folded back
        // to eight by XOR of its halves.
        Key16 doubled{};
        for (std::size_t i = 0; i < 16; ++i) {
            doubled[i] = x[i % 8];
        }
        const Key16 c = oracle::aes128Encrypt(secret, doubled);
        Block out{};
        for (std::size_t j = 0; j < 8; ++j) {
            out[j] = static_cast<uint8_t>(c[j] ^ c[j + 8]);
        }
        return out;
    }
    if (p.flags & flag::kTdes) {
        return oracle::tdesEncrypt(secret, x);
    }
    return oracle::desEncrypt(oracle::firstHalf(secret), x);
}

Block calc(const AppParams& p, const Key16& secret, const std::vector<Block>& stream) {
    if (p.flags & flag::kOath) {
        // The leading block gives the first four bytes of the 20-byte HMAC key, with the secret
        // behind them. The message is the second block if there is one, otherwise the leading
        // block's first half, right-aligned. Blocks after the second are not used here.
        Block movingFactor{};
        if (stream.size() == 1) {
            for (std::size_t i = 0; i < 4; ++i) {
                movingFactor[4 + i] = stream[0][i];
            }
        } else {
            movingFactor = stream[1];
        }
        std::array<uint8_t, 20> key{};
        for (std::size_t i = 0; i < 4; ++i) {
            key[i] = stream[0][4 + i];
        }
        for (std::size_t i = 0; i < 16; ++i) {
            key[4 + i] = secret[i];
        }
        const auto mac = oracle::hmacSha1(key, movingFactor);
        // Truncation as in HOTP: the low nibble of the last byte picks an offset of at most 15, so
        // the four bytes read end at index 18 at the latest. Clearing the top bit leaves a 31-bit
        // value, placed in the second half of the block.
        const std::size_t offset = mac[19] & 0x0F;
        const uint32_t value = getBe32(&mac[offset]) & 0x7FFFFFFFu;
        Block out{};
        putBe32(&out[4], value);
        return out;
    }
    // CBC-style chaining with a zero start value: encrypt, then XOR in the next block. The stream
    // must hold at least one block; with exactly one there is no XOR.
    Block x = stream[0];
    for (std::size_t k = 1; k <= stream.size(); ++k) {
        x = chainStep(p, secret, x);
        if (k < stream.size()) {
            x = oracle::xorBlocks(x, stream[k]);
        }
    }
    // Under single DES the chain uses the first key half alone. A double-length key brings in the
    // second half here, by a closing decrypt and encrypt; kFinalDes without such a key adds one
    // more encryption.
    if ((p.flags & (flag::kTdes | flag::kAes)) == 0) {
        if (p.doubleLength) {
            x = oracle::desDecrypt(oracle::secondHalf(secret), x);
        }
        if (p.doubleLength || (p.flags & flag::kFinalDes)) {
            x = oracle::desEncrypt(oracle::firstHalf(secret), x);
        }
    }
    return x;
}

} // namespace

uint8_t bcd(int v) {
    // 47 becomes 0x47. Values from 100 on put a hex digit in the tens place: 124, the tm_year of
    // 2024, gives 0xC4.
    return static_cast<uint8_t>((v % 10) + 16 * (v / 10));
}

AppParams appParams(const AppBlock& app, uint8_t dataFieldCount) {
    AppParams p;
    p.flags = app.flags;
    p.doubleLength = app.doubleLengthKey == 1;
    // A low nibble of 0 stands for the full 16 digits.
    p.responseLength = (app.responseLength & 0x0F) == 0 ? 16 : app.responseLength & 0x0F;
    p.hostLength = app.hostLength & 0x0F;
    p.checkByte = app.checkDigit;
    // Renumbers the encodings for the code below: 0 leaves the hex digits as they are, 1 reduces
    // each nibble to a decimal digit, 2 converts whole 32-bit words to decimal. Values other than
    // 1 and 2 end up as 1.
    p.encoding = app.outputEncoding == 1 ? 0 : app.outputEncoding == 2 ? 2 : 1;
    p.fieldCount = (app.flags & (flag::kChal1 | flag::kChal2)) ? dataFieldCount : 0;
    return p;
}

char checkCharacter(std::string_view text, int modulus) {
    const int m = modulus;
    // Between characters p stays within 1 to m. For "12" with modulus 10: 10+1 reduces to 1 and
    // doubles to 2; 2+2 is 4 and doubles to 8; the check is 11-8, so '3'. A check equal to the
    // modulus is written as 0, which keeps it a single digit.
    int p = m;
    for (char c : text) {
        int s = p + hexValue(static_cast<unsigned char>(c));
        while (s > m) {
            s -= m;
        }
        p = 2 * s;
        while (p > m + 1) {
            p -= m + 1;
        }
    }
    int check = m + 1 - p;
    if (check == m) {
        check = 0;
    }
    return static_cast<char>(check < 10 ? '0' + check : 'A' + check - 10);
}

Expected expectedComputation(const AppParams& p, const ComputationInput& in) {
    const uint32_t f = p.flags;
    auto has = [f](uint32_t bit) { return (f & bit) != 0; };
    const bool date = has(flag::kDateMode);
    Expected out;
    // The early returns leave the counter as it was stored. It advances when a response was
    // computed, even if a length code is set afterwards.
    out.counterAfter = in.storedCounter;
    if (date && has(flag::kEvent)) {
        out.code = kEnhancedSg;
        return out;
    }

    // The computation uses the next counter value: a stored 7 is computed with, and returned as,
    // 8.
    const uint32_t counter = has(flag::kEvent) ? in.storedCounter + 1u : 0u;
    // Unsigned 32-bit addition makes a negative shift wrap to the right value: 1000 with a shift
    // of -60 gives 940.
    const uint32_t t0 =
        has(flag::kTime) ? static_cast<uint32_t>(in.now) + static_cast<uint32_t>(in.timeShift) : 0u;
    const uint32_t shift = f & 0x0Fu;

    Block w1{};
    Block w2{};
    uint32_t bigT = 0;
    if (date) {
        // Going through int32_t reads values with the top bit set as times before 1970.
        const auto seconds = static_cast<std::time_t>(static_cast<int32_t>(t0));
        std::tm cal{};
        gmtime_r(&seconds, &cal);
        w1[3] = bcd(cal.tm_year);
        // Month, day, hour and hundredths of an hour, each as two digits. Half past gives 1800 /
        // 36 = 50, and the last second of an hour gives 99, so the fraction always fits.
        w2 = {bcd(cal.tm_mon + 1),
              bcd(cal.tm_mday),
              bcd(cal.tm_hour),
              bcd((cal.tm_min * 60 + cal.tm_sec) / 36),
              0,
              0,
              0,
              0};
    } else {
        // w1 stays zero without kIvL, and the event digit and kIvCombine further down read it from
        // there.
        if (has(flag::kEvent) && has(flag::kIvL)) {
            putBe32(w1.data(), counter);
        }
        // The base unit is 8 seconds, or 15 under kOath with a shift above 7. The shift taken
        // later then counts modulo 8: 9 gives 15-second units shifted by 1, so 30-second steps,
        // while a plain shift of 3 gives 64-second steps.
        bigT = (has(flag::kOath) && shift > 7) ? t0 / 15 : t0 / 8;
    }

    Block wb{};
    if (has(flag::kIvL)) {
        for (std::size_t i = 0; i < 4; ++i) {
            wb[i] = w1[i];
        }
    }
    if (has(flag::kIvR)) {
        for (std::size_t i = 0; i < 4; ++i) {
            wb[4 + i] = w2[i];
        }
    }
    uint8_t saved = 0;
    uint32_t t = 0;
    if (date) {
        if (has(flag::kTime)) {
            // Puts the hour byte over the fraction of the hour, so the cipher input changes no
            // more than hourly. The byte is saved because it is put back into the result before
            // scrambling.
            wb[7] = wb[6];
        }
        saved = wb[7];
    } else if (has(flag::kTime)) {
        t = bigT >> (has(flag::kOath) ? shift % 8 : shift);
        Block tb{};
        putBe32(tb.data(), t);
        // calc reads the moving factor from the first half of the leading block under kOath, so
        // the time goes there. It is XORed in and combines with a counter already present.
        const std::size_t at = has(flag::kOath) ? 0 : 4;
        for (std::size_t i = 0; i < 4; ++i) {
            wb[at + i] = static_cast<uint8_t>(wb[at + i] ^ tb[i]);
        }
    }

    std::vector<Block> stream;
    if (p.fieldCount == 0) {
        stream.push_back(wb);
    } else {
        if (has(flag::kOath)) {
            // Pushed on its own so that calc finds the key prefix in it and the first field block
            // at index 1. Clearing wb keeps its contents out of the fields.
            stream.push_back(wb);
            wb = {};
        }
        if (!appendFields(p, in, wb, stream)) {
            out.code = kOverflow;
            return out;
        }
        // Joining fields yields no block when the text is empty, yet calc needs one; wb is then
        // still untouched.
        if (stream.empty()) {
            stream.push_back(wb);
        }
    }

    const Block x = calc(p, in.tokenSecret, stream);
    Result r{};
    for (std::size_t i = 0; i < 8; ++i) {
        r[i] = x[i];
    }
    const int e = p.encoding;
    // Folds the second half into the first; bytes 4 to 7 themselves stay as they are.
    if (has(flag::kAut32Exor)) {
        for (std::size_t i = 0; i < 4; ++i) {
            r[i] = static_cast<uint8_t>(r[i] ^ r[i + 4]);
        }
    }
    // Plain decimal output with no time or event digit. It keeps all 20 digits and is later cut
    // from the right-hand end.
    const bool caseA = e == 2 && !has(flag::kDecTimeDigit) && !has(flag::kDecEventDigit);
    if (caseA) {
        decimalForm(r);
    } else if (!date) {
        if (e == 1) {
            decimalize(r, 10);
        } else if (e == 2) {
            decimalForm(r);
            shiftDown(r);
        }
        // The time digit replaces the first digit of the response and the event digit the second.
        // With t at 1234 and the counter at 57, the response starts with "47". Encoding 2 adds
        // each digit only if its own flag asks for it.
        if (has(flag::kTime) && (e != 2 || has(flag::kDecTimeDigit))) {
            r[0] = static_cast<uint8_t>((r[0] & 0x0F) | ((t % 10) << 4));
        }
        if (has(flag::kEvent) && (e != 2 || has(flag::kDecEventDigit))) {
            r[0] = static_cast<uint8_t>((r[0] & 0xF0) | (getBe32(w1.data()) % 10));
        }
        if (has(flag::kIvCombine)) {
            // The halves go in swapped. Outside date mode w2 is zero, so just the counter in the
            // second half has an effect.
            Block v{};
            for (std::size_t i = 0; i < 4; ++i) {
                v[i] = w2[i];
                v[4 + i] = w1[i];
            }
            for (std::size_t i = 0; i < 8; ++i) {
                if (e == 1) {
                    // Digits are added without carry, so the result stays decimal: 0x47 and 0x85
                    // give 0x22.
                    const int hi = ((r[i] >> 4) + (v[i] >> 4)) % 10;
                    const int lo = ((r[i] & 0x0F) + (v[i] & 0x0F)) % 10;
                    r[i] = static_cast<uint8_t>((hi << 4) | lo);
                } else {
                    r[i] = static_cast<uint8_t>(r[i] ^ v[i]);
                }
            }
        }
    } else {
        // Gathers all eight cipher bytes into bytes 2 to 5. This must come before byte 6 is
        // replaced by the saved date byte.
        r[2] = static_cast<uint8_t>(r[2] ^ r[0]);
        r[3] = static_cast<uint8_t>(r[3] ^ r[1]);
        r[4] = static_cast<uint8_t>(r[4] ^ r[6]);
        r[5] = static_cast<uint8_t>(r[5] ^ r[7]);
        if (e == 1) {
            decimalize(r, 6);
        } else if (e == 2) {
            decimalForm(r);
            shiftDown(r);
        }
        // Placed before scramble, which mixes it with bytes 4 and 5.
        r[6] = saved;
        scramble(r, in.datePermutation);
    }

    const std::string h = toHex(r);
    const int l = p.responseLength;
    const int hl = p.hostLength;
    // Outside these limits the host string stays empty, and a non-zero host length then ends in a
    // code.
    const bool hostProduced = hl >= 1 && hl <= 14 && hl + l <= 20;
    if (caseA) {
        // The response takes the last, least significant digits and the host those just before:
        // lengths 8 and 4 start at 12 and 8.
        out.response = slice(h, 20 - l, l);
        if (hostProduced) {
            out.host = slice(h, 20 - l - hl, hl);
        }
    } else if (!date) {
        out.response = slice(h, 0, l);
        if (hostProduced) {
            out.host = slice(h, l, hl);
        }
    } else if (hl + l < 15) {
        // Digits end at position 14, the end of byte 6. A response of six digits covers positions
        // 8 to 13, exactly the three scrambled bytes.
        out.response = slice(h, 14 - l, l);
        if (hostProduced) {
            out.host = slice(h, 14 - l - hl, hl);
        }
    } else {
        // Too long to end at byte 6, so the host starts at 0 and the response follows it. Lengths
        // adding up to more than 20 leave the response short.
        out.response = slice(h, hl, l);
        if (hostProduced) {
            out.host = slice(h, 0, hl);
        }
    }
    if (p.checkByte == 1) {
        // The check character is computed over the response alone and appended to it, so the
        // length test below allows for one more.
        out.response += checkCharacter(out.response, e == 0 ? 16 : 10);
    }
    if (has(flag::kEvent)) {
        out.counterAfter = counter;
    }

    // The first rule broken sets the code: a check digit together with a host length is reported
    // ahead of any wrong length.
    if (p.checkByte != 0 && hl != 0) {
        out.code = kCheckWithHost;
    } else if (static_cast<int>(out.response.size()) != l + (p.checkByte != 0 ? 1 : 0)) {
        out.code = kResponseLength;
    } else if (static_cast<int>(out.host.size()) != hl) {
        out.code = kHostLength;
    }
    return out;
}

} // namespace vtest::model
