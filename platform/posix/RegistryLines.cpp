#include "RegistryLines.h"

namespace platform::registryfile {

bool RawLines::Next(std::string_view& raw) {
    if (!NextUpToNul(raw))
        return false;
    // A NUL character ends the file: no name holds one, and regedit reads
    // nothing after it (the line ends before it).
    std::size_t nul = std::string_view::npos;
    if (utf16) {
        for (std::size_t at = 0; at + 1 < raw.size(); at += 2)
            if (raw[at] == '\0' && raw[at + 1] == '\0') {
                nul = at;
                break;
            }
    } else {
        nul = raw.find('\0');
    }
    if (nul != std::string_view::npos) {
        raw = raw.substr(0, nul);
        done = true;
    }
    return true;
}

bool RawLines::NextUpToNul(std::string_view& raw) {
    if (done)
        return false;
    const std::size_t unit = utf16 ? 2 : 1;
    for (;;) {
        std::size_t end = std::string_view::npos;
        if (utf16) {
            for (std::size_t at = begin + scanned; at + 1 < buffer.size(); at += 2)
                if ((buffer[at] == '\n' || buffer[at] == '\r') && buffer[at + 1] == '\0') {
                    end = at;
                    break;
                }
        } else {
            end = buffer.find_first_of("\r\n", begin + scanned);
        }
        // A CR at the end of what is read may be the first half of CR LF.
        if (end != std::string_view::npos && buffer[end] == '\r' && end + 2 * unit > buffer.size() &&
            !ended) {
            scanned = end - begin;
            Fill(); // at the end of the source `ended` says so, and the CR ends the line
            continue;
        }
        if (end != std::string_view::npos) {
            raw = std::string_view(buffer).substr(begin, end - begin);
            const bool crLf = buffer[end] == '\r' && end + 2 * unit <= buffer.size() &&
                              buffer[end + unit] == '\n' && (!utf16 || buffer[end + unit + 1] == '\0');
            begin = end + (crLf ? 2 : 1) * unit;
            scanned = 0;
            return true;
        }
        scanned = buffer.size() - begin;
        if (utf16)
            scanned &= ~static_cast<std::size_t>(1); // whole units only
        if (!Fill()) {
            raw = std::string_view(buffer).substr(begin);
            begin = buffer.size();
            done = true;
            return true;
        }
    }
}

bool RawLines::Fill() {
    if (ended)
        return false;
    if (begin > 0) {
        // Views into the buffer handed out earlier are void from here on.
        buffer.erase(0, begin);
        begin = 0;
    }
    const std::size_t have = buffer.size();
    buffer.resize(have + piece);
    const std::ptrdiff_t got = source.Read(&buffer[have], piece);
    piece = std::min(piece * 2, kPiece);
    // Cut to what arrived: after an error the bytes read before stay and the unfilled space goes.
    buffer.resize(have + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
    if (got <= 0) {
        ended = true;
        failed = got < 0;
        return false;
    }
    return true;
}

bool LineReader::NextStartingWith(std::string_view starts, Units& line) {
    std::string_view raw;
    while (lines.Next(raw)) {
        char16_t first = 0;
        const std::size_t step = encoding == Encoding::Utf16Le ? 2 : 1;
        for (std::size_t at = 0; at + step <= raw.size(); at += step) {
            const char16_t unit =
                step == 2 ? codepage::Utf16LeUnit(raw, at) : static_cast<unsigned char>(raw[at]);
            if (!IsBlank(unit) && unit != u'\r') {
                first = unit;
                break;
            }
        }
        // The range is checked before the cast, since U+015B cut to one byte is 0x5B and would
        // pass for an opening bracket. A blank line leaves first at 0 and is passed over.
        if (first != 0 && first < 0x80 && starts.find(static_cast<char>(first)) != std::string_view::npos) {
            Decode(raw, line);
            return true;
        }
    }
    return false;
}

void LineReader::Decode(std::string_view raw, Units& line) {
    line.clear();
    if (encoding == Encoding::Utf16Le) {
        codepage::AppendUtf16Le(raw, line);
        return;
    }
    bool ascii = true;
    for (char c : raw)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        line.assign(raw.begin(), raw.end());
    } else if (encoding == Encoding::Utf8) {
        DecodeUtf8(raw, line);
    } else {
        // Shift-JIS bytes (a REGEDIT4 export from Japanese Windows): the
        // units of each character, so that a trail byte 0x5C is never
        // taken for a backslash; bytes that make no character are read as
        // Windows reads them (CodePage.h).
        codepage::AppendUtf16Le(fromSjis(raw), line);
    }
}

} // namespace platform::registryfile
