/*
 * Keeps the server's master key and encrypts data under it with AES-256-GCM, and supplies the
 * random bytes and digits for keys, serials and nonces. The key lives in a file of hexadecimal
 * digits that create writes once and load accepts only as a private regular file. Sealed text is
 * the hexadecimal form of nonce, ciphertext and tag in that order, so seal and open must agree on
 * this layout and on the associated text. Key bytes are wiped from the working buffers after use.
 */
#include "server/MasterKey.h"

#include "provider/Hex.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velotrix::server {

namespace {

constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;
// Room for the 64 digits and up to 16 line-end characters.
constexpr size_t MAX_KEY_FILE = 80;

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

} // namespace

// Also runs for the local object in load, so the key doesn't linger in its memory. OPENSSL_cleanse
// is used because a plain memset before the end of an object's life may be optimised away.
MasterKey::~MasterKey() {
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

std::vector<uint8_t> randomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        // No randomness means no key, serial or nonce can be made safely.
        throw std::runtime_error("the system's random source failed");
    }
    return bytes;
}

std::string randomDigits(size_t count) {
    std::string digits;
    // Rejected bytes can leave a pass short, so passes repeat until there are enough digits;
    // surplus ones are dropped. Byte 37 gives 7, byte 252 gives nothing.
    while (digits.size() < count) {
        for (uint8_t byte : randomBytes(count)) {
            // 250 = 25 * 10: rejecting 250..255 keeps every digit equally likely.
            if (byte < 250 && digits.size() < count) {
                digits += static_cast<char>('0' + byte % 10);
            }
        }
    }
    return digits;
}

std::optional<MasterKey> MasterKey::load(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the master key " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    // Type and mode are asked of the open descriptor, so they describe the very file that is read
    // below, even if the path is replaced meanwhile.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        error = "the master key " + path + " is not a file";
        return std::nullopt;
    }
    // Any group or other bit refuses the file: mode 0640 leaves 0040, mode 0600 leaves 0.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        close(fd);
        error = "the master key " + path + " may be read by others; make it mode 0600";
        return std::nullopt;
    }
    char buffer[MAX_KEY_FILE + 1] = {};
    ssize_t got = read(fd, buffer, MAX_KEY_FILE);
    close(fd);
    // A failed read returns -1 and becomes an empty text, which then ends at the hexadecimal error
    // below.
    std::string text(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    OPENSSL_cleanse(buffer, sizeof buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::optional<std::array<uint8_t, SIZE>> key = provider::fixedFromHex<SIZE>(text);
    OPENSSL_cleanse(text.data(), text.size());
    if (!key) {
        error = "the master key " + path + " is not 64 hexadecimal digits";
        return std::nullopt;
    }
    MasterKey loaded(*key);
    OPENSSL_cleanse(key->data(), key->size());
    return loaded;
}

bool MasterKey::create(const std::string& path, std::string& error) {
    // O_EXCL makes an existing file an error. Overwriting a key would make everything sealed under
    // it unreadable. The mode is the one load insists on.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create the master key " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> key = randomBytes(SIZE);
    std::string text = provider::toHex(key.data(), key.size()) + "\n";
    OPENSSL_cleanse(key.data(), key.size());
    // A short write counts as a failure, and fsync makes sure that the key is on disk before
    // success is reported.
    bool written =
        write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    OPENSSL_cleanse(text.data(), text.size());
    // close comes first in the condition so that it runs even after a failed write. The incomplete
    // file is removed, as it would otherwise block the next create through O_EXCL.
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        error = "cannot write the master key " + path;
        return false;
    }
    return true;
}

// The associated text is authenticated but not stored, so open needs exactly the same text again.
// The result is longer than the input: 5 bytes become 12 + 5 + 16 = 33, or 66 digits. Throws when
// encryption fails, so no partial result gets out.
std::string MasterKey::seal(const std::vector<uint8_t>& plain, std::string_view associated) const {
    // Each call draws a new nonce, since GCM loses its protection when one repeats under the same
    // key. The resize keeps these 12 bytes in front.
    std::vector<uint8_t> out = randomBytes(NONCE_SIZE);
    out.resize(NONCE_SIZE + plain.size() + TAG_SIZE);
    Context context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The associated text goes in with a null output and before the plaintext, the order GCM
    // requires.
    bool ok =
        context &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), out.data()) ==
            1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(associated.data()),
                          static_cast<int>(associated.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), out.data() + NONCE_SIZE, &length, plain.data(),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), out.data() + NONCE_SIZE + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE,
                            out.data() + NONCE_SIZE + plain.size()) == 1;
    if (!ok) {
        throw std::runtime_error("AES-256-GCM sealing failed");
    }
    return provider::toHex(out.data(), out.size());
}

// Returns nothing for bad hexadecimal, a wrong key, other associated text or changed data, without
// telling these apart.
std::optional<std::vector<uint8_t>> MasterKey::open(std::string_view sealed,
                                                    std::string_view associated) const {
    std::optional<std::vector<uint8_t>> bytes = provider::fromHex(sealed);
    // The length check also keeps the unsigned subtraction below from wrapping round.
    if (!bytes || bytes->size() < NONCE_SIZE + TAG_SIZE) {
        return std::nullopt;
    }
    const size_t plainSize = bytes->size() - NONCE_SIZE - TAG_SIZE;
    std::vector<uint8_t> plain(plainSize);
    std::array<uint8_t, TAG_SIZE> tag{};
    std::memcpy(tag.data(), bytes->data() + NONCE_SIZE + plainSize, TAG_SIZE);
    Context context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The tag has to be set before the final call, which is the one that compares it.
    bool ok = context &&
              EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, m_key.data(),
                                 bytes->data()) == 1 &&
              EVP_DecryptUpdate(context.get(), nullptr, &length,
                                reinterpret_cast<const unsigned char*>(associated.data()),
                                static_cast<int>(associated.size())) == 1 &&
              EVP_DecryptUpdate(context.get(), plain.data(), &length, bytes->data() + NONCE_SIZE,
                                static_cast<int>(plainSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength) == 1;
    if (!ok) {
        // Decryption fills plain before the tag is checked, so on failure the unverified bytes are
        // wiped rather than returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace velotrix::server
