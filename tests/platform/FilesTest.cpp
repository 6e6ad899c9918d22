// Listings, existence tests, folder and file creation, time comparison and
// copies, on real files in a temporary folder.
#include "platform/Files.h"
#include "platform/CompareFiles.h"

#include "platform/Paths.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Gathers one folder level into a map of name to "is a folder", so tests can compare whole
// listings at once, whatever order the entries arrive in.
std::map<std::string, bool> List(const std::string& folder) {
    std::map<std::string, bool> entries;
    platform::FolderListing listing;
    // A folder that cannot be opened gives an empty map. The callers notice, because what they
    // expect always holds at least "." and "..".
    if (!listing.Open(folder))
        return entries;
    platform::FolderEntry entry;
    // emplace keeps the first entry and returns false in second for a name already in the map, so
    // a repeated entry is reported instead of vanishing in the map.
    while (listing.Next(entry))
        EXPECT_TRUE(entries.emplace(entry.name, entry.isFolder).second) << "listed twice: " << entry.name;
    EXPECT_FALSE(listing.Next(entry)) << "an ended listing yields nothing more";
    return entries;
}

// Takes away only the write bits and leaves the others, so a test can still read the file back
// afterwards.
void MakeReadOnly(const std::string& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

fs::file_time_type TimeOf(const std::string& path) {
    return fs::last_write_time(path);
}

TEST(Files, ListingYieldsEveryEntryIncludingHiddenAndDots) {
    TempFolder temp;
    WriteFile(temp / "visible.txt", "v");
    WriteFile(temp / ".hidden", "h");
    // The folder "sub" comes into being with this file. The expected map holds "sub" but not
    // "inner.txt", so a listing that went down into subfolders would fail.
    WriteFile(temp / "sub/inner.txt", "i");
    fs::create_directory(temp / ".hiddenfolder");

    const std::map<std::string, bool> expected = {
        {".", true},   {"..", true},           {".hidden", false}, {".hiddenfolder", true},
        {"sub", true}, {"visible.txt", false},
    };
    EXPECT_EQ(List(temp.path()), expected);
}

TEST(Files, ListingOfAMissingFolderFindsNothing) {
    TempFolder temp;
    platform::FolderListing listing;
    EXPECT_FALSE(listing.Open(temp / "missing" + platform::Separator()));
    platform::FolderEntry entry;
    // After a failed Open the listing must report its end at once.
    EXPECT_FALSE(listing.Next(entry));
    // A listing can be opened again after a failure.
    EXPECT_TRUE(listing.Open(temp.path()));
    EXPECT_TRUE(listing.Next(entry));
}

// The one question of existence the program asks, and the case-blind
// search for the package's own files built on it.
TEST(Files, ExistenceTests) {
    TempFolder temp;
    WriteFile(temp / "file.txt", "x");
    fs::create_directory(temp / "folder");
    const std::string sep(1, platform::Separator());
    using platform::PathState;
    struct Case {
        std::string path;
        PathState state;
        bool fileFound; // FindFileAnyCase
    };
    // FindFileAnyCase matches "folder" too when no separator follows, so a true result does not
    // mean that the path is a regular file.
    const Case cases[] = {
        {temp / "file.txt", PathState::Present, true},
        {temp / "folder", PathState::Present, true},
        {temp / "folder" + sep, PathState::Present, false}, // a trailing separator finds no file
        {temp / "missing", PathState::Absent, false},
        {temp / "missing" + sep, PathState::Absent, false},
        {"", PathState::Absent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::LookUpPath(c.path), c.state);
        // The search gets a copy because it takes the path by reference and may change it. Every
        // spelling here is already exact or finds nothing, so the path must come back as it went
        // in.
        std::string path = c.path;
        EXPECT_EQ(platform::FindFileAnyCase(path), c.fileFound);
        EXPECT_EQ(path, c.path);
    }
}

TEST(Files, MakesOneFolderLevel) {
    TempFolder temp;
    EXPECT_TRUE(platform::MakeFolder(temp / "one"));
    EXPECT_TRUE(fs::is_directory(temp / "one"));
    EXPECT_FALSE(platform::MakeFolder(temp / "one")) << "exists already";
    // Only the last level may be made. The check below makes sure that "two" was not created on
    // the way to the failure.
    EXPECT_FALSE(platform::MakeFolder(temp / "two/three")) << "parent missing";
    EXPECT_FALSE(fs::exists(temp / "two"));
}

TEST(Files, CreatesEmptyAndRemovesFiles) {
    TempFolder temp;
    const std::string marker = temp / "marker.txt";
    EXPECT_TRUE(platform::CreateEmptyFile(marker));
    // ReadFile gives an optional, so comparing with an empty string also proves that the file
    // exists: a missing file would give no value, which differs from "".
    EXPECT_EQ(ReadFile(marker), std::string());
    WriteFile(marker, "old content");
    EXPECT_TRUE(platform::CreateEmptyFile(marker)) << "an existing file is replaced";
    EXPECT_EQ(ReadFile(marker), std::string());
    EXPECT_FALSE(platform::CreateEmptyFile(temp / "missing/marker.txt"));

    EXPECT_TRUE(platform::RemoveFile(marker));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(platform::RemoveFile(marker)) << "already gone";

    // A link at the path is replaced itself; what it points to is untouched.
    const std::string other = temp / "other.txt";
    WriteFile(other, "other content");
    std::error_code ec;
    // The path is free again after the removal above, as making a link needs. With the error code,
    // a system that refuses links skips this part instead of throwing.
    fs::create_symlink(other, marker, ec);
    if (!ec) {
        EXPECT_TRUE(platform::CreateEmptyFile(marker));
        EXPECT_FALSE(fs::is_symlink(marker));
        EXPECT_EQ(ReadFile(marker), std::string());
        EXPECT_EQ(ReadFile(other), "other content");
    }
}

// Each test gets a fresh fixture with its own folder and source file. The folder member must stay
// declared before the source path, whose initializer uses it.
class CopyFile : public testing::Test {
protected:
    // The lines are growing multiples of 7919 ("0", "7919", "15838"), so a block that is lost,
    // repeated or misplaced changes the content, which a run of one character could hide.
    void SetUp() override {
        // Larger than one read buffer, and not a whole number of them.
        for (int i = 0; content.size() < 200000; ++i)
            content += std::to_string(i * 7919) + '\n';
        WriteFile(source, content);
        // Two days back, a copy that merely kept the time of its own writing could not pass for
        // one that took over the source's time.
        fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(48));
        // The time is read back from the file because the file system may store it more coarsely
        // than the clock gives it.
        sourceTime = TimeOf(source);
    }
    TempFolder temp;
    std::string source = temp / "src/Driver.dll";
    std::string content;
    fs::file_time_type sourceTime;
};

TEST_F(CopyFile, CreatesDestinationWithSourceTime) {
    const std::string destination = temp / "dst/Driver.dll";
    fs::create_directory(temp / "dst");
    ASSERT_TRUE(platform::CopyFileOverwrite(source, destination));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both contents of some 200000
    // bytes.
    EXPECT_TRUE(ReadFile(destination) == content);
    EXPECT_EQ(TimeOf(destination), sourceTime);
    EXPECT_EQ(platform::CompareFiles(source, destination), platform::FileComparison::Same)
        << "a second run must not ask";
}

TEST_F(CopyFile, ReplacesAWritableDestination) {
    const std::string destination = temp / "dst/Driver.dll";
    // This file is written now and the source is two days old, so the copy has to replace it even
    // though it is newer.
    WriteFile(destination, "a newer but different file");
    ASSERT_TRUE(platform::CopyFileOverwrite(source, destination));
    EXPECT_TRUE(ReadFile(destination) == content);
    EXPECT_EQ(TimeOf(destination), sourceTime);
    EXPECT_EQ(List(temp / "dst/").size(), 3u) << "only ., .. and the copy";
}

TEST_F(CopyFile, ReadOnlyDestinationFailsAndStaysWhole) {
    const std::string destination = temp / "dst/Driver.dll";
    WriteFile(destination, "keep me");
    // Taken before the permissions change, which leaves the last write time alone, so any
    // difference later comes from the copy.
    const auto before = TimeOf(destination);
    MakeReadOnly(destination);
    EXPECT_FALSE(platform::CopyFileOverwrite(source, destination));
    EXPECT_EQ(ReadFile(destination), "keep me");
    EXPECT_EQ(TimeOf(destination), before);
    const std::map<std::string, bool> expected = {{".", true}, {"..", true}, {"Driver.dll", false}};
    EXPECT_EQ(List(temp / "dst/"), expected) << "no stray file is left";
}

TEST_F(CopyFile, FailuresLeaveNothingBehind) {
    fs::create_directory(temp / "dst");
    fs::create_directory(temp / "dst/Folder.dll");
    WriteFile(temp / "dst/kept.txt", "kept");
    struct Case {
        const char* what;
        std::string from, to;
    };
    // The missing source is aimed at the existing "kept.txt" to show that a failed copy does not
    // empty its destination. The folder source is aimed at "copy", which must not appear in the
    // listing below.
    const Case cases[] = {
        {"destination folder missing", source, temp / "missing/Driver.dll"},
        {"source missing", temp / "src/missing.dll", temp / "dst/kept.txt"},
        {"destination is a folder", source, temp / "dst/Folder.dll"},
        {"source is a folder", temp / "src", temp / "dst/copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::CopyFileOverwrite(c.from, c.to));
    }
    EXPECT_FALSE(fs::exists(temp / "missing"));
    EXPECT_EQ(ReadFile(temp / "dst/kept.txt"), "kept");
    const std::map<std::string, bool> expected = {
        {".", true}, {"..", true}, {"Folder.dll", true}, {"kept.txt", false}};
    EXPECT_EQ(List(temp / "dst/"), expected);
}

TEST(Files, ExecutablePathNamesThisTestProgram) {
    const std::string path = platform::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(platform::LookUpPath(path), platform::PathState::Present);
    platform::PathParts parts;
    ASSERT_TRUE(platform::SplitPath(path, parts));
    // The name part excludes the extension, so the check holds with and without ".exe".
    EXPECT_EQ(parts.name, "platform_tests");
    EXPECT_EQ(path.find(platform::Separator() == '/' ? '\\' : '/'), std::string::npos);
}

} // namespace

// A source that another process writes while it is copied: the copy fails,
// the source named as the cause, and the destination keeps its old file; a
// copy that saw no change is whole. (On Windows the writer's open handle
// keeps the copy from opening the source at all.)
TEST(Files, ASourceThatGrowsWhileItIsCopiedFailsAndKeepsTheDestination) {
    TempFolder temp;
    const std::string source = temp / "growing.bin";
    const std::string destination = temp / "installed.bin";
    WriteFile(source, std::string(4 << 20, 's'));
    std::FILE* writer = std::fopen(source.c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> appended{0};
    // Until the join below, use EXPECT and not ASSERT: an early return would destroy a thread that
    // is still joinable, which ends the whole program.
    std::thread appender([&] {
        const std::string chunk(512, 'g');
        while (!stop) {
            std::fwrite(chunk.data(), 1, chunk.size(), writer);
            // Without the flush the 512 bytes could wait in the stream's buffer, and the file
            // would not grow for the copy to see.
            std::fflush(writer);
            ++appended;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    // Waits for the first append, so that no attempt starts before the writer is at work.
    while (appended == 0)
        std::this_thread::yield();
    int failed = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The destination is reset each time, so a failed attempt is judged against "old" and not
        // against an earlier successful copy.
        WriteFile(destination, "old");
        if (platform::CopyFileOverwrite(source, destination)) {
            const std::string copied = ReadFile(destination).value_or("");
            EXPECT_GE(copied.size(), std::size_t(4) << 20);
            // The source only ever grows at its end, so a whole copy equals the first
            // copied.size() bytes of the source, even if more has been appended since.
            EXPECT_EQ(ReadFile(source).value_or("").compare(0, copied.size(), copied), 0) << "a torn copy";
            continue;
        }
        ++failed;
        EXPECT_FALSE(platform::CopySourceFailure().empty());
        EXPECT_EQ(ReadFile(destination), std::optional<std::string>("old"));
    }
    // The order matters: the thread leaves its loop only once the flag is set, and the stream may
    // be closed only when the thread no longer writes to it.
    stop = true;
    appender.join();
    std::fclose(writer);
    EXPECT_GT(failed, 0) << "no copy noticed the source growing";
}

// A guarded folder opened by its path from the root of its file system: "."
// and ".." are taken by name (a ".." takes back the name before it, as
// Windows resolves a path, also one that does not exist), a relative path
// starts at the working folder, and the folder keeps the path as given.
TEST(Files, GuardedFolderOpensAPathFromTheRootAndTakesDotDotByName) {
    testsupport::TempFolder temp;
    std::filesystem::create_directories(temp / "a/b");
    testsupport::WriteFile(temp / "source.txt", "bytes");
    const std::string sep(1, platform::Separator());
    struct Case {
        std::string path;
        bool opens;
    };
    // In "a/b/../../a/b" the two ".." take back "b" and then "a", and the rest leads down to "a/b"
    // again. Every path that opens therefore ends at the same folder, where the copy is looked
    // for.
    const Case cases[] = {
        {temp / "a/b", true},           {temp / "a/./b/", true}, {temp / "a/missing/../b", true},
        {temp / "a/b/../../a/b", true}, {temp / "a/c", false},   {temp / "source.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::GuardedFolder folder;
        ASSERT_EQ(folder.OpenPath(c.path), c.opens) << folder.Failure();
        if (!c.opens) {
            EXPECT_FALSE(folder.Failure().empty());
            continue;
        }
        // The expected path is the given text with a separator added if it lacks one; its "." and
        // ".." stay in place.
        std::string given = c.path;
        platform::AddTrailingSeparator(given);
        EXPECT_EQ(folder.Path(), given);
        ASSERT_TRUE(folder.CopyFileInto(temp / "source.txt", "copy.txt"));
        EXPECT_EQ(testsupport::ReadFile(temp / "a/b/copy.txt").value_or(""), "bytes");
        // Removed so that the next path cannot pass on a copy left by this one.
        std::filesystem::remove(temp / "a/b/copy.txt");
    }

    // The working folder belongs to the whole process, so it is put back before the results are
    // checked. The copy is made before that, while the relative path still has its starting point.
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(temp / "a/b");
    platform::GuardedFolder relative;
    const bool opened = relative.OpenPath(".." + sep + "b");
    const bool copied = opened && relative.CopyFileInto(temp / "source.txt", "relative.txt");
    std::filesystem::current_path(saved);
    EXPECT_TRUE(opened) << relative.Failure();
    EXPECT_TRUE(copied);
    EXPECT_EQ(testsupport::ReadFile(temp / "a/b/relative.txt").value_or(""), "bytes");
}
