// iodhost's script reading: words, lines, command-line arguments and module
// names. Runs of the whole program are in RunIodHost.cmake.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/host/DriverScript.h"

namespace {

// Built from the type's own limit, so the boundary rows below follow the width of IODWord on the
// platform being built; a 4-byte unsigned word gives "4294967295".
const std::string maxWord = std::to_string(std::numeric_limits<IODWord>::max());

TEST(DriverScript, ParsesWords) {
    struct Case {
        std::string token;
        bool valid;
        IODWord value;
    };
    // The last two rows overflow. The decimal one appends a digit to the maximum, making it ten
    // times too large. The hexadecimal one is the smallest value that no longer fits: with a
    // 4-byte word it is 0x1 followed by eight zeros, which is 2 to the power 32.
    const Case cases[] = {
        {"0", true, 0},
        {"null", true, 0},
        {"NULL", true, 0},
        {"17", true, 17},
        {"0x1f", true, 31},
        {"0X1F", true, 31},
        {"007", true, 7},
        {maxWord, true, std::numeric_limits<IODWord>::max()},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"0xg", false, 0},
        {"1.5", false, 0},
        {"nul", false, 0},
        {maxWord + "0", false, 0},
        {"0x1" + std::string(sizeof(IODWord) * 2, '0'), false, 0},
    };
    for (const Case& c : cases) {
        // No valid row expects 12345, so a ParseWord that returned true without storing a result
        // would fail the value comparison.
        IODWord word = 12345;
        EXPECT_EQ(ParseWord(c.token, word), c.valid) << "'" << c.token << "'";
        // For a rejected token only the return value is checked; what the word holds then is left
        // open.
        if (c.valid) {
            EXPECT_EQ(word, c.value) << "'" << c.token << "'";
        }
    }
}

TEST(DriverScript, ReadsLinesIntoSteps) {
    DriverScript script;
    // One script takes all eight lines, so its steps accumulate. The comment, the empty line and
    // the line of blanks must be accepted yet add nothing, which leaves five steps.
    const char* lines[] = {
        "# a comment",    "",           "   ", "Reset", "  Activate   1 2\t0x30 null  ", "Operation2 0",
        "Operation10 99", "Operation9",
    };
    int number = 0;
    for (const char* line : lines)
        ASSERT_TRUE(script.AddLine(line, ++number)) << line << ": " << script.Error();

    const auto& steps = script.Steps();
    // Fatal on a mismatch, because the indexing below would otherwise read past the end of the
    // vector.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].slot, 0);
    EXPECT_EQ(steps[1].slot, 1);
    EXPECT_EQ(steps[1].words, (std::array<IODWord, 4>{1, 2, 0x30, 0}));
    // The text is the tokens as written, rejoined with single spaces: the tab and the extra blanks
    // are gone, but 0x30 is not turned into 48.
    EXPECT_EQ(steps[1].text, "Activate 1 2 0x30 null");
    EXPECT_EQ(steps[2].slot, 2);
    EXPECT_EQ(steps[3].slot, 10);
    EXPECT_EQ(steps[3].words[0], 99u);
    EXPECT_EQ(steps[4].slot, 9);
    // The status appears in decimal and in hexadecimal padded to four digits, hence 0x0000 for
    // zero in the next check.
    EXPECT_EQ(FormatResult(steps[4], IOD_ERR_NOT_ACTIVE), "Operation9 -> 32770 (0x8002)");
    EXPECT_EQ(FormatResult(steps[0], 0), "Reset -> 0 (0x0000)");
}

TEST(DriverScript, RejectsMalformedLines) {
    struct Case {
        const char* line;
        const char* error; // a part of the message
    };
    const Case cases[] = {
        {"Operation11", "line 7: unknown operation 'Operation11'"},
        {"reset", "unknown operation 'reset'"},
        {"Activate 1 2 3", "Activate takes 4 words, got 3"},
        {"Operation2", "Operation2 takes 1 word, got 0"},
        {"Operation3 1", "too many words for Operation3: '1'"},
        {"Activate 1 2 3 4 5", "too many words"},
        {"Operation5 five", "malformed word 'five'"},
        {"Operation6 -3", "malformed word '-3'"},
    };
    for (const Case& c : cases) {
        // A new script for each row keeps one row's error from satisfying the next row's search.
        DriverScript script;
        EXPECT_FALSE(script.AddLine(c.line, 7)) << c.line;
        EXPECT_NE(script.Error().find(c.error), std::string::npos) << c.line << ": " << script.Error();
    }
}

TEST(DriverScript, ReadsArgumentsAsOneTokenStream) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<int> slots;
        std::string error; // empty: must be accepted; else a part of the message
    };
    // Words may be split over arguments in any way: "Activate 1 2" and "3 4" together supply the
    // four words. Error positions count from 1. A malformed word is reported at its own argument,
    // while an operation short of words is reported at the last argument given, so Activate with
    // three words fails at argument 4.
    const Case cases[] = {
        {{"Operation3", "Activate", "1", "2", "3", "4", "Operation4"}, {3, 1, 4}, ""},
        {{"Activate 1 2 3 4", "Operation2", "5"}, {1, 2}, ""},
        {{"Activate 1 2", "3 4", "Reset"}, {1, 0}, ""},
        {{}, {}, ""},
        {{"Activate", "1", "2", "3"}, {}, "argument 4: Activate takes 4 words, got 3"},
        {{"Reset", "Operation2"}, {}, "argument 2: Operation2 takes 1 word, got 0"},
        {{"Reset", "Bogus"}, {}, "argument 2: unknown operation 'Bogus'"},
        {{"Reset", "7"}, {}, "argument 2: unknown operation '7'"},
        {{"Activate", "1", "x", "3", "4"}, {}, "argument 3: malformed word 'x'"},
    };
    for (const Case& c : cases) {
        // The brackets keep the argument boundaries visible in a failure message, as in [Activate
        // 1 2][3 4][Reset].
        std::string joined;
        for (const std::string& a : c.arguments)
            joined += "[" + a + "]";
        DriverScript script;
        bool accepted = script.AddArguments(c.arguments);
        EXPECT_EQ(accepted, c.error.empty()) << joined << ": " << script.Error();
        if (accepted) {
            std::vector<int> slots;
            for (const ScriptStep& step : script.Steps())
                slots.push_back(step.slot);
            EXPECT_EQ(slots, c.slots) << joined;
        } else {
            EXPECT_NE(script.Error().find(c.error), std::string::npos) << joined << ": " << script.Error();
        }
    }
}

TEST(DriverScript, ModuleNameIsTheFileNameWithoutExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Both slash styles separate directories, even mixed in one path. Only the last extension is
    // dropped, a dot in a directory name does not count, and a leading dot belongs to the name.
    const Case cases[] = {
        {"ZORVA.dlm", "ZORVA"},
        {"build/driver/ZORVA.so", "ZORVA"},
        {"C:\\Program Files\\Host\\Protocol\\ZORVA.dlm", "ZORVA"},
        {"Z:\\work/mixed\\OTHER.dll", "OTHER"},
        {"dir.v2/ZORVA", "ZORVA"},
        {"my.driver.dlm", "my.driver"},
        {"./.hidden", ".hidden"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleName(c.path), c.name) << c.path;
}

} // namespace
