// A settings file read line by line for the check: where each section and
// key is (line numbers as an editor counts them), and which encoding its
// bytes are in. Sections and keys are found by the settings reader's rules
// (names without regard to ASCII case, the first section of a name and the
// first key within it win), so a line number names the line the installer
// reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct IniKeyLine {
    unsigned line = 0;
    std::string name;
    std::optional<std::string> value; // none for a line without '='
};

struct IniSectionLines {
    unsigned line = 0; // 0 for the keys before the first section
    std::string name;
    std::vector<IniKeyLine> keys;
};

// How a file's bytes are encoded, as the settings reader decides it.
enum class IniEncoding {
    Ascii,
    Unicode,  // a byte-order mark: UTF-16 or UTF-8
    Utf8,     // valid UTF-8 throughout
    ShiftJis, // not UTF-8 but valid code page 932
    Invalid,  // neither: the reader turns the bad bytes into '?'
};

class IniScan {
public:
    enum class State {
        Read,
        Missing,    // no such file
        NotAFile,   // a folder or anything else that is not a plain file
        Unreadable, // there, but reading it failed
    };

    // Reads `path`; `problem` says why a state other than Read came about.
    State Load(const std::string& path);
    std::string problem;

    const std::vector<IniSectionLines>& Sections() const { return sections; }
    IniEncoding Encoding() const { return encoding; }
    // The first line that is not valid in the file's encoding (Invalid only).
    unsigned FirstBadLine() const { return badLine; }
    // Whether the file holds nothing but blanks.
    bool Empty() const { return empty; }

    // The section the reader takes for `name`, or null.
    const IniSectionLines* FindSection(const std::string& name) const;
    // The line of the key the reader takes, or of the section when the key
    // is missing; none when the section is missing too.
    std::optional<unsigned> LineOf(const std::string& section, const std::optional<std::string>& key) const;

private:
    std::vector<IniSectionLines> sections;
    IniEncoding encoding = IniEncoding::Ascii;
    unsigned badLine = 0;
    bool empty = true;
};

// Whether two names are equal as the reader compares them (ASCII case).
bool SameIniName(const std::string& a, const std::string& b);

// Whether `bytes` is valid code page 932 (Shift-JIS with Windows'
// extensions): single bytes 00-7F and A1-DF, lead bytes 81-9F and E0-FC
// each followed by a trail byte 40-7E or 80-FC.
bool IsValidShiftJis(const std::string& bytes);
// Whether `bytes` is valid UTF-8 (no overlong forms or surrogates).
bool IsValidUtf8Text(const std::string& bytes);
