#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The registered command and the address must together fit in the command
// buffer of the link control, two path buffers long.
constexpr std::size_t kCommandBufferLength = 520;

// Offset of `needle` in `text`, tried only where a character starts, so the
// trail byte of a double-byte character never begins a match.
std::size_t FindAtCharacter(const std::string& text, const std::string& needle) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, needle.size(), needle) == 0)
            return pos;
        std::size_t length = CharLength(text, pos);
        pos += length ? length : 1;
    }
    return std::string::npos;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const std::string& text, std::size_t pos, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (pos + i >= text.size() || LowerAscii(text[pos + i]) != prefix[i])
            return false;
    return true;
}

// Offset just past the first ".exe" (any case) that a blank, a tab or the
// end follows, tried only where a character starts; npos when there is none.
std::size_t EndOfExe(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (StartsWithNoCase(text, pos, ".exe")) {
            const std::size_t end = pos + 4;
            if (end == text.size() || text[end] == ' ' || text[end] == '\t')
                return end;
        }
        std::size_t length = CharLength(text, pos);
        pos += length ? length : 1;
    }
    return std::string::npos;
}

} // namespace

bool IsWebAddress(const std::string& address) {
    for (const char* scheme : {"http:", "https:"}) {
        const std::size_t length = std::char_traits<char>::length(scheme);
        if (address.size() > length && StartsWithNoCase(address, 0, scheme))
            return true;
    }
    return false;
}

bool SplitBrowserCommand(const std::string& command, std::string& program, std::string& commandLine) {
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    std::string found;
    std::size_t rest;
    if (command[start] == '"') {
        const std::size_t close = command.find('"', start + 1);
        if (close == std::string::npos)
            return false;
        found = command.substr(start + 1, close - start - 1);
        rest = close + 1;
    } else {
        const std::size_t end = EndOfExe(command.substr(start));
        if (end == std::string::npos)
            return false;
        found = command.substr(start, end);
        rest = start + end;
    }
    if (found.size() < 4 || !StartsWithNoCase(found, found.size() - 4, ".exe") || !IsAbsolutePath(found))
        return false;
    commandLine = "\"" + found + "\"" + command.substr(rest);
    program = std::move(found);
    return true;
}

bool ComposeBrowserCommand(const std::string& registered, const std::string& address, std::string& command) {
    // In double quotes the address is one argument of the browser's command
    // line; a quote or a line break in it would let it end that argument.
    if (address.find_first_of("\"\r\n") != std::string::npos)
        return false;
    std::size_t cut = FindAtCharacter(registered, "\"%1\"");
    if (cut == std::string::npos)
        cut = registered.find("%1");
    std::string result = registered.substr(0, cut);
    result += " \"";
    result += address;
    result += '"';
    if (result.size() > kCommandBufferLength)
        return false;
    command = std::move(result);
    return true;
}

} // namespace platform
