// The Windows copy's own rules: the temporary files that a killed copy
// leaves, which later runs remove unless a live copy still holds them, and a
// read-only source's attribute carried over as CopyFileA carries it; a
// batch, whose copies get their names at its Commit, which flushes every
// folder that got a name, failing when one cannot be flushed.
#include "platform/Files.h"
#include "support/Fixtures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;
using testsupport::WriteFile;

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A temporary file as a running copy holds it: written, shared for delete only.
HANDLE HoldAsACopyDoes(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(StaleCopies, OnlyOurUnheldTemporaryFilesAreRemoved) {
    TempFolder temp;
    struct Case {
        const char* name;
        bool removed;
    };
    const Case files[] = {
        {".quarnel-copy-AbC123", true},   {".quarnel-copy-zzzzzz", true},
        {".quarnel-copy-1", false},       // not six characters: not a name of ours
        {".quarnel-copy-AbC1234", false}, // seven
        {"quarnel-copy-AbC123", false},   {"ZORVA.dlm", false},
    };
    for (const auto& c : files)
        WriteFile(temp / c.name, "left by a killed copy");
    // A folder that happens to carry such a name is not a file of ours.
    ASSERT_TRUE(CreateDirectoryA((temp / ".quarnel-copy-Folder").c_str(), nullptr));
    // The temporary file of a copy that is still running.
    HANDLE held = HoldAsACopyDoes(temp / ".quarnel-copy-HELD42");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    platform::RemoveStaleCopies(temp.path());

    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exists(temp / c.name), !c.removed);
    }
    EXPECT_TRUE(Exists(temp / ".quarnel-copy-Folder"));
    EXPECT_TRUE(Exists(temp / ".quarnel-copy-HELD42")) << "a live copy's file is kept";

    // Once its copy has ended without renaming it, a later run removes it.
    CloseHandle(held);
    platform::RemoveStaleCopies(temp.path());
    EXPECT_FALSE(Exists(temp / ".quarnel-copy-HELD42"));
}

TEST(StaleCopies, AMissingFolderIsNothingToDo) {
    TempFolder temp;
    platform::RemoveStaleCopies(temp / "missing\\");
    EXPECT_FALSE(Exists(temp / "missing"));
}

TEST(WindowsCopy, ReadOnlySourceGivesAReadOnlyDestinationAndNoDebris) {
    TempFolder temp;
    const std::string source = temp / "Driver.dll";
    const std::string destination = temp / "dst\\Driver.dll";
    WriteFile(source, "new");
    ASSERT_TRUE(CreateDirectoryA((temp / "dst").c_str(), nullptr));
    WriteFile(destination, "old");
    ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY));

    ASSERT_TRUE(platform::CopyFileOverwrite(source, destination));
    EXPECT_EQ(testsupport::ReadFile(destination), "new");
    EXPECT_TRUE(GetFileAttributesA(destination.c_str()) & FILE_ATTRIBUTE_READONLY);
    // As with CopyFileA, the read-only copy is not replaced by the next run.
    EXPECT_FALSE(platform::CopyFileOverwrite(source, destination));
    EXPECT_EQ(testsupport::ReadFile(destination), "new");

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((temp / "dst\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Driver.dll"}));
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The names in `folder` (with or without its trailing separator), sorted.
std::vector<std::string> Names(std::string folder) {
    if (folder.back() != '\\')
        folder += '\\';
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// The folders are flushed at Commit, once each: one that is gone by then
// cannot be, and the Commit fails, and stays failed, as a failing sync does
// on POSIX. The copy whose folder could be flushed is in place.
TEST(WindowsDurableBatch, AFolderThatCannotBeFlushedFailsTheCommit) {
    TempFolder temp;
    const std::string source = temp / "Driver.dll";
    WriteFile(source, "new");
    ASSERT_TRUE(CreateDirectoryA((temp / "kept").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((temp / "gone").c_str(), nullptr));
    platform::DurableBatch batch;
    ASSERT_TRUE(platform::CopyFileOverwrite(source, temp / "kept\\Driver.dll"));
    // A new folder records its parent for the Commit.
    ASSERT_TRUE(platform::MakeFolder(temp / "gone\\made"));
    ASSERT_TRUE(RemoveDirectoryA((temp / "gone\\made").c_str()));
    ASSERT_TRUE(RemoveDirectoryA((temp / "gone").c_str()));
    EXPECT_FALSE(batch.Commit());
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(testsupport::ReadFile(temp / "kept\\Driver.dll"), "new");
}

TEST(WindowsDurableBatch, CopiesAndNewFoldersCommitWhenEveryFolderFlushes) {
    TempFolder temp;
    const std::string source = temp / "Driver.dll";
    WriteFile(source, "new");
    platform::DurableBatch batch;
    ASSERT_TRUE(platform::MakeFolder(temp / "made"));
    ASSERT_TRUE(platform::CopyFileOverwrite(source, temp / "made\\Driver.dll"));
    ASSERT_TRUE(platform::CopyFileOverwrite(source, temp / "made\\Other.dll"));
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(testsupport::ReadFile(temp / "made\\Other.dll"), "new");
    EXPECT_EQ(Names(temp / "made"), (std::vector<std::string>{".", "..", "Driver.dll", "Other.dll"}));
}

// Within a batch a copy waits, whole, under a temporary name: the destination
// keeps what it had until the Commit gives the copies their names, read-only
// attribute and all, and no temporary file is left.
TEST(WindowsDurableBatch, DestinationsChangeOnlyAtTheCommit) {
    TempFolder temp;
    WriteFile(temp / "new.dll", "new");
    WriteFile(temp / "locked.dll", "locked");
    ASSERT_TRUE(SetFileAttributesA((temp / "locked.dll").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryA((temp / "dst").c_str(), nullptr));
    WriteFile(temp / "dst\\Driver.dll", "old");
    {
        platform::DurableBatch batch;
        ASSERT_TRUE(platform::CopyFileOverwrite(temp / "new.dll", temp / "dst\\Driver.dll"));
        ASSERT_TRUE(platform::CopyFileOverwrite(temp / "locked.dll", temp / "dst\\Locked.dll"));
        EXPECT_EQ(testsupport::ReadFile(temp / "dst\\Driver.dll"), "old");
        EXPECT_FALSE(Exists(temp / "dst\\Locked.dll"));
        // The waiting copies are a running copy's: a clean-up keeps them.
        platform::RemoveStaleCopies(temp / "dst\\");
        EXPECT_EQ(Names(temp / "dst").size(), 5u) << "the old file and two temporary files";
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(testsupport::ReadFile(temp / "dst\\Driver.dll"), "new");
    EXPECT_EQ(testsupport::ReadFile(temp / "dst\\Locked.dll"), "locked");
    EXPECT_TRUE(GetFileAttributesA((temp / "dst\\Locked.dll").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Names(temp / "dst"), (std::vector<std::string>{".", "..", "Driver.dll", "Locked.dll"}));
    SetFileAttributesA((temp / "locked.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((temp / "dst\\Locked.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A copy whose name is taken by a folder before the Commit cannot have it:
// the Commit fails, the temporary file goes, and the other copies still get
// their names.
TEST(WindowsDurableBatch, ACopyThatCannotHaveItsNameFailsTheCommitAlone) {
    TempFolder temp;
    WriteFile(temp / "new.dll", "new");
    platform::DurableBatch batch;
    ASSERT_TRUE(platform::CopyFileOverwrite(temp / "new.dll", temp / "Taken.dll"));
    ASSERT_TRUE(platform::CopyFileOverwrite(temp / "new.dll", temp / "Free.dll"));
    ASSERT_TRUE(CreateDirectoryA((temp / "Taken.dll").c_str(), nullptr));
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(testsupport::ReadFile(temp / "Free.dll"), "new");
    EXPECT_EQ(Names(temp.path()), (std::vector<std::string>{".", "..", "Free.dll", "Taken.dll", "new.dll"}));
}

// A run killed before its batch's Commit leaves no copy behind: the waiting
// copies go with their handles, and the destinations keep what they had. The
// death test's child runs this test again from its start: it finds the
// parent's folder in the environment.
TEST(WindowsDurableBatch, AKilledRunLeavesNoWaitingCopy) {
    constexpr char kFolder[] = "QUARNEL_TEST_KILLED_BATCH";
    char inherited[MAX_PATH] = "";
    if (GetEnvironmentVariableA(kFolder, inherited, sizeof inherited) != 0) {
        const std::string folder = inherited;
        platform::DurableBatch batch;
        for (const char* name : {"Old.dll", "One.dll", "Two.dll"})
            if (!platform::CopyFileOverwrite(folder + "new.dll", folder + name))
                ExitProcess(1);
        // No destructor runs, as when the process is killed.
        TerminateProcess(GetCurrentProcess(), 7);
    }
    TempFolder temp;
    WriteFile(temp / "new.dll", "new");
    WriteFile(temp / "Old.dll", "old");
    ASSERT_TRUE(SetEnvironmentVariableA(kFolder, temp.path().c_str()));
    EXPECT_EXIT(ExitProcess(0), ::testing::ExitedWithCode(7), "");
    SetEnvironmentVariableA(kFolder, nullptr);
    EXPECT_EQ(Names(temp.path()), (std::vector<std::string>{".", "..", "Old.dll", "new.dll"}));
    EXPECT_EQ(testsupport::ReadFile(temp / "Old.dll"), "old");
}

// A batch holds no more copies than it is given room for: the copy past that
// commits the earlier ones first.
TEST(WindowsDurableBatch, ACopyPastTheCapCommitsTheEarlierOnes) {
    TempFolder temp;
    WriteFile(temp / "new.dll", "new");
    platform::DurableBatch batch(2);
    ASSERT_TRUE(platform::CopyFileOverwrite(temp / "new.dll", temp / "One.dll"));
    ASSERT_TRUE(platform::CopyFileOverwrite(temp / "new.dll", temp / "Two.dll"));
    EXPECT_FALSE(Exists(temp / "One.dll"));
    ASSERT_TRUE(platform::CopyFileOverwrite(temp / "new.dll", temp / "Three.dll"));
    EXPECT_EQ(testsupport::ReadFile(temp / "One.dll"), "new");
    EXPECT_EQ(testsupport::ReadFile(temp / "Two.dll"), "new");
    EXPECT_FALSE(Exists(temp / "Three.dll"));
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(testsupport::ReadFile(temp / "Three.dll"), "new");
}

} // namespace
