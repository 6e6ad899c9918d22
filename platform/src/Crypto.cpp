// The parts of the digest service that are the same on every side.
#include "platform/Crypto.h"

#include "CryptoFiles.h"

#include <fstream>
#include <iterator>

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open leaves the stream false and `bytes` untouched; an empty file succeeds with
    // empty `bytes`.
    if (!in || in.bad()) {
        why = path + " cannot be read";
        return false;
    }
    return true;
}

bool ReadPasswordFile(const std::string& passwordFile, std::string& password, std::string& why) {
    if (!ReadWholeFile(passwordFile, password, why)) {
        // `why` already holds the path and reason from ReadWholeFile, so this only prefixes it.
        why = "the password file " + why;
        return false;
    }
    // Stopping at whichever of CR or LF comes first handles both line endings: "pw\r\nx" gives
    // "pw". Without either, the whole file is the password.
    const std::size_t end = password.find_first_of("\r\n");
    if (end != std::string::npos)
        password.resize(end);
    return true;
}

std::string HexDigest(const Sha256Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        // High nibble first, so 0xA5 becomes "a5".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

Sha256Digest Sha256Of(const std::string& bytes) {
    Sha256 digest;
    digest.Update(bytes.data(), bytes.size());
    return digest.Finish();
}

} // namespace platform
