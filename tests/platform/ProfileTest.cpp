// The private-profile reader against recorded results of the Windows reader
// (tests/data/profile/cases.tsv, or the cases.tsv named by PROFILE_CASES,
// with its ini/ folder beside it), both from the file and from its bytes read
// once, and the reuse of a parsed file.
#include "platform/Profile.h"
#include "platform/ProfileText.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// `\\`, `\t`, `\n`, `\r` and `\xHH`; everything else stands for itself.
std::string Unescape(const std::string& text) {
    // A backslash as the last character has nothing after it to escape, so it is copied as it
    // stands; the same test keeps the later text[++i] inside the string.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        // Steps over the backslash onto the character that selects the escape. A doubled backslash
        // matches no named case and reaches the last branch, which adds a single one.
        char c = text[++i];
        if (c == 't')
            out += '\t';
        else if (c == 'n')
            out += '\n';
        else if (c == 'r')
            out += '\r';
        else if (c == 'x' && i + 2 < text.size()) {
            // For `\x41`, i stands on the x, the two digits "41" are read as hex 0x41 and give
            // 'A'; i then moves over both digits and the loop's own step leaves them behind. With
            // fewer than two characters after the x, the last branch adds a plain 'x' instead.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

// Keeps empty fields, so a line with n tabs always gives n + 1 fields: "a\t\tb" gives "a", "" and
// "b". The check for exactly 8 fields counts on this, as a row may end in an empty expected text.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// A variable that is set but empty counts as not set and falls back to the test data.
std::string CasesFile() {
    if (const char* other = std::getenv("PROFILE_CASES"))
        if (*other)
            return other;
    return std::string(QUARNEL_TEST_DATA) + "/profile/cases.tsv";
}

// Each row is checked twice, through the path and through a parse of the bytes. Its fields are:
// kind, ini file, section, key, default, buffer size (used by "s" rows only), expected count or
// number, and expected text ("s" rows only).
TEST(Profile, MatchesRecordedCases) {
    const std::string casesPath = CasesFile();
    std::ifstream in(casesPath, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << casesPath;
    const std::string iniFolder = std::filesystem::path(casesPath).parent_path().string() + "/ini/";

    std::string line;
    int lineNumber = 0;
    int rows = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The file is opened in binary mode, so a CRLF line still has its '\r' here; left in place
        // it would become part of the last field and spoil the expected text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = SplitTabs(line);
        // The fields are indexed up to f[7] below, so a row of another length must end the test
        // here.
        ASSERT_EQ(f.size(), 8u) << casesPath << ":" << lineNumber << ": expected 8 fields";
        ++rows;
        const std::string path = iniFolder + f[1];
        const std::string section = Unescape(f[2]);
        const std::string key = Unescape(f[3]);
        const std::string where = casesPath + ":" + std::to_string(lineNumber) + " [" + f[2] + "] " + f[3];
        std::string bytes, why;
        const platform::SettingsFileRead read = platform::ReadSettingsFile(path, bytes, why);
        // Only a failed read stops the test. Any other result than Read leaves the parse null, and
        // the readers given that null parse must still agree with those given the path.
        ASSERT_NE(read, platform::SettingsFileRead::Failed) << where << ": " << why;
        const std::shared_ptr<const platform::ProfileParse> parsed =
            read == platform::SettingsFileRead::Read ? platform::ParseProfile(bytes) : nullptr;
        if (f[0] == "s") {
            const std::size_t size = std::stoul(f[5]);
            // Eight '#' bytes lie beyond the size the reader is told about, so buffer[size] shows
            // an overrun. They also keep data() and buffer[0] valid when the size is 0.
            std::vector<char> buffer(size + 8, '#');
            const std::size_t count =
                platform::ReadProfileString(section, key, Unescape(f[4]), buffer.data(), size, path);
            // With size 0 there is no room even for a terminator, so the buffer must not be read
            // as a C string.
            const std::string value = size ? std::string(buffer.data()) : std::string();
            EXPECT_EQ(count, std::stoul(f[6])) << where << " value \"" << value << "\"";
            EXPECT_EQ(value, Unescape(f[7])) << where;
            EXPECT_EQ(buffer[size], '#') << where << ": wrote past the buffer";
            std::vector<char> held(size + 8, '#');
            const std::size_t heldCount =
                platform::ReadProfileString(parsed.get(), section, key, Unescape(f[4]), held.data(), size);
            // Compared with the result of the read by path, not with the table, so a failure here
            // means that the two ways differ.
            EXPECT_EQ(heldCount, count) << where << ": from the bytes read once";
            EXPECT_EQ(size ? std::string(held.data()) : std::string(), value) << where << ": from the bytes";
        } else if (f[0] == "i") {
            const unsigned value =
                platform::ReadProfileInt(section, key, static_cast<unsigned>(std::stoul(f[4])), path);
            EXPECT_EQ(value, std::stoul(f[6])) << where;
            EXPECT_EQ(
                platform::ReadProfileInt(parsed.get(), section, key, static_cast<unsigned>(std::stoul(f[4]))),
                value)
                << where << ": from the bytes read once";
        } else {
            ADD_FAILURE() << where << ": unknown kind " << f[0];
        }
    }
    // A file of nothing but blank lines and # lines would otherwise pass without checking
    // anything.
    EXPECT_GT(rows, 0) << casesPath << " holds no cases";
}

} // namespace

namespace {

std::string ReadVersion(const std::string& path) {
    char buffer[64];
    const std::size_t count =
        platform::ReadProfileString("Install", "Version", "none", buffer, sizeof buffer, path);
    // Building the string from the count checks the count too: "1.0" must be reported as 3,
    // without the terminator.
    return std::string(buffer, count);
}

// Repeated reads may reuse a parse, but never one of an older file: a change
// of content with the same size, or of size with the same time, is seen, and
// gives the file a new generation; an unchanged file keeps its generation.
TEST(Profile, ReadsTheFileAnewWhenItChanges) {
    namespace fs = std::filesystem;
    testsupport::TempFolder temp;
    const std::string path = temp / "Install.INI";
    testsupport::WriteFile(path, "[Install]\r\nVersion=1.0\r\n");
    // The later writes get times set relative to this one, so the test does not depend on how
    // finely the clock or file system tells two writes apart.
    const auto first = fs::last_write_time(path);
    const std::uint64_t generation = platform::ProfileGeneration(path);
    EXPECT_NE(generation, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadVersion(path), "1.0");
        EXPECT_EQ(platform::ProfileGeneration(path), generation) << "the file did not change";
    }

    // Holds every generation so far, so that a number used earlier is caught even when it differs
    // from the latest one.
    std::vector<std::uint64_t> seen = {generation};
    auto expectNewGeneration = [&](const char* what) {
        const std::uint64_t now = platform::ProfileGeneration(path);
        EXPECT_NE(now, 0u) << what;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), now), 0) << what;
        seen.push_back(now);
    };
    // "2.0" is as long as "1.0", so only the time, set one microsecond later, tells the two files
    // apart.
    testsupport::WriteFile(path, "[Install]\r\nVersion=2.0\r\n");
    fs::last_write_time(path, first + std::chrono::microseconds(1));
    expectNewGeneration("same size, later time");
    EXPECT_EQ(ReadVersion(path), "2.0") << "same size, later time";

    // One byte longer than before, and the time is put back to the same stamp, so only the size
    // shows the change.
    testsupport::WriteFile(path, "[Install]\r\nVersion=3.00\r\n");
    fs::last_write_time(path, first + std::chrono::microseconds(1));
    expectNewGeneration("same time, other size");
    EXPECT_EQ(ReadVersion(path), "3.00") << "same time, other size";
    // The number ends at the dot, so "3.00" gives 3; the default of 9 would show that the value
    // was not found.
    EXPECT_EQ(platform::ReadProfileInt("Install", "Version", 9, path), 3u);

    // A parse kept from before must not outlive its file: both readers fall back to their
    // defaults.
    fs::remove(path);
    EXPECT_EQ(platform::ProfileGeneration(path), 0u) << "no file, no generation";
    EXPECT_EQ(ReadVersion(path), "none");
    EXPECT_EQ(platform::ReadProfileInt("Install", "Version", 9, path), 9u);
    EXPECT_EQ(platform::ProfileGeneration(temp.path()), 0u) << "a folder is no settings file";
}

} // namespace
