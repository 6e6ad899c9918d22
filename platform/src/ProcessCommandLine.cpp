// Splitting a Windows command line into arguments, and quoting arguments into
// one, shared by both sides: the POSIX side starts its children with the
// vector SplitCommandLine gives, and the tests of both sides check it against
// what a started child receives.
#include "platform/Process.h"

namespace platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::size_t pos = 0;
    const std::size_t end = commandLine.size();
    while (pos < end && IsBlank(commandLine[pos]))
        ++pos;
    if (pos >= end)
        return arguments;

    // The program name: no backslash rules, a quote only opens and closes.
    std::string program;
    if (commandLine[pos] == '"') {
        ++pos;
        while (pos < end && commandLine[pos] != '"')
            program += commandLine[pos++];
        if (pos < end)
            ++pos; // the closing quote
    } else {
        while (pos < end && !IsBlank(commandLine[pos]))
            program += commandLine[pos++];
    }
    arguments.push_back(program);

    for (;;) {
        while (pos < end && IsBlank(commandLine[pos]))
            ++pos;
        if (pos >= end)
            break;
        std::string argument;
        bool quoted = false;
        while (pos < end && (quoted || !IsBlank(commandLine[pos]))) {
            char c = commandLine[pos];
            if (c == '\\') {
                std::size_t backslashes = 0;
                while (pos < end && commandLine[pos] == '\\') {
                    ++backslashes;
                    ++pos;
                }
                if (pos < end && commandLine[pos] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++pos;
                    }
                    // With an even count the quote is handled as a quote below.
                } else {
                    argument.append(backslashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                ++pos;
                continue;
            }
            argument += c;
            ++pos;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and one more escapes the
        // quote; elsewhere they stand for themselves.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled, so that the closing quote stays a quote.
    quoted.append(backslashes * 2, '\\');
    return quoted + '"';
}

std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& argument : arguments)
        commandLine += " " + QuoteArgument(argument);
    return commandLine;
}

} // namespace platform
