// iodhost's scripts: one operation per line (or per group of command-line
// arguments), a name followed by exactly as many words as the operation
// takes, e.g. "Activate 1 2 0x10 4", "Operation2 null", "Operation3".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "IODriver.h"

struct ScriptStep {
    int slot = 0;                   // the operation's slot in IODriver's dispatch table
    std::array<IODWord, 4> words{}; // unused words stay 0
    std::string text;               // the operation as written, blanks normalised
};

class DriverScript {
public:
    // Adds one line of a script. Blank lines and lines starting with '#' are
    // skipped. False when the line is not an operation; Error() says why.
    bool AddLine(const std::string& line, int lineNumber);
    // Adds operations from command-line arguments, read as one stream of
    // blank-separated tokens: each name takes the next tokens as its words.
    bool AddArguments(const std::vector<std::string>& arguments);

    const std::vector<ScriptStep>& Steps() const { return steps; }
    const std::string& Error() const { return error; }

private:
    // Adds the operation at tokens[next] and moves `next` past its words;
    // origins[i] says where tokens[i] came from, for messages.
    bool AddTokens(const std::vector<std::string>& tokens, const std::vector<std::string>& origins,
                   std::size_t& next);

    std::vector<ScriptStep> steps;
    std::string error;
};

// A word: "null" (any case) or a non-negative decimal or 0x-hexadecimal
// number that fits a machine word. False for anything else.
bool ParseWord(const std::string& token, IODWord& word);

// Calls the step's operation on `driver` and returns its status code.
std::int32_t RunStep(IODriver& driver, const ScriptStep& step);

// The result line of a step: "Operation3 -> 32770 (0x8002)".
std::string FormatResult(const ScriptStep& step, std::int32_t status);

// The module's name: its file name without the extension; '/' and '\' both
// separate folders ("C:\x\ZORVA.dlm" and "build/ZORVA.so" give "ZORVA").
std::string ModuleName(const std::string& path);
