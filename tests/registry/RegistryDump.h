// The canonical form in which the registry differential test compares what
// Windows (regdump_win32 under Wine) and the POSIX reader make of a
// registry file: for each narrow code page, one line per key and per value
// below SOFTWARE\QuarnelDiff, sorted, every byte outside printable ASCII
// (and the backslash) as \xHH.
//
//   codepage 65001
//   K <path>
//   V <path> <tab> <name> <tab> <type> <tab> <data in hex>
//
// Paths are relative to the root and keep the case of the name that made
// each key; value data is what RegQueryValueExA gives in that code page.
//
// Where a name holds a character that code page 932 lacks, the 932 part is
// kLossyNames alone: Windows keeps such names apart in UTF-16 and gives each
// as '?' through the narrow functions, while the POSIX tree holds the
// narrow names, in which they are one ('?'); neither can be asked for
// them by a narrow name, so the product has nothing to compare there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace registrydiff {

constexpr const char* kLossyNames = "codepage 932: names beyond the code page\n";

inline std::string Escape(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class Dump {
public:
    void Key(const std::string& path) { lines.push_back("K " + Escape(path)); }
    void Value(const std::string& path, const std::string& name, std::uint32_t type,
               const std::string& data) {
        lines.push_back("V " + Escape(path) + "\t" + Escape(name) + "\t" + std::to_string(type) + "\t" +
                        Hex(data));
    }
    std::string Text(unsigned codePage) {
        std::sort(lines.begin(), lines.end());
        std::string out = "codepage " + std::to_string(codePage) + "\n";
        for (const std::string& line : lines)
            out += line + "\n";
        return out;
    }

private:
    std::vector<std::string> lines;
};

} // namespace registrydiff
