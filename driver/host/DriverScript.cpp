/*
 * Turns script text into steps and runs each one on a driver. AddLine and AddArguments split their
 * input at blanks and hand the tokens to AddTokens, which looks the name up in the operations
 * table, parses as many words as its entry asks for and appends one step. RunStep later turns the
 * step's slot back into a virtual call, so the table and the switch must agree on slots and word
 * counts. A failed add leaves its message in error.
 */
#include "driver/host/DriverScript.h"

#include <cstdio>
#include <limits>
#include <sstream>

namespace {

struct OperationInfo {
    const char* name;
    // At most 4, the size of ScriptStep::words, because AddTokens fills that array up to this
    // count.
    int wordCount;
};

// Indexed by slot.
const OperationInfo operations[] = {
    {"Reset", 0},      {"Activate", 4},   {"Operation2", 1},  {"Operation3", 0},
    {"Operation4", 0}, {"Operation5", 1}, {"Operation6", 1},  {"Operation7", 0},
    {"Operation8", 0}, {"Operation9", 0}, {"Operation10", 1},
};
constexpr int operationCount = sizeof(operations) / sizeof(operations[0]);

// The match is exact, case included: "reset" gives -1, although ParseWord takes "NULL" as readily
// as "null".
int FindSlot(const std::string& name) {
    for (int slot = 0; slot < operationCount; ++slot)
        if (name == operations[slot].name)
            return slot;
    return -1;
}

std::vector<std::string> SplitBlanks(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    return tokens;
}

} // namespace

bool ParseWord(const std::string& token, IODWord& word) {
    std::string lower;
    for (char c : token)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "null") {
        word = 0;
        return true;
    }
    unsigned base = 10;
    std::size_t start = 0;
    // A bare "0x" fails the length test, stays decimal and is refused at its 'x'.
    if (lower.size() > 2 && lower[0] == '0' && lower[1] == 'x') {
        base = 16;
        start = 2;
    }
    if (start >= lower.size())
        return false;
    const IODWord max = std::numeric_limits<IODWord>::max();
    IODWord value = 0;
    for (std::size_t i = start; i < lower.size(); ++i) {
        char c = lower[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return false;
        // Tests before multiplying, as the unsigned value would wrap silently. With a 32-bit word,
        // 429496729 followed by digit 5 passes, since (4294967295 - 5) / 10 is 429496729; digit 6
        // lowers that bound to 429496728 and the token is refused.
        if (value > (max - digit) / base)
            return false;
        value = value * base + digit;
    }
    word = value;
    return true;
}

bool DriverScript::AddLine(const std::string& line, int lineNumber) {
    std::vector<std::string> tokens = SplitBlanks(line);
    if (tokens.empty() || tokens[0][0] == '#')
        return true;
    std::size_t next = 0;
    std::string where = "line " + std::to_string(lineNumber);
    if (!AddTokens(tokens, std::vector<std::string>(tokens.size(), where), next))
        return false;
    // "Operation2 1 2" leaves next at 2 and reports '2'. A trailing remark, as in "Reset # note",
    // is refused the same way, because '#' counts only at the start of the first token.
    if (next != tokens.size()) {
        error = where + ": too many words for " + tokens[0] + ": '" + tokens[next] + "'";
        return false;
    }
    return true;
}

bool DriverScript::AddArguments(const std::vector<std::string>& arguments) {
    // One stream of tokens, so "Activate 1 2 3 4" may come as one argument or five.
    std::vector<std::string> tokens;
    std::vector<std::string> origins;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        for (const std::string& token : SplitBlanks(arguments[i])) {
            tokens.push_back(token);
            origins.push_back("argument " + std::to_string(i + 1));
        }
    std::size_t next = 0;
    // Each success moves next past at least the name, so the loop ends.
    while (next < tokens.size())
        if (!AddTokens(tokens, origins, next))
            return false;
    return true;
}

bool DriverScript::AddTokens(const std::vector<std::string>& tokens, const std::vector<std::string>& origins,
                             std::size_t& next) {
    const std::string& name = tokens[next];
    int slot = FindSlot(name);
    if (slot < 0) {
        error = origins[next] + ": unknown operation '" + name + "'";
        return false;
    }
    ScriptStep step;
    step.slot = slot;
    step.text = name;
    int count = operations[slot].wordCount;
    for (int i = 0; i < count; ++i) {
        std::size_t at = next + 1 + static_cast<std::size_t>(i);
        if (at >= tokens.size()) {
            // No token exists at this position to name, so the message points at the last one
            // given: the arguments "Activate 1 2" passed separately report argument 3, "takes 4
            // words, got 2".
            error = origins.back() + ": " + name + " takes " + std::to_string(count) + " word" +
                    (count == 1 ? "" : "s") + ", got " + std::to_string(i);
            return false;
        }
        if (!ParseWord(tokens[at], step.words[static_cast<std::size_t>(i)])) {
            error = origins[at] + ": malformed word '" + tokens[at] + "' for " + name +
                    " (a number, 0x-hex number or null)";
            return false;
        }
        step.text += " " + tokens[at];
    }
    // Reached only when every word has parsed, so a failed operation adds no step and leaves next
    // on its name.
    next += 1 + static_cast<std::size_t>(count);
    steps.push_back(step);
    return true;
}

std::int32_t RunStep(IODriver& driver, const ScriptStep& step) {
    const auto& w = step.words;
    switch (step.slot) {
    case 0:
        return driver.Reset();
    case 1:
        return driver.Activate(w[0], w[1], w[2], w[3]);
    case 2:
        return driver.Operation2(w[0]);
    case 3:
        return driver.Operation3();
    case 4:
        return driver.Operation4();
    case 5:
        return driver.Operation5(w[0]);
    case 6:
        return driver.Operation6(w[0]);
    case 7:
        return driver.Operation7();
    case 8:
        return driver.Operation8();
    case 9:
        return driver.Operation9();
    // Slot 10, the last that AddTokens can store.
    default:
        return driver.Operation10(w[0]);
    }
}

std::string FormatResult(const ScriptStep& step, std::int32_t status) {
    char code[40];
    // Going through uint32_t keeps a negative status at eight hex digits where long has 64 bits:
    // -1 prints as "-1 (0xFFFFFFFF)".
    std::snprintf(code, sizeof code, "%ld (0x%04lX)", static_cast<long>(status),
                  static_cast<unsigned long>(static_cast<std::uint32_t>(status)));
    return step.text + " -> " + code;
}

std::string ModuleName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    // Only the last extension goes, so "a.b.so" gives "a.b"; a name whose only dot comes first is
    // kept whole.
    if (dot != std::string::npos && dot > 0)
        file.erase(dot);
    return file;
}
