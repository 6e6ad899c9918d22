// Path splitting, composition and AddTrailingSeparator over any bytes, in
// both narrow encodings. The first byte of the input chooses the code page
// (even: UTF-8, odd: Shift-JIS) and, through its other bits, smaller split
// buffers; the rest is the path.
//
// A run fails on a memory error or when one of these breaks:
// - a successful split gives parts that fit their buffers and that, joined,
//   are the path again, and composing those parts gives the path back;
// - a failed split leaves every part empty;
// - a composition that succeeds fits 260 characters (or the size asked for);
// - AddTrailingSeparator keeps the path as its prefix, adds at most one
//   byte, and leaves a text whose last whole character is a separator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

void Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "contract broken: %s (path of %zu bytes, code page %u)\n", what, path.size(),
                 platform::ActiveCodePage());
    std::abort();
}

bool EndsWithSeparatorCharacter(const std::string& text) {
    std::size_t last = platform::LastCharOffset(text);
    if (last == std::string::npos)
        return false;
    if (last >= text.size())
        Fail("LastCharOffset points past the text", text);
    return platform::CharLength(text, last) == 1 && platform::IsSeparator(text[last]);
}

void CheckSplit(const std::string& path, std::size_t driveSize, std::size_t dirSize, std::size_t nameSize,
                std::size_t extSize) {
    platform::PathParts parts;
    parts.dir = "stale";
    if (!platform::SplitPath(path, parts, driveSize, dirSize, nameSize, extSize)) {
        if (!parts.drive.empty() || !parts.dir.empty() || !parts.name.empty() || !parts.ext.empty())
            Fail("a failed split left parts behind", path);
        return;
    }
    if (path.size() > platform::MaxPathLength())
        Fail("a path longer than the system's limit was split", path);
    if (parts.drive.size() >= driveSize || parts.dir.size() >= dirSize || parts.name.size() >= nameSize ||
        parts.ext.size() >= extSize)
        Fail("a part does not fit its buffer", path);
    if (parts.drive + parts.dir + parts.name + parts.ext != path)
        Fail("the parts do not join to the path", path);
    if (!parts.ext.empty() && parts.ext[0] != '.')
        Fail("an extension that does not start with a dot", path);

    std::string composed;
    if (!platform::MakePath(composed, parts.drive, parts.dir, parts.name, parts.ext))
        Fail("the parts of a split path cannot be composed again", path);
    if (composed != path)
        Fail("composing the parts of a split path gives another path", path);
}

void CheckMake(const std::string& a, const std::string& b, std::size_t size) {
    std::string composed = "stale";
    bool ok = platform::MakePath(composed, "", a, b, ".PAK", size);
    if (!ok && !composed.empty())
        Fail("a failed composition left a path behind", a + b);
    if (ok && (size == 0 || composed.size() > size - 1))
        Fail("a composition longer than its buffer succeeded", a + b);
}

void CheckTrailingSeparator(const std::string& path) {
    std::string withSeparator = path;
    platform::AddTrailingSeparator(withSeparator);
    if (withSeparator.compare(0, path.size(), path) != 0)
        Fail("AddTrailingSeparator changed the path", path);
    std::size_t added = withSeparator.size() - path.size();
    if (added > 1)
        Fail("AddTrailingSeparator added more than one byte", path);
    if (added == 1 && withSeparator.back() != platform::Separator())
        Fail("AddTrailingSeparator added something else than the native separator", path);
    if (added == 0 && !EndsWithSeparatorCharacter(path))
        Fail("AddTrailingSeparator added nothing to a path that does not end in a separator", path);
    // A Shift-JIS lead byte at the very end is not a character of the code
    // page; the appended separator becomes its trail byte, as on Windows.
    const std::size_t last = platform::LastCharOffset(path);
    const bool loneLeadByte = last != std::string::npos && platform::CharLength(path, last) == 1 &&
                              platform::IsLeadByte(static_cast<unsigned char>(path[last]));
    if (!loneLeadByte && !EndsWithSeparatorCharacter(withSeparator))
        Fail("after AddTrailingSeparator the last character is not a separator", path);
}

// On POSIX every backslash that is a character of its own becomes '/', and
// nothing else changes: the characters (and so a trail byte 0x5C) stay where
// they were.
void CheckNativeSeparators(const std::string& path) {
    std::string native = path;
    platform::ToNativeSeparators(native);
    if (native.size() != path.size())
        Fail("ToNativeSeparators changed the length", path);
    for (std::size_t i = 0; i < path.size(); i += platform::CharLength(path, i)) {
        const std::size_t length = platform::CharLength(path, i);
        const bool separator = length == 1 && path[i] == '\\';
        const char expected = separator ? platform::Separator() : path[i];
        if (native[i] != expected || native.compare(i + 1, length - 1, path, i + 1, length - 1) != 0)
            Fail("ToNativeSeparators changed another character than a lone backslash", path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    platform::SetActiveCodePage((mode & 1) ? 932 : 65001);
    const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);

    CheckSplit(path, platform::kDriveSize, platform::SplitPartSize(), platform::SplitPartSize(),
               platform::SplitPartSize());
    // Small buffers make the "does not fit" branches reachable.
    CheckSplit(path, 1 + (mode >> 1 & 3), 1 + (mode >> 3 & 7) * 4, 1 + (mode >> 6) * 3, 1 + (mode >> 6));

    const std::size_t half = path.size() / 2;
    CheckMake(path.substr(0, half), path.substr(half), platform::MaxPathLength() + 1);
    CheckMake(path, "", 1 + (mode >> 1) % 40);

    CheckTrailingSeparator(path);
    CheckNativeSeparators(path);
    platform::SetActiveCodePage(0);
    return 0;
}
