// Character walking, comparisons and number reading shared by both sides.
// Only ActiveCodePage, SetActiveCodePage and IsLeadByte differ per platform.
#include "platform/Text.h"

#include "platform/Utf8.h"

#include <climits>
#include <cstring>

namespace platform {

namespace {

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

bool IsCSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// The gap between the ranges, 0xA0 to 0xDF, holds the single-byte half-width katakana.
bool IsShiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Returns 0 only at or past the end; inside the text it is at least 1, so a walk that adds the
// result always moves on.
std::size_t CharLength(const std::string& text, std::size_t offset) {
    if (offset >= text.size())
        return 0;
    const auto c = static_cast<unsigned char>(text[offset]);
    const std::size_t left = text.size() - offset;
    if (ActiveCodePage() == 65001) {
        // A broken sequence is walked one byte at a time.
        const std::size_t length = Utf8SequenceLength(text, offset);
        return length == 0 ? 1 : length;
    }
    // A lead byte that ends the text counts as one byte, so the length never reaches past the end.
    if (IsLeadByte(c) && left >= 2)
        return 2;
    return 1;
}

// Walks from the front because a trail byte can look like a lead byte or an ASCII character. With
// Shift-JIS bytes 41 83 5C the walk goes 0, 1, then would reach 3, so the answer is 1. Empty text
// gives npos.
std::size_t LastCharOffset(const std::string& text) {
    if (text.empty())
        return std::string::npos;
    std::size_t offset = 0;
    for (;;) {
        std::size_t next = offset + CharLength(text, offset);
        if (next >= text.size())
            return offset;
        offset = next;
    }
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const bool doubleByte = ActiveCodePage() != 65001;
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        // Equal up to here, the text with bytes left over is the greater: "ab" against "abc" gives
        // -1.
        if (i >= a.size() || j >= b.size())
            return (i < a.size()) ? 1 : (j < b.size()) ? -1 : 0;
        unsigned ca = static_cast<unsigned char>(a[i]);
        unsigned cb = static_cast<unsigned char>(b[j]);
        // A double-byte character is compared whole, as one 16-bit value,
        // and never folded.
        if (doubleByte && IsLeadByte(static_cast<unsigned char>(ca)) && i + 1 < a.size()) {
            // 83 41 becomes 0x8341 and 83 61 becomes 0x8361: folding the trail bytes as letters
            // would make two different characters equal.
            ca = (ca << 8) | static_cast<unsigned char>(a[i + 1]);
            i += 2;
        } else {
            ca = FoldAscii(static_cast<unsigned char>(ca));
            i += 1;
        }
        if (doubleByte && IsLeadByte(static_cast<unsigned char>(cb)) && j + 1 < b.size()) {
            cb = (cb << 8) | static_cast<unsigned char>(b[j + 1]);
            j += 2;
        } else {
            cb = FoldAscii(static_cast<unsigned char>(cb));
            j += 1;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

// Runs of delimiters count as one, so "a,,b" split at "," gives "a" and "b" and no empty token. A
// maxTokens of 0 means no limit; otherwise text after the last allowed token is dropped.
std::vector<std::string> SplitTokens(const std::string& text, const char* delimiters, std::size_t maxTokens) {
    std::vector<std::string> tokens;
    // strtok stops at the first NUL of its input.
    const std::string bytes(text.c_str());
    std::size_t pos = 0;
    while (maxTokens == 0 || tokens.size() < maxTokens) {
        pos = bytes.find_first_not_of(delimiters, pos);
        if (pos == std::string::npos)
            break;
        std::size_t end = bytes.find_first_of(delimiters, pos);
        if (end == std::string::npos)
            end = bytes.size();
        tokens.push_back(bytes.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

// Reads as strtol does in base 10, but clamps to 32 bits however wide long is. Text without digits
// gives 0, and reading stops at the first other character: " -12x" gives -12.
long ReadDecimal(const std::string& text) {
    constexpr long long kMax = 2147483647LL;
    constexpr long long kMin = -2147483648LL;
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Saturate once past the 32-bit range; strtol clamps on overflow.
        if (value <= kMax + 1)
            value = value * 10 + (text[i] - '0');
    }
    // The loop lets 2147483648 through unclamped, so "-2147483648" comes out exact while the same
    // digits without the sign clamp to 2147483647.
    if (negative)
        value = -value;
    if (value > kMax)
        return static_cast<long>(kMax);
    if (value < kMin)
        return static_cast<long>(kMin);
    return static_cast<long>(value);
}

// The result points into the caller's bytes and must not outlive them. Blank text gives an empty
// view.
std::string_view TrimSpaces(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsCSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && IsCSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Line breaks and tabs are escaped too, so the result stays on one line. A backslash is copied as
// it is, so the escapes cannot be reliably turned back.
std::string ShownText(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    const bool utf8 = ActiveCodePage() == 65001;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
        const bool c1 = utf8 && c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F) {
            // The std::string comes first so that + appends characters; on a bare literal it would
            // move the pointer.
            out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        } else if (c1) {
            // Steps over the second byte here, or the loop would also copy it raw: C2 85 becomes
            // "\xC2\x85".
            const auto next = static_cast<unsigned char>(text[++i]);
            out += std::string("\\xC2\\x") + hex[next >> 4] + hex[next & 15];
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace platform
