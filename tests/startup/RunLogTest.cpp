// The opt-in run log (QUARNEL_LOG): end to end through the real installer
// program's /p runs, and line by line through the functions that the install
// operation calls.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJob.h"
#include "installer/log/JsonText.h"
#include "installer/log/RunLog.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "startup/ProgramPackage.h"
#include "support/RunProgram.h"

using namespace treefixtures;
using testsupport::ScopedCodePage;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// A final line break adds no empty last line, and a last line without one is returned like the
// others: "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// One line of the log taken apart: what every line starts with, and the
// event's own fields (",..." up to the closing brace).
struct LogLine {
    // UTC with a fixed width down to the millisecond, so comparing two of these as strings
    // compares the times.
    std::string time;
    std::string pid;
    std::string run;
    std::string event;
    // Starts with a comma, or is empty when the event has no fields of its own.
    std::string fields;
};

// Matches the whole line, so two lines run together or a line cut short give nullopt. For example,
// a line that ends in "event":"end","exitCode":0,"result":"succeeded"} gives the event end and the
// fields ,"exitCode":0,"result":"succeeded". The pid may have no leading zero, and the run id is
// 16 lowercase hex digits.
std::optional<LogLine> Parse(const std::string& line) {
    static const std::regex shape(
        "^\\{\"time\":\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z)\","
        "\"pid\":([1-9][0-9]*),\"run\":\"([0-9a-f]{16})\",\"event\":\"([a-z]+)\"(.*)\\}$");
    std::smatch match;
    if (!std::regex_match(line, match, shape))
        return std::nullopt;
    return LogLine{match[1], match[2], match[3], match[4], match[5]};
}

// The lines of a log written by runs only, each checked for the common shape.
std::vector<LogLine> ParseAll(const std::vector<std::string>& lines) {
    // A line of another shape fails the test but does not stop it. It is left out of the result,
    // so later counts and positions cover only the lines that parsed.
    std::vector<LogLine> parsed;
    for (const std::string& line : lines) {
        auto one = Parse(line);
        EXPECT_TRUE(one) << "not a whole log line: " << line;
        if (one)
            parsed.push_back(*one);
    }
    return parsed;
}

// The JSON text of `text` without its closing quote: what a field that
// starts with `text` starts with.
std::string JsonPrefix(const std::string& text) {
    // Takes off the closing quote only: T/ becomes "T/ with its opening quote, which then matches
    // any longer path that begins this way.
    std::string json = JsonActiveText(text);
    json.pop_back();
    return json;
}

std::vector<LogLine> Events(const std::vector<LogLine>& lines, const std::string& event) {
    std::vector<LogLine> found;
    for (const LogLine& line : lines)
        if (line.event == event)
            found.push_back(line);
    return found;
}

// An installer run in its own folders, with a package of two files under SRC. The install folder's
// name has a blank, so each run also shows that such a path gets through the command line and into
// the log in one piece.
struct RunLogTest : ::testing::Test, ProgramPackage {
    RunLogTest() : ProgramPackage("Editor 5") {
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver", -2);
        Put(package / "SRC/Tavorin/readme.txt", "read me", -3);
        fs::create_directories(target + "/Protocol");
    }

    // The folder is joined to /p in one argument, as a separate argument after /p would not be
    // taken as the folder.
    int RunSilent() const { return testsupport::RunProgram(program, {"/p" + target}); }

#ifndef _WIN32
    // A /p run whose standard error goes to a file, through a shell that
    // only redirects it.
    int RunSilentKeepingErrors(std::string& errors) const {
        // After -c and the script, sh numbers its arguments from $0: the program is $0, the /p
        // argument $1 and the error file $2. The quotes keep the blank in "Editor 5" from
        // splitting the argument, and exec puts the program in the shell's place, so the exit code
        // is the program's own.
        const std::string file = logs / "stderr.txt";
        const int code = testsupport::RunProgram(
            "/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>\"$2\"", program, "/p" + target, file});
        errors = Contents(file);
        // Removed once read, so that the next run's errors start from nothing.
        fs::remove(file);
        return code;
    }
#endif

    // A folder apart from the package and the install folder, so that neither the log nor a
    // planted file becomes part of an installation.
    TempFolder logs;
};

TEST_F(RunLogTest, AFailedCopyIsLoggedByNameWithTheSystemsReason) {
    // The package brings a file for this same destination. The installed one loses its write
    // permission, and the run has to end with kCopyFailed.
    const std::string readOnly = Target("Protocol/ZORVA/ZORVA.dlm");
    Put(readOnly, "installed driver", -10);
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string log = logs / "run.log";
    Put(log, "an earlier line\n");
    ScopedEnv env("QUARNEL_LOG", log);

    EXPECT_EQ(RunSilent(), kCopyFailed);

    std::vector<std::string> lines = Lines(Contents(log));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "an earlier line"); // appended, not replaced
    // The earlier line is not in the log's shape, and ParseAll would report it as a failure.
    lines.erase(lines.begin());
    const std::vector<LogLine> parsed = ParseAll(lines);
    const auto starts = Events(parsed, "start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(Has(starts[0].fields, "\"mode\":\"silent\"")) << starts[0].fields;
    EXPECT_TRUE(Has(starts[0].fields, "\"version\":\"1.00\"")) << starts[0].fields;
    EXPECT_TRUE(Has(starts[0].fields, "\"package\":" + JsonActiveText(package.path()))) << starts[0].fields;

    std::vector<std::string> failed;
    for (const LogLine& line : Events(parsed, "copy"))
        if (Has(line.fields, "\"result\":\"failed\""))
            failed.push_back(line.fields);
    // Exactly one line may say failed, the one for the read-only file. What became of readme.txt
    // is left open here.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(Has(failed[0], "\"destination\":" + JsonActiveText(readOnly))) << failed[0];
    EXPECT_TRUE(
        Has(failed[0], "\"source\":" + JsonActiveText(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm")))
        << failed[0];
    // The system words the reason, so the text is not compared: the field only has to be there and
    // not be empty.
    EXPECT_TRUE(Has(failed[0], "\"error\":\"")) << failed[0];
    EXPECT_FALSE(Has(failed[0], "\"error\":\"\"")) << failed[0];

    const auto ends = Events(parsed, "end");
    ASSERT_EQ(ends.size(), 1u);
    // Compared as a whole, so the end line may carry no other field, such as an error text.
    EXPECT_EQ(ends[0].fields, ",\"exitCode\":3,\"result\":\"failed\"");
    EXPECT_EQ(parsed.back().event, "end");
}

TEST_F(RunLogTest, ASuccessfulRunLogsEveryCopy) {
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);

    EXPECT_EQ(RunSilent(), 0);

    const std::vector<LogLine> lines = ParseAll(Lines(Contents(log)));
    const auto copies = Events(lines, "copy");
    // One line for each of the two files under SRC. Install.INI lies outside SRC, and neither it
    // nor the marker file gets a copy line.
    ASSERT_EQ(copies.size(), 2u);
    for (const LogLine& line : copies)
        EXPECT_TRUE(Has(line.fields, "\"result\":\"copied\"")) << line.fields;
    ASSERT_EQ(Events(lines, "end").size(), 1u);
    EXPECT_EQ(Events(lines, "end")[0].fields, ",\"exitCode\":0,\"result\":\"succeeded\"");
#ifndef _WIN32
    // A log that the run creates itself can be read and written by its owner and by no one else.
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// The start line says where and how the run was started: the arguments as
// given, the working folder, the package folder and the /p folder made
// absolute. Every line of one run has the run's pid and id; the next run
// has another id.
TEST_F(RunLogTest, TheStartLinePlacesTheRunAndEveryLineNamesItsRun) {
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);
    std::string working = targets.path();
    working.pop_back(); // no trailing separator, as the system gives it

    // The folder is given relative to the working folder, so the log has to show both forms:
    // "/pEditor 5" under arguments, as it was typed, and the full path of the target under folder.
    ASSERT_EQ(testsupport::RunProgram(program, {"/pEditor 5"}, targets.path()), 0);
    ASSERT_EQ(RunSilent(), 0);

    const std::vector<LogLine> lines = ParseAll(Lines(Contents(log)));
    const auto starts = Events(lines, "start");
    ASSERT_EQ(starts.size(), 2u);
    // Compared in full, which fixes the order of the fields as well as their values. The package
    // has no signature, hence "not signed".
    EXPECT_EQ(
        starts[0].fields,
        ",\"mode\":\"silent\",\"arguments\":[\"/pEditor 5\"],\"workingFolder\":" + JsonActiveText(working) +
            ",\"package\":" + JsonActiveText(package.path()) +
            ",\"version\":\"1.00\",\"folder\":" + JsonActiveText(target) + ",\"signer\":\"not signed\"");
    // This run was given no working folder, so only the fields known here are checked, not the
    // whole line.
    EXPECT_TRUE(Has(starts[1].fields, ",\"arguments\":[" + JsonActiveText("/p" + target) + "],"))
        << starts[1].fields;
    EXPECT_TRUE(Has(starts[1].fields, ",\"folder\":" + JsonActiveText(target))) << starts[1].fields;

    // Each run: its start, its lines, its end, under one pid and one id.
    std::vector<std::string> runs;
    // The first pid seen under each run id.
    std::map<std::string, std::string> pidOfRun;
    // The second run began after the first had ended, so each line has to belong to the latest
    // start line before it. A line ahead of the first start line finds `runs` empty and ends the
    // test.
    for (const LogLine& line : lines) {
        if (line.event == "start")
            runs.push_back(line.run);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(line.run, runs.back()) << line.event << line.fields;
        // emplace stores a pid only for an id it has not met, and otherwise returns the entry
        // already there. Each later line is thus compared with the pid on the first line of its
        // run.
        EXPECT_EQ(pidOfRun.emplace(line.run, line.pid).first->second, line.pid) << line.event << line.fields;
    }
    EXPECT_NE(runs[0], runs[1]);
    EXPECT_EQ(Events(lines, "end").size(), 2u);
    // The two may be equal, as everything can happen within one millisecond.
    EXPECT_LE(lines.front().time, lines.back().time);
}

TEST_F(RunLogTest, AnExistingLogWithoutAFinalLineBreakGetsOneFirst) {
    const std::string log = logs / "run.log";
    // No line break at the end. If the run simply appended, its start line would join this text
    // and no longer parse.
    Put(log, "{\"an earlier run\":\"cut off");
    ScopedEnv env("QUARNEL_LOG", log);

    EXPECT_EQ(RunSilent(), 0);

    std::vector<std::string> lines = Lines(Contents(log));
    ASSERT_GE(lines.size(), 2u);
    // The cut-off text stays as it was; only a line break follows it.
    EXPECT_EQ(lines[0], "{\"an earlier run\":\"cut off");
    lines.erase(lines.begin());
    const std::vector<LogLine> parsed = ParseAll(lines);
    ASSERT_FALSE(parsed.empty());
    EXPECT_EQ(parsed.front().event, "start");
}

// Unset, empty, or a log that cannot be opened: the run is the same and
// nothing is written anywhere.
TEST_F(RunLogTest, ALogThatCannotBeOpenedChangesNothing) {
    // nullopt stands for the variable not being set at all, as opposed to being set to an empty
    // string.
    struct Case {
        const char* name;
        std::optional<std::string> value;
    };
    const std::string folderAsLog = logs / "a-folder";
    fs::create_directories(folderAsLog);
    std::vector<Case> cases = {{"unset", std::nullopt},
                               {"empty", std::string()},
                               {"a folder", folderAsLog},
                               {"in a missing folder", logs / "missing/run.log"}};
#ifndef _WIN32
    // A link planted at the log's name must not be followed.
    const std::string linkTarget = logs / "elsewhere.txt";
    // Known content, so that a write through the link would show at the end of the test.
    Put(linkTarget, "untouched");
    fs::create_symlink(linkTarget, logs / "link.log");
    cases.push_back({"a symbolic link", logs / "link.log"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The install folder starts afresh for each case. Otherwise the files of the case before
        // would still be there, and the checks below would pass without any installation.
        fs::remove_all(target);
        fs::create_directories(target + "/Protocol");
        ScopedEnv env("QUARNEL_LOG", c.value);
        EXPECT_EQ(RunSilent(), 0);
        EXPECT_EQ(Contents(Target("readme.txt")), "read me");
        EXPECT_TRUE(Exists(Marker()));
    }
    // The refused paths leave nothing behind: no file inside the folder, and no folder made for
    // the path whose parent is missing.
    EXPECT_TRUE(fs::is_empty(folderAsLog));
    EXPECT_FALSE(fs::exists(logs / "missing"));
#ifndef _WIN32
    EXPECT_EQ(Contents(logs / "elsewhere.txt"), "untouched");
#endif
}

// Runs that overlap append to one log at once: every line stays whole, and
// each run's lines are all there under its own id.
TEST_F(RunLogTest, LinesOfRunsThatOverlapNeverMix) {
    // Four runs with 250 files each, and the fixture's two besides, put 4 x 252 = 1008 copy lines
    // into one log. Each line for a long name holds it twice, in source and destination, so it is
    // longer than 240 characters.
    constexpr int kRuns = 4;
    constexpr int kFiles = 250;
    // Long names make long lines, which a torn write would show.
    const std::string longName(120, 'n');
    for (int i = 0; i < kFiles; ++i)
        Put(package / ("SRC/Tavorin/Protocol/" + longName + std::to_string(i) + ".xml"), "data");
    const std::string log = logs / "run.log";
    // Set before the runs start, so that all of them inherit the same log.
    ScopedEnv env("QUARNEL_LOG", log);

    std::vector<std::string> folders;
    std::vector<std::unique_ptr<testsupport::ChildRun>> children;
    // Each run has its own install folder, so the log is the only thing they all write to. All are
    // started before the first Wait, which lets them overlap.
    for (int i = 0; i < kRuns; ++i) {
        folders.push_back(targets / ("Editor " + std::to_string(i)));
        fs::create_directories(folders.back() + "/Protocol");
        children.push_back(std::make_unique<testsupport::ChildRun>());
        ASSERT_TRUE(children.back()->Start(program, {"/p" + folders.back()}));
    }
    // The log is read only after every run has ended and its lines are complete.
    for (auto& child : children)
        EXPECT_EQ(child->Wait(), 0);

    // Two lines mixed into one, or one torn apart, do not have the shape that Parse wants and fail
    // here.
    const std::vector<LogLine> lines = ParseAll(Lines(Contents(log)));
    std::map<std::string, std::vector<LogLine>> byRun;
    // Lines of different runs may alternate in the file, but each list keeps the file's order. Its
    // front and back are therefore the first and last line of that run.
    for (const LogLine& line : lines)
        byRun[line.run].push_back(line);
    ASSERT_EQ(byRun.size(), static_cast<std::size_t>(kRuns));
    std::set<std::string> pids;
    for (const auto& [run, own] : byRun) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Events(own, "start").size(), 1u);
        ASSERT_EQ(Events(own, "end").size(), 1u);
        EXPECT_EQ(own.front().event, "start");
        EXPECT_EQ(own.back().event, "end");
        pids.insert(own.front().pid);
        // The run's folder, from its start line; every copy goes there.
        std::string folder;
        // The closing quote of the JSON text is part of the match, so a folder whose name merely
        // begins like another's is not taken for it.
        for (const std::string& candidate : folders)
            if (Has(own.front().fields, ",\"folder\":" + JsonActiveText(candidate)))
                folder = candidate;
        ASSERT_FALSE(folder.empty()) << own.front().fields;
        const auto copies = Events(own, "copy");
        // The 250 files made above and the fixture's two.
        EXPECT_EQ(copies.size(), static_cast<std::size_t>(kFiles + 2));
        for (const LogLine& copy : copies) {
            EXPECT_EQ(copy.pid, own.front().pid);
            // The separator is part of the prefix, so a sibling folder with a longer name does not
            // match.
            EXPECT_TRUE(Has(copy.fields, ",\"destination\":" + JsonPrefix(folder + platform::Separator())))
                << copy.fields;
        }
    }
    // The runs were all started before the first was waited for, so each has a pid of its own.
    EXPECT_EQ(pids.size(), static_cast<std::size_t>(kRuns));
}

// Under code page 932 the names of a package written on Japanese Windows
// read as Japanese. A trail byte 0x5C (表) is part of its character.
TEST_F(RunLogTest, ShiftJisNamesReadAsJapaneseUnderCodePage932) {
#ifdef _WIN32
    // The test does not change the code page on Windows; it can only run where the right one is
    // already active.
    if (platform::ActiveCodePage() != 932)
        GTEST_SKIP() << "needs Wine started with a Japanese character locale (LC_ALL=ja_JP.UTF-8)";
#else
    // The installer inherits this locale when it starts, so it has to be set before the run.
    ScopedEnv locale("LC_ALL", std::string("ja_JP.SJIS"));
#endif
    const std::string test = "\x83\x65\x83\x58\x83\x67"; // テスト
    const std::string table = "\x95\x5C";                // 表
    // Joined by hand: the fixture's path helper would take the trail byte
    // 0x5C for a separator.
    const std::string tree = package / "SRC/Tavorin/";
    // The names are made from Shift-JIS bytes: 6 bytes for the first and 2 for the second, whose
    // last byte is 0x5C.
    ASSERT_TRUE(platform::CreateEmptyFile(tree + test + ".txt"));
    ASSERT_TRUE(platform::CreateEmptyFile(tree + table + ".txt"));
#ifndef _WIN32
    // A name that is no Shift-JIS (a lead byte before a blank) keeps its
    // bytes, escaped.
    Put(package / "SRC/Tavorin/bad\x81 .txt", "");
#endif
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);

    EXPECT_EQ(RunSilent(), 0);

    const std::vector<LogLine> lines = ParseAll(Lines(Contents(log)));
    // The copy lines are joined into one text, so the checks do not depend on the order in which
    // the files were copied.
    std::string copies;
    for (const LogLine& line : Events(lines, "copy"))
        copies += line.fields + "\n";
    // The expected names are UTF-8, three bytes for each character, so the first name grows from 6
    // bytes to 9.
    EXPECT_TRUE(Has(copies, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt\",\"result\":\"copied\"")) << copies;
    EXPECT_TRUE(Has(copies, "\xE8\xA1\xA8.txt\",\"result\":\"copied\"")) << copies;
    EXPECT_FALSE(Has(copies, "\\u00")) << copies;
#ifndef _WIN32
    // The log holds bad\\x81: the byte became the four characters \x81, and JSON then doubled the
    // backslash. A JSON reader gets bad\x81 back.
    EXPECT_TRUE(Has(copies, "bad\\\\x81 .txt\",\"result\":\"copied\"")) << copies;
#endif
}

// The rebuild tool's run: its command line and exit code, on the "database"
// line.
TEST_F(RunLogTest, TheRebuildToolsRunIsLogged) {
    Put(package / "InstallList.txt", "ZORVA\n");
    InstallFakeTool(target);
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);
    // The fixture leaves this variable unset. A code other than 0 lets the tool's result be told
    // apart from that of the run.
    ScopedEnv code("FAKE_KELVOST_EXIT", std::string("7"));

    EXPECT_EQ(RunSilent(), 0); // the tool's outcome does not change a /p run's code

    const std::vector<LogLine> lines = ParseAll(Lines(Contents(log)));
    std::vector<std::string> tools;
    for (const LogLine& line : lines)
        if (line.event == "database")
            tools.push_back(line.fields);
    // One run of the tool gives one line.
    ASSERT_EQ(tools.size(), 1u);
    // The command line begins with a quote, which JSON writes as \". The tool's path after it is
    // not compared, only the end of the command line.
    EXPECT_TRUE(Has(tools[0], "\"commandLine\":\"\\\"")) << tools[0];
    EXPECT_TRUE(Has(tools[0], " -Rebuild\",\"exitCode\":7,\"timedOut\":false")) << tools[0];
}

#ifndef _WIN32
// What the run log refuses: a link on any folder of its path, a file that is
// not the running user's own regular file with one name. Each refusal is one
// line on standard error; the run is the same and nothing is written.
TEST_F(RunLogTest, ALogSomeoneElseCouldSteerIsRefusedWithOneLine) {
    // A uid that differs from root's, for the files and links that are meant to be another user's.
    const uid_t nobody = 65534;
    fs::create_directories(logs / "real/sub");
    fs::create_directory_symlink(logs / "real", logs / "via-link");
    Put(logs / "theirs.log", "their line\n");
    // Only root can give a file to another user, so without root the cases that need one are left
    // out.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(chown((logs / "theirs.log").c_str(), nobody, nobody), 0);
    }
    Put(logs / "two-names.log", "a line\n");
    // A second name for the same file, which raises its link count to 2.
    fs::create_hard_link(logs / "two-names.log", logs / "second-name");
    // Opening a FIFO for writing normally waits for a reader, so a run that did no more than open
    // it would hang here.
    ASSERT_EQ(mkfifo((logs / "fifo.log").c_str(), 0600), 0);
    // A folder open to everyone, where another user plants a link to a
    // folder of root's as the log's folder.
    fs::create_directories(logs / "open");
    fs::permissions(logs / "open", fs::perms::all);
    // True only when ln really made the link while running as the other user. Without root,
    // without setpriv, or when ln fails, the case is left out instead of failing the test.
    const bool planted =
        asRoot && access("/usr/bin/setpriv", X_OK) == 0 &&
        testsupport::RunProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "ln",
                                                     "-s", logs / "real", logs / "open/logs"}) == 0;

    // `why` is the whole reason, not a part of it, as the line on standard error is compared in
    // full.
    struct Case {
        std::string name;
        std::string path;
        std::string why;
    };
    // For both paths through via-link the reason names the link, not the log's own folder:
    // via-link/sub/run.log is refused because of via-link.
    std::vector<Case> cases = {
        {"a link as a folder", logs / "via-link/run.log",
         "a folder of the path is a symbolic link: " + logs / "via-link"},
        {"a link higher up", logs / "via-link/sub/run.log",
         "a folder of the path is a symbolic link: " + logs / "via-link"},
        {"two names", logs / "two-names.log", "it has 2 names (hard links)"},
        {"a FIFO", logs / "fifo.log", "it is not a regular file"},
        {"a folder", logs / "real", "Is a directory"},
        {"a missing folder", logs / "missing/run.log", logs / "missing" + ": No such file or directory"},
    };
    if (asRoot)
        cases.push_back(
            {"another user's file", logs / "theirs.log", "it belongs to another user (uid 65534)"});
    if (planted)
        cases.push_back({"a link another user planted", logs / "open/logs/run.log",
                         "a folder of the path is a symbolic link: " + logs / "open/logs"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(target);
        fs::create_directories(target + "/Protocol");
        ScopedEnv env("QUARNEL_LOG", c.path);
        std::string errors;
        EXPECT_EQ(RunSilentKeepingErrors(errors), 0);
        // Equality, not a search: a second line or any other output on standard error would fail.
        EXPECT_EQ(errors, "quarnel: no run log: QUARNEL_LOG=" + c.path + ": " + c.why + "\n");
        EXPECT_EQ(Contents(Target("readme.txt")), "read me");
        EXPECT_TRUE(Exists(Marker()));
    }
    // The places that the linked paths lead to: a run that followed the link would have left its
    // log there.
    EXPECT_TRUE(fs::is_empty(logs / "real/sub"));
    EXPECT_FALSE(fs::exists(logs / "real/run.log"));
    EXPECT_EQ(Contents(logs / "theirs.log"), "their line\n");
    // Both names share one content, so this covers second-name as well.
    EXPECT_EQ(Contents(logs / "two-names.log"), "a line\n");
    EXPECT_FALSE(fs::exists(logs / "missing"));
    // The test passes even when these cases were left out, so the output says so.
    if (!asRoot || !planted)
        std::cout << "[ NOTE ] the cases of another user's files need root and setpriv; not run here\n";
}
#endif

// ---- The lines of the install record, as the install operation writes them.

// The log's lines without what every line starts with.
std::vector<std::string> EventLines(const std::string& log) {
    // Time, pid and run id change from run to run and are dropped. The fields begin with their
    // comma, so an end line becomes end,"exitCode":3,"result":"failed".
    std::vector<std::string> out;
    for (const LogLine& line : ParseAll(Lines(Contents(log))))
        out.push_back(line.event + line.fields);
    return out;
}

// Calls the log's functions within the test process, without an installer run, to fix the exact
// text of each kind of line. The variable has to be set before OpenFromEnvironment, and the lines
// are written between that call and Close.
TEST(RunLogLines, TheInstallRecordInTheLogsOwnWords) {
    TempFolder logs;
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);
    ASSERT_TRUE(runlog::OpenFromEnvironment());

    // The values are source, destination, result, what was at the destination, whether it is on
    // the share, and the error. A false share flag and an empty error leave their fields out of
    // the line.
    runlog::File({"/pkg/a.xml", "/ed/a.xml", FileResult::Copied, DestinationWas::Older, false, ""});
    runlog::File({"/pkg/b.xml", "/ed/b.xml", FileResult::Same, DestinationWas::Same, false, ""});
    runlog::File({"/pkg/c.xml", "/ed/c.xml", FileResult::Kept, DestinationWas::Newer, false, ""});
    runlog::File({"/pkg/d.xml", "/ed/d.xml", FileResult::Failed, DestinationWas::Absent, false, "Disk full"});
    runlog::File({"/pkg/e.xml", "/ed/e.xml", FileResult::NotAttempted, DestinationWas::Absent, false, ""});
    runlog::File({"/pkg/s.dat", "/share/s.dat", FileResult::Failed, DestinationWas::Absent, true,
                  "Permission denied"});
    runlog::Folder({"/pkg/SRC/locked", "Permission denied"});
    runlog::Asked("Overwrite the newer file /ed/c.xml?", false);
    // The values are state, why, command line, exit code and whether time ran out. An empty why or
    // command line is left out, while a missing exit code is written as null.
    DatabaseRecord ran{StepState::Succeeded, "", "\"/ed/Kelvost\" -Rebuild", 0u, false};
    DatabaseRecord late{StepState::Failed, "no answer in 30 seconds", "\"/ed/Kelvost\" -Rebuild",
                        std::nullopt, true};
    DatabaseRecord skipped{StepState::NotRun, "the copy failed", "", std::nullopt, false};
    runlog::Database(ran);
    runlog::Database(late);
    runlog::Database(skipped);
    TargetRecord row;
    row.displayName = "Editor 5";
    row.installFolder = "/ed";
    row.sourceFolder = "/pkg/SRC/V5";
    row.copyResult = 3;
    // One file each for three results, so the files object has three counts of 1. Results that did
    // not occur, here same and kept, are left out and not written as 0.
    row.files = {{"/pkg/a.xml", "/ed/a.xml", FileResult::Copied, DestinationWas::Older, false, ""},
                 {"/pkg/d.xml", "/ed/d.xml", FileResult::Failed, DestinationWas::Absent, false, "Disk full"},
                 {"/pkg/e.xml", "/ed/e.xml", FileResult::NotAttempted, DestinationWas::Absent, false, ""}};
    row.folders = {{"/pkg/SRC/locked", "Permission denied"}};
    // The order differs from DatabaseRecord: the folder comes second and the reason third.
    // Swapped, the reason would come out as simulatorFolder.
    row.simulator = {StepState::NotRun, "", "the copy failed"};
    row.database = skipped;
    row.status = TargetStatus::CopyFailed;
    runlog::Outcome(row);
    // copyResult, status and checked keep their defaults, which the line shows as 0, installed and
    // true. The file on the share is counted with the others: it is the one copied, and a.xml the
    // one that was the same.
    TargetRecord installed;
    installed.displayName = "Editor 6";
    installed.installFolder = "/ed6";
    installed.sourceFolder = "/pkg/SRC/V6";
    installed.files = {
        {"/pkg/a.xml", "/ed6/a.xml", FileResult::Same, DestinationWas::Same, false, ""},
        {"/pkg/sim.dat", "/share/sim.dat", FileResult::Copied, DestinationWas::Absent, true, ""}};
    installed.simulator = {StepState::Succeeded, "/share", ""};
    installed.database = ran;
    runlog::Outcome(installed);
    TargetRecord unchecked;
    unchecked.displayName = "Editor 4";
    unchecked.installFolder = "/ed4";
    // An unchecked target's line stops after checked: it has no files, steps or status.
    unchecked.checked = false;
    runlog::Outcome(unchecked);
    // End writes a line but leaves the log open, so the second call writes one too. Only Close
    // ends the writing.
    runlog::End(-1, runlog::RunResult::Cancelled);
    runlog::End(3, runlog::RunResult::Failed);
    runlog::Close();
    runlog::End(0, runlog::RunResult::Succeeded); // closed: nothing more

    // Neighbouring literals without a comma between them form one string, and some lines are split
    // in the middle of a path or a word. A comma after a closing quote ends the entry.
    const std::vector<std::string> expected = {
        "copy,\"source\":\"/pkg/a.xml\",\"destination\":\"/ed/a.xml\",\"result\":\"copied\","
        "\"destinationWas\":\"older\"",
        "copy,\"source\":\"/pkg/b.xml\",\"destination\":\"/ed/"
        "b.xml\",\"result\":\"same\",\"destinationWas\":\"same\"",
        "copy,\"source\":\"/pkg/c.xml\",\"destination\":\"/ed/"
        "c.xml\",\"result\":\"kept\",\"destinationWas\":\"newer\"",
        "copy,\"source\":\"/pkg/d.xml\",\"destination\":\"/ed/d.xml\",\"result\":\"failed\","
        "\"destinationWas\":\"absent\",\"error\":\"Disk full\"",
        "copy,\"source\":\"/pkg/e.xml\",\"destination\":\"/ed/e.xml\",\"result\":\"notAttempted\","
        "\"destinationWas\":\"absent\"",
        "copy,\"source\":\"/pkg/s.dat\",\"destination\":\"/share/s.dat\",\"result\":\"failed\","
        "\"destinationWas\":\"absent\",\"share\":true,\"error\":\"Permission denied\"",
        "folder,\"folder\":\"/pkg/SRC/locked\",\"error\":\"Permission denied\"",
        "question,\"text\":\"Overwrite the newer file /ed/c.xml?\",\"answer\":\"no\"",
        "database,\"state\":\"succeeded\",\"commandLine\":\"\\\"/ed/Kelvost\\\" -Rebuild\",\"exitCode\":0,"
        "\"timedOut\":false",
        "database,\"state\":\"failed\",\"why\":\"no answer in 30 "
        "seconds\",\"commandLine\":\"\\\"/ed/Kelvost\\\" "
        "-Rebuild\",\"exitCode\":null,\"timedOut\":true",
        "database,\"state\":\"notRun\",\"why\":\"the copy failed\",\"exitCode\":null,\"timedOut\":false",
        "target,\"displayName\":\"Editor 5\",\"installFolder\":\"/ed\",\"checked\":true,\"sourceFolder\":"
        "\"/pkg/SRC/V5\",\"copyResult\":3,\"files\":{\"copied\":1,\"failed\":1,\"notAttempted\":1},"
        "\"foldersNotListed\":1,\"simulator\":\"notRun\",\"simulatorWhy\":\"the copy failed\",\"database\":"
        "\"notRun\",\"databaseWhy\":\"the copy failed\",\"status\":\"copyFailed\",\"resultCode\":3",
        "target,\"displayName\":\"Editor 6\",\"installFolder\":\"/ed6\",\"checked\":true,\"sourceFolder\":"
        "\"/pkg/SRC/V6\",\"copyResult\":0,\"files\":{\"copied\":1,\"same\":1},\"foldersNotListed\":0,"
        "\"simulator\":\"succeeded\",\"simulatorFolder\":\"/share\",\"database\":\"succeeded\",\"status\":"
        "\"installed\",\"resultCode\":0",
        "target,\"displayName\":\"Editor 4\",\"installFolder\":\"/ed4\",\"checked\":false",
        "end,\"exitCode\":-1,\"result\":\"cancelled\"",
        "end,\"exitCode\":3,\"result\":\"failed\"",
    };
    // Compares number and order too: 16 lines are expected, and one written after Close would be
    // the 17th.
    EXPECT_EQ(EventLines(log), expected);
}

// The bytes of a text, back from ActiveTextToUtf8's output under UTF-8:
// every \xHH is the byte HH.
std::string Unescape(const std::string& text) {
    // Goes through the text once and does not look again at a byte it has decoded, so \x5CxFF
    // gives the four characters \xFF and not the byte FF. The bounds check makes sure that two
    // characters follow the x; anything else is copied as it is.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // With the loop's own step this passes the four characters of the escape.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(RunLogText, TextsOfTheActiveCodePageAsUtf8WithTheirBytesKept) {
    struct Case {
        unsigned codePage;
        const char* name;
        std::string text;
        std::string utf8;
    };
    // A byte that cannot be read in the code page becomes \xHH. So that this can be undone, a
    // backslash before a lowercase x is itself written as \x5C, while other backslashes stay. In
    // the trail byte case the first 0x5C belongs to 表 and the second is a real backslash before x,
    // so only the second is escaped. Under UTF-8, 83 65 is a stray byte and the letter e, which
    // gives \x83e.
    const std::vector<Case> cases = {
        {932, "ASCII", "C:\\Editors\\E5", "C:\\Editors\\E5"},
        {932, "Japanese", "\x83\x65\x83\x58\x83\x67", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
        {932, "trail byte 0x5C", "\x95\x5C\\x", "\xE8\xA1\xA8\\x5Cx"},
        {932, "backslash before x", "C:\\x\\X", "C:\\x5Cx\\X"},
        {932, "lead byte before a blank", "\x81 a", "\\x81 a"},
        {932, "lead byte at the end", "end\x83", "end\\x83"},
        {932, "control characters stay", "a\tb", "a\tb"},
        {65001, "UTF-8", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
        {65001, "invalid byte", "a\xFF", "a\\xFF"},
        {65001, "cut sequence", "\xE3\x83", "\\xE3\\x83"},
        {65001, "overlong form", "\xC0\xAF", "\\xC0\\xAF"},
        {65001, "Shift-JIS under UTF-8", "\x83\x65", "\\x83e"},
        {65001, "an escape's own text", "\\xFF", "\\x5CxFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage codePage(c.codePage);
        const std::string utf8 = ActiveTextToUtf8(c.text);
        EXPECT_EQ(utf8, c.utf8);
        // Under 932 the text is converted, 83 65 to E3 83 86 for example, so undoing the escapes
        // would not give the original bytes.
        if (c.codePage == 65001) {
            EXPECT_EQ(Unescape(utf8), c.text); // the bytes come back
        }
    }
    ScopedCodePage codePage(932);
    // Both steps together: the text a\xb with the byte 81 after it first becomes a\x5Cxb\x81, and
    // JSON then doubles the two backslashes and adds the quotes.
    EXPECT_EQ(JsonActiveText("a\\xb\x81"), "\"a\\\\x5Cxb\\\\x81\"");
}

} // namespace
