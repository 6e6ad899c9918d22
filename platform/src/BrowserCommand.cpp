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

} // namespace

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
