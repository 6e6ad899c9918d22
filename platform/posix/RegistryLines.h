// The lines of a registry file: its bytes read in pieces from a source,
// split at the line ends, and each line decoded into UTF-16 units when it
// is reached, so that a file is never held whole, in any form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "RegistryFile.h"
#include "RegistryText.h"

namespace platform::registryfile {

// How the bytes of a file's lines are decoded into UTF-16 units.
enum class Encoding { Utf16Le, Utf8, ShiftJis };

// The bytes of a source in memory.
class MemorySource : public RegistrySource {
public:
    explicit MemorySource(std::string_view bytes) : bytes(bytes) {}
    std::ptrdiff_t Read(char* to, std::size_t count) override {
        const std::string_view piece = bytes.substr(at, count);
        std::copy(piece.begin(), piece.end(), to);
        at += piece.size();
        return static_cast<std::ptrdiff_t>(piece.size());
    }
    bool Rewind() override {
        at = 0;
        return true;
    }

private:
    std::string_view bytes;
    std::size_t at = 0;
};

// The lines of a source, as bytes, read in pieces: only the piece that holds
// the current line is kept. A line ends at CR LF, LF or CR alone, as regedit
// reads them; 0x0A and 0x0D are never part of a Shift-JIS or UTF-8
// multibyte character, and in UTF-16 only a whole unit ends a line.
class RawLines {
public:
    RawLines(RegistrySource& source, bool utf16) : source(source), utf16(utf16) {}

    // The bytes from the current place on: at least `count` of them unless
    // the source ends before.
    std::string_view Peek(std::size_t count) {
        while (buffer.size() - begin < count && Fill()) {
        }
        return std::string_view(buffer).substr(begin);
    }
    // Whether Peek has seen everything up to the end.
    bool AtEnd() const { return ended; }
    void Skip(std::size_t count) { begin += std::min(count, buffer.size() - begin); }

    // The next line into `raw`, valid until the next call; false after the
    // last one. The text after the last LF is a line of its own (possibly
    // empty), as is an empty source. The first NUL character (a zero byte,
    // in UTF-16 a zero unit) ends the line and the file.
    bool Next(std::string_view& raw);

    // Whether the source failed; the lines read are then not all there are.
    bool Failed() const { return failed; }

private:
    // Next without the NUL rule.
    bool NextUpToNul(std::string_view& raw);

    // Reads one more piece behind what is left of the current line; false
    // at the end of the source or on an error.
    bool Fill();

    // Pieces grow from a few kilobytes (most files are small) to kPiece.
    static constexpr std::size_t kPiece = 256 * 1024;
    std::size_t piece = 4096;
    RegistrySource& source;
    bool utf16;
    std::string buffer;
    std::size_t begin = 0;   // where the current line starts in buffer
    std::size_t scanned = 0; // bytes after begin known to hold no line end
    bool ended = false;
    bool failed = false;
    bool done = false;
};

// The lines of a file, each decoded into UTF-16 units when it is reached.
class LineReader {
public:
    LineReader(RawLines& lines, Encoding encoding)
        : lines(lines), encoding(encoding),
          fromSjis(codepage::kShiftJis, codepage::kUtf16Le, codepage::Unconvertible::AsWindows) {}

    // The next line into `line`; false after the last one.
    bool Next(Units& line) {
        std::string_view raw;
        if (!lines.Next(raw))
            return false;
        Decode(raw, line);
        return true;
    }

    // The next line that starts, after blanks, with one of `starts` (ASCII),
    // into `line`; the others are passed over without being decoded. False
    // after the last line.
    bool NextStartingWith(std::string_view starts, Units& line);

private:
    void Decode(std::string_view raw, Units& line);

    RawLines& lines;
    Encoding encoding;
    codepage::Converter fromSjis;
};

} // namespace platform::registryfile
