/*
 * Turns the program's byte strings into JSON string literals in two passes. ActiveTextToUtf8 walks
 * the text by characters of the active code page and gives UTF-8, with \xHH for bytes that do not
 * convert; JsonString then adds the quotes and the JSON escapes. JsonActiveText runs both in that
 * order, while JsonString alone suits text that is already UTF-8. No state is kept between calls.
 */
#include "installer/log/JsonText.h"

#include <cstdio>
#include <string_view>

#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/Utf8Text.h"

namespace {

void Escape(std::string& out, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
    out += buffer;
}

} // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            Escape(out, c);
        } else if (c >= 0x80) {
            const std::size_t length = platform::Utf8SequenceLength(text, i);
            // Only this byte is escaped; the step at the end of the loop then lets the next byte
            // be tested as a start of its own.
            if (length == 0) {
                Escape(out, c);
            } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                // U+0080 to U+009F, the C1 controls: escaped like the C0 ones,
                // so a log shown on a terminal cannot drive it.
                Escape(out, static_cast<unsigned char>(text[i + 1]));
                i += 2;
                continue;
            } else {
                out.append(text, i, length);
                i += length;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

std::string ActiveTextToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::string character;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Every code page the program meets keeps ASCII as it is.
        if (c < 0x80) {
            // For example \x41 in the input comes out as \x5Cx41, which cannot be taken for an
            // escaped byte 0x41.
            if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'x')
                out += "\\x5C";
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = platform::CharLength(text, i);
        if (platform::ActiveCharToUtf8(std::string_view(text).substr(i, length), character)) {
            out += character;
            i += length;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
            ++i; // a trail byte may start a character of its own
        }
    }
    return out;
}

std::string JsonActiveText(const std::string& text) {
    return JsonString(ActiveTextToUtf8(text));
}
