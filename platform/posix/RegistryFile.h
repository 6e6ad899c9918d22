// Registry text files read into a tree of keys below HKEY_LOCAL_MACHINE.
//
// Three formats, told apart by their first line:
//   "REGEDIT4"                              regedit export, ANSI bytes
//   "Windows Registry Editor Version 5.00"  regedit export, UTF-16LE with BOM
//                                           (UTF-8 without one is accepted too)
//   "WINE REGISTRY Version 2"               Wine's system.reg: paths relative to
//                                           the key named on the ";; All keys
//                                           relative to" line, C-style escapes
//                                           with \x for UTF-16 code units
// Keys outside HKEY_LOCAL_MACHINE are dropped. Unknown and malformed lines are
// skipped. Texts end up in the narrow code page given to the parser, whatever
// the file's encoding: texts of a Unicode file (version 5.00, Wine) are
// converted, and so are the UTF-16 bytes of its hex(1), hex(2) and hex(7)
// values. A REGEDIT4 file holds ANSI texts: Shift-JIS (code page 932, as
// regedit writes them on Japanese Windows) unless the whole file is valid
// UTF-8; they are converted too when the code page differs. Each line is
// decoded before it is split, so the trail byte of a double-byte character
// (0x5C in ソ, 表, 能) is never taken for a backslash or an escape.
// Characters the code page lacks become '?', as Windows makes them; Shift-JIS
// bytes that make no character read as Windows reads them (U+30FB and the
// like, CodePage.h). A NUL character ends the file, as it ends regedit's
// reading. Key and value names over Windows' limits (255 and 16,383 UTF-16
// units) and keys more than 512 levels below the root are not made.
//
// The reader is split by concern: RegistryLines (buffering and line
// reading), RegistryText (the shared syntax and the decoders), and here the
// three formats. The 32-bit view of the tree is RegistryView.h.
//
// The parser only looks at the bytes it is given: any input, however broken,
// gives a (possibly empty) tree in time linear in its size. It reads a file
// in pieces and decodes each line when it reaches it, so that a file is never
// held whole, in any form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "RegistryTree.h"

namespace platform {

// Where the reader takes a registry file's bytes from: in pieces, from the
// first byte on.
class RegistrySource {
public:
    virtual ~RegistrySource() = default;
    // Up to `count` bytes into `to`: how many, 0 at the end, -1 on an error.
    virtual std::ptrdiff_t Read(char* to, std::size_t count) = 0;
    // Back to the first byte; false when the source cannot go back.
    virtual bool Rewind() = 0;
};

// A registry file read through an open descriptor, which it does not close:
// a read that a signal interrupts is made again, and the error of a read
// that fails is kept.
class DescriptorSource : public RegistrySource {
public:
    explicit DescriptorSource(int fd) : fd(fd) {}
    std::ptrdiff_t Read(char* to, std::size_t count) override;
    bool Rewind() override;

    // The errno of the last read that failed, 0 while none has.
    int ReadError() const { return readError; }

private:
    int fd;
    int readError = 0;
};

// Fills `tree` (emptied first, with `codePage` as its code page) from a
// registry file. False when the first line names none of the three formats
// (then nothing past the first few kilobytes is read) or when the source
// fails; the tree is empty then. Besides the tree the reader holds a piece
// of the file and one line; a REGEDIT4 file without a byte order mark is
// read twice, first to learn whether it is all UTF-8.
bool ParseRegistry(RegistrySource& source, RegistryTree& tree, unsigned codePage = 65001);

// ParseRegistry over bytes in memory.
bool ParseRegistryText(std::string_view bytes, RegistryTree& tree, unsigned codePage = 65001);

} // namespace platform
