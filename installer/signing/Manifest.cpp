/*
 * Builds the manifest's text from a list of entries and reads such a text back. On reading, the
 * text is cut into lines; each line after the first is parsed into an entry, whose path is checked
 * last. The first refusal ends the read, and its reason gets the line number put in front on the
 * way up. Digits, number form and order each have a single accepted spelling, so a given list of
 * entries has just one text that parses.
 */
#include "installer/signing/Manifest.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace {

const char kFirstLine[] = "Quarnel-Manifest 1";

bool ValidPath(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "the path is empty";
        return false;
    }
    // The bytes are taken as unsigned: where char is signed, the UTF-8 bytes from 0x80 up would be
    // negative and fail the test against 0x20.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            why = "the path holds a control character";
            return false;
        }
        if (c == '\\') {
            why = "the path holds a backslash";
            return false;
        }
    }
    // Cutting at each '/' also refuses absolute paths and trailing slashes: "/a" begins with an
    // empty name, and "a/" ends with one.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string name =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty() || name == "." || name == "..") {
            why = "the path has an empty, \".\" or \"..\" name";
            return false;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Only the root's two names are refused; "sub/Quarnel.manifest" is an ordinary file.
    if (path == kManifestName || path == kSignatureName) {
        why = "the manifest lists itself or its signature";
        return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseLine(const std::string& line, ManifestEntry& entry, std::string& why) {
    // The shortest line is 68 bytes: 64 digits, a space, one size digit, a space and one path
    // byte. The length is tested first, so the fixed positions read below exist.
    if (line.size() < 64 + 1 + 1 + 1 + 1 || line[64] != ' ') {
        why = "not \"SHA256 SIZE PATH\"";
        return false;
    }
    for (std::size_t i = 0; i < 32; ++i) {
        const int high = HexValue(line[2 * i]);
        const int low = HexValue(line[2 * i + 1]);
        if (high < 0 || low < 0) {
            why = "the digest is not 64 lower-case hexadecimal digits";
            return false;
        }
        entry.digest[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // The size ends at the first space after it, so later spaces belong to the path. A space right
    // at 65 means an empty size.
    const std::size_t sizeEnd = line.find(' ', 65);
    if (sizeEnd == std::string::npos || sizeEnd == 65) {
        why = "not \"SHA256 SIZE PATH\"";
        return false;
    }
    const std::string size = line.substr(65, sizeEnd - 65);
    if ((size.size() > 1 && size[0] == '0') || size.size() > 20 ||
        !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        why = "the size is not a decimal number of bytes";
        return false;
    }
    entry.size = 0;
    for (char c : size) {
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, as the product would wrap silently. After 1844674407370955161
        // a last digit of 5 still fits and gives UINT64_MAX, while a 6 is refused.
        if (entry.size > (UINT64_MAX - digit) / 10) {
            why = "the size is too large";
            return false;
        }
        entry.size = entry.size * 10 + digit;
    }
    entry.path = line.substr(sizeEnd + 1);
    return ValidPath(entry.path, why);
}

} // namespace

std::string FormatManifest(std::vector<ManifestEntry> entries) {
    // Sorts the function's own copy with the same string comparison that ParseManifest uses to
    // check the order.
    std::sort(entries.begin(), entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.path < b.path; });
    std::string text = std::string(kFirstLine) + "\n";
    for (const ManifestEntry& entry : entries)
        text +=
            platform::HexDigest(entry.digest) + " " + std::to_string(entry.size) + " " + entry.path + "\n";
    return text;
}

bool ParseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& why) {
    entries.clear();
    if (!platform::IsValidUtf8(text)) {
        why = "the manifest is not UTF-8";
        return false;
    }
    if (!text.empty() && text.back() != '\n') {
        why = "the manifest's last line has no line end";
        return false;
    }
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // `end` is always found, because the text was checked to finish with a line feed.
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::string where = "line " + std::to_string(number) + " of the manifest: ";
        if (line.find('\r') != std::string::npos) {
            why = where + "a carriage return (lines end with a line feed alone)";
            return false;
        }
        if (number == 1) {
            if (line != kFirstLine) {
                why = where + "not \"" + kFirstLine + "\"";
                return false;
            }
            continue;
        }
        ManifestEntry entry;
        if (!ParseLine(line, entry, why)) {
            why = where + why;
            return false;
        }
        // Comparing with the previous path alone is enough: strictly rising neighbours rule out
        // duplicates anywhere in the list.
        if (!entries.empty() && !(entries.back().path < entry.path)) {
            why = where + entry.path + " is out of order or listed twice";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // Only an empty text gets here with no line counted; the first line alone is a valid manifest
    // with no entries.
    if (number == 0) {
        why = "the manifest is empty";
        return false;
    }
    return true;
}
