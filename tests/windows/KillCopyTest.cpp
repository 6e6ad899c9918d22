// The installer killed while it replaces a small file with a large one
// (Quarnel.exe /p, the real program under Wine): whenever the kill lands,
// the destination holds the old file or the new one whole, never a mix, and
// the next run leaves nothing of the killed one behind.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "support/Fixtures.h"

using testsupport::TempFolder;

namespace {

// Large enough that a copy is reliably caught part way: the kill waits until
// the temporary file has reached a share of this size.
constexpr std::uint64_t kNewSize = 256ull << 20;
const std::string kOldContent = "the old, small file\r\n";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.flush()) << path;
}

// kNewSize bytes in which every 8-byte word holds its own offset: any part
// of it in the wrong place, or any other file, compares unequal.
void WriteLargeFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uint64_t offset = 0; offset < kNewSize; offset += block.size() * 8) {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = offset + i * 8;
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
    }
    ASSERT_TRUE(out.flush()) << path;
}

bool SameBytes(const std::string& first, const std::string& second) {
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        return false;
    std::vector<char> bufferA(1 << 20);
    std::vector<char> bufferB(1 << 20);
    for (;;) {
        a.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
        b.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
        if (a.gcount() != b.gcount() ||
            !std::equal(bufferA.begin(), bufferA.begin() + a.gcount(), bufferB.begin()))
            return false;
        if (a.gcount() == 0)
            return true;
    }
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct TempFile {
    std::string name;
    std::uint64_t size = 0;
};

// The copy's temporary files in `folder` (with a trailing separator).
std::vector<TempFile> TempFiles(const std::string& folder) {
    std::vector<TempFile> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + ".quarnel-copy-*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return found;
    do
        found.push_back({data.cFileName, (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

struct KilledCopy : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(CopyFileA(QUARNEL_BINARY, program.c_str(), FALSE));
        WriteText(package / "Install.INI", "[Install]\nVersion=1.00\n");
        CreateDirectoryA((package / "SRC").c_str(), nullptr);
        CreateDirectoryA((package / "SRC/Tavorin").c_str(), nullptr);
        WriteLargeFile(source);
        CreateDirectoryA(target.c_str(), nullptr);
        CreateDirectoryA((target + "Protocol").c_str(), nullptr);
        WriteText(destination, kOldContent);
    }

    TempFolder package;
    TempFolder targets;
    std::string program = package / "Quarnel.exe";
    std::string source = package / "SRC/Tavorin/Editor.bin";
    std::string target = targets / "Editor 5/";
    std::string destination = target + "Editor.bin";
};

TEST_F(KilledCopy, LeavesTheOldFileOrTheNewOneAndTheNextRunTidiesUp) {
    // Kill points: the share of the new file's size that the temporary file
    // has reached when the kill is sent.
    const double shares[] = {0.05, 0.25, 0.5, 0.75, 0.9};
    int caughtPartWay = 0;
    for (double share : shares) {
        SCOPED_TRACE("kill at " + std::to_string(share));
        wintest::ChildProcess run;
        ASSERT_TRUE(run.Start(program, {"/p" + target}));
        const std::uint64_t killAt = static_cast<std::uint64_t>(share * kNewSize);
        bool killed = false;
        while (run.Running() && !killed) {
            for (const auto& temp : TempFiles(target))
                if (temp.size >= killAt) {
                    run.Kill();
                    killed = true;
                }
            Sleep(1);
        }
        const long exitCode = run.Wait();
        if (killed && exitCode == static_cast<long>(wintest::ChildProcess::kKilledExitCode))
            ++caughtPartWay;
        else
            EXPECT_EQ(exitCode, 0) << "a run that was not killed succeeds";

        // Old or new, whole.
        const std::uint64_t size = SizeOf(destination);
        const bool old = size == kOldContent.size() && Contents(destination) == kOldContent;
        EXPECT_TRUE(old || SameBytes(destination, source)) << "the destination is torn: " << size << " bytes";
        if (!old) {
            // The run got through: the old file comes back for the next kill.
            ASSERT_TRUE(SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL));
            WriteText(destination, kOldContent);
        }
        // What a killed copy leaves is at most its one temporary file.
        EXPECT_LE(TempFiles(target).size(), 1u);
    }
    std::printf("[ killed part way ] %d of %zu runs, new file %llu bytes\n", caughtPartWay,
                sizeof shares / sizeof shares[0], static_cast<unsigned long long>(kNewSize));
    // The test must have shown something: most kills land inside the copy.
    EXPECT_GE(caughtPartWay, 3);

    // A clean run replaces the file and removes what the killed runs left.
    wintest::ChildProcess last;
    ASSERT_TRUE(last.Start(program, {"/p" + target}));
    EXPECT_EQ(last.Wait(), 0);
    EXPECT_TRUE(SameBytes(destination, source));
    EXPECT_TRUE(TempFiles(target).empty());
    EXPECT_TRUE(TempFiles(target + "Protocol\\").empty());
}

} // namespace
