// _splitpath_s and _makepath_s, written out so that both sides walk paths in
// the active code page (Text.h) rather than in the C runtime's own multibyte
// code page, which a test cannot select. Drive letters exist only where the
// native separator is the backslash.
#include "platform/Paths.h"

#include "platform/Text.h"

namespace platform {

namespace {

bool HasDriveLetters() {
    return Separator() == '\\';
}

} // namespace

bool SplitPath(const std::string& path, PathParts& parts, std::size_t driveSize, std::size_t dirSize,
               std::size_t nameSize, std::size_t extSize) {
    parts = PathParts();
    if (path.size() > MaxPathLength())
        return false;

    std::size_t start = 0;
    PathParts result;
    if (HasDriveLetters() && path.size() >= 2 && path[1] == ':') {
        result.drive = path.substr(0, 2);
        start = 2;
    }

    // The last separator and the last dot after it, walking whole characters
    // so that a trail byte 0x5C is never taken for a separator.
    std::size_t lastSeparator = std::string::npos;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = start; i < path.size();) {
        const std::size_t length = CharLength(path, i);
        if (length == 1) {
            if (IsSeparator(path[i])) {
                lastSeparator = i;
                lastDot = std::string::npos;
            } else if (path[i] == '.') {
                lastDot = i;
            }
        }
        i += length;
    }

    const std::size_t nameStart = (lastSeparator == std::string::npos) ? start : lastSeparator + 1;
    result.dir = path.substr(start, nameStart - start);
    const std::size_t nameEnd = (lastDot == std::string::npos) ? path.size() : lastDot;
    result.name = path.substr(nameStart, nameEnd - nameStart);
    result.ext = path.substr(nameEnd);

    // Each part and its terminator must fit its buffer; otherwise the CRT
    // function fails with every part emptied.
    if (result.drive.size() >= driveSize || result.dir.size() >= dirSize || result.name.size() >= nameSize ||
        result.ext.size() >= extSize)
        return false;
    parts = std::move(result);
    return true;
}

bool MakePath(std::string& path, const std::string& drive, const std::string& dir, const std::string& name,
              const std::string& ext, std::size_t size) {
    std::string result;
    // _makepath_s writes the drive's first character and a colon, whatever
    // else the drive text holds.
    if (!drive.empty()) {
        result += drive[0];
        result += ':';
    }
    if (!dir.empty()) {
        result += dir;
        const std::size_t last = LastCharOffset(dir);
        if (CharLength(dir, last) != 1 || !IsSeparator(dir[last]))
            result += Separator();
    }
    result += name;
    if (!ext.empty()) {
        if (ext[0] != '.')
            result += '.';
        result += ext;
    }
    if (size == 0 || result.size() > size - 1) {
        path.clear();
        return false;
    }
    path = std::move(result);
    return true;
}

bool EndsWithSeparator(const std::string& path) {
    const std::size_t last = LastCharOffset(path);
    return last != std::string::npos && CharLength(path, last) == 1 && IsSeparator(path[last]);
}

void AddTrailingSeparator(std::string& path) {
    if (!EndsWithSeparator(path))
        path += Separator();
}

void ToNativeSeparators(std::string& path) {
    if (Separator() == '\\')
        return;
    for (std::size_t i = 0; i < path.size(); i += CharLength(path, i))
        if (path[i] == '\\' && CharLength(path, i) == 1)
            path[i] = Separator();
}

bool FitsPathLimit(const std::string& path) {
    return !path.empty() && path.size() <= MaxPathLength();
}

std::vector<std::string> SplitPathNames(const std::string& path, const std::string& separators,
                                        unsigned codePage) {
    const bool shiftJis = (codePage == 0 ? ActiveCodePage() : codePage) == 932;
    std::vector<std::string> names(1);
    for (std::size_t i = 0; i < path.size();) {
        // Under UTF-8 no byte of a longer character is ASCII: byte steps do.
        const std::size_t length =
            shiftJis && IsShiftJisLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size() ? 2
                                                                                                       : 1;
        if (length == 1 && separators.find(path[i]) != std::string::npos)
            names.emplace_back();
        else
            names.back().append(path, i, length);
        i += length;
    }
    return names;
}

} // namespace platform
