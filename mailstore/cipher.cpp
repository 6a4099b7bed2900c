/*
 * Seals a message body under a password as text that can be mailed, and opens such text again.
 * Sealing builds one binary blob of version, salt, nonce, ciphertext and tag, then wraps its
 * base64 between the begin line and the encrypted marker. Opening walks the begin lines in a text,
 * gathers the base64 after each and hands it to OpenBlob, which undoes the same layout. Both
 * directions start libsodium first and derive the key from the password and the salt stored in the
 * blob. The last two functions name and assemble the decrypted copy and use no cryptography.
 */
#include "mailstore/cipher.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tess {

namespace {

// Version 1: Argon2id (v1.3) with the parameters below, XChaCha20-Poly1305 (IETF) over the body,
// the version byte and salt as additional data. The parameters are written down rather than taken
// from libsodium's "interactive" constants so that a newer library keeps opening old messages.
constexpr unsigned char kVersion = 1;
// Both limits shape the derived key: with either one changed under the same version byte, messages
// sealed earlier no longer open.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 64u * 1024u * 1024u;
constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The part before the ciphertext: 1 version byte, 16 of salt and 24 of nonce make 41.
constexpr std::size_t kHeaderBytes = 1 + kSaltBytes + kNonceBytes;
constexpr std::size_t kLineLength = 76;

// A repeated call is harmless, since sodium_init returns 1 when the library is already running and
// a negative value only on failure.
void Ready()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

// The key is wiped when it goes out of scope.
struct Key {
    std::array<unsigned char, kKeyBytes> bytes{};
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

// False means the derivation itself could not run, typically for lack of memory. A wrong password
// still gives a key, and is noticed only when the tag is checked.
bool DeriveKey(Key& key, const std::string& password, const unsigned char* salt)
{
    return crypto_pwhash(key.bytes.data(), key.bytes.size(), password.data(), password.size(), salt, kOpsLimit,
                         kMemLimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

bool IsBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

std::optional<std::string> OpenBlob(const std::string& base64, const std::string& password)
{
    // Room for every full group of four characters plus three spare bytes for an incomplete one.
    std::vector<unsigned char> blob(base64.size() / 4 * 3 + 3);
    std::size_t length = 0;
    // No characters are ignored and no end pointer is given, so the whole string has to decode;
    // the caller must have dropped line breaks and blanks.
    if (sodium_base642bin(blob.data(), blob.size(), base64.data(), base64.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    // This must come before the subtraction below, which is unsigned and would wrap on a short
    // blob. With a 16-byte tag the least length is 57, and exactly 57 is a sealed empty body.
    if (length < kHeaderBytes + kTagBytes || blob[0] != kVersion)
        return std::nullopt;
    const unsigned char* salt = blob.data() + 1;
    const unsigned char* nonce = salt + kSaltBytes;
    Key key;
    if (!DeriveKey(key, password, salt))
        return std::nullopt;
    std::string body(length - kHeaderBytes - kTagBytes, '\0');
    unsigned long long bodyLength = 0;
    // The version byte and salt are authenticated along with the ciphertext, so a change to any of
    // them fails here just as a wrong password does.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(body.data()), &bodyLength,
                                                   nullptr, blob.data() + kHeaderBytes, length - kHeaderBytes,
                                                   blob.data(), 1 + kSaltBytes, nonce, key.bytes.data()) != 0)
        return std::nullopt;
    body.resize(bodyLength);
    return body;
}

}  // namespace

std::string EncipherBody(const std::string& body, const std::string& password)
{
    Ready();
    std::vector<unsigned char> blob(kHeaderBytes + body.size() + kTagBytes);
    blob[0] = kVersion;
    unsigned char* salt = blob.data() + 1;
    unsigned char* nonce = salt + kSaltBytes;
    // Fresh random values for each call, so sealing the same body twice gives different armour.
    // The salt has to be filled in before DeriveKey reads it.
    randombytes_buf(salt, kSaltBytes);
    randombytes_buf(nonce, kNonceBytes);
    Key key;
    if (!DeriveKey(key, password, salt))
        throw std::runtime_error("not enough memory to derive the message key");
    unsigned long long sealed = 0;
    // The first 17 bytes of the blob are the additional data and must be final by now. A 100-byte
    // body fills the blob to 41 + 100 + 16 = 157 bytes.
    crypto_aead_xchacha20poly1305_ietf_encrypt(blob.data() + kHeaderBytes, &sealed,
                                               reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                               blob.data(), 1 + kSaltBytes, nullptr, nonce, key.bytes.data());

    // The encoded length counts a closing NUL, which the resize below cuts off so that it does not
    // end up in the armour.
    std::string base64(sodium_base64_ENCODED_LEN(blob.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(base64.data(), base64.size(), blob.data(), blob.size(), sodium_base64_VARIANT_ORIGINAL);
    base64.resize(std::strlen(base64.c_str()));

    std::string armour = kArmourBegin;
    armour.reserve(armour.size() + base64.size() + base64.size() / kLineLength * 2 + 32);
    armour += "\r\n";
    // The 157-byte blob becomes 212 characters, written as lines of 76, 76 and 60.
    for (std::size_t at = 0; at < base64.size(); at += kLineLength) {
        armour.append(base64, at, kLineLength);
        armour += "\r\n";
    }
    // The marker starts with an asterisk, which is not base64, so OpenArmour stops there even when
    // the line breaks are gone.
    armour += kEncryptedMarker;
    return armour;
}

std::optional<std::string> OpenArmour(const std::string& text, const std::string& password)
{
    Ready();
    const std::string begin = kArmourBegin;
    // A reply may quote an older sealed block before the one meant: try each in turn.
    for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at + 1)) {
        std::string base64;
        for (std::size_t i = at + begin.size(); i < text.size(); ++i) {
            const char c = text[i];
            if (IsBase64(c))
                base64 += c;
            else if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
                break;
        }
        // The test is for a value, not for content: an opened empty body is returned as well.
        if (auto body = OpenBlob(base64, password))
            return body;
    }
    return std::nullopt;
}

std::string DecryptedCopyName(const LocalTime& now)
{
    // Month 3, day 14 and minute 5 give D3145.HTM.
    return "D" + std::to_string(now.month) + std::to_string(now.day) + std::to_string(now.minute) + ".HTM";
}

std::string DecryptedCopy(const std::string& storedText, const std::string& openedBody)
{
    std::string copy;
    // The 24 spare bytes cover the 19 fixed characters added around the two texts.
    copy.reserve(storedText.size() + openedBody.size() + 24);
    copy += storedText;
    copy += "\r\n<hr>";
    copy += openedBody;
    copy += kDecryptedMarker;
    copy += "\r\n";
    return copy;
}

}  // namespace tess
