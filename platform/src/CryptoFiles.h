// The files the signature service reads on both sides.
#pragma once

#include <string>

namespace platform {

// The whole file; false with `why` ("PATH cannot be read").
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why);

// The password of a PKCS#12 file: the first line of `passwordFile`, without
// its line end. False with `why`.
bool ReadPasswordFile(const std::string& passwordFile, std::string& password, std::string& why);

} // namespace platform
