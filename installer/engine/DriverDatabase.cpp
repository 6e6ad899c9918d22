#include "installer/engine/DriverDatabase.h"

#include "installer/engine/EngineHelpers.h"
#include "installer/log/RunLog.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Trust.h"

namespace {

// Each composed path is empty when it does not fit the system's limit; every
// check then gives its safe answer, never "the file is not there".
// The list file, spelt in any case as Windows finds it: true when it is there.
bool FindListFile(const std::string& exeFolder, std::string& path) {
    platform::MakePath(path, "", exeFolder, "InstallList", ".txt");
    return platform::FindFileAnyCase(path);
}

std::string ToolPath(const std::string& installFolder) {
    std::string path;
    platform::MakePath(path, "", installFolder, "Kelvost", ".exe");
    return path;
}

bool Fits(const std::string& path) {
    return !path.empty() && path.size() <= platform::MaxPathLength();
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A double quote inside a path would end its quoted argument early and let
// the rest of the path add arguments of its own to the tool's command line.
bool SafeToQuote(const std::string& text) {
    return text.find('"') == std::string::npos;
}

// The tool runs with the installer's rights: one that someone else could
// have put there or could swap (a folder of the target that users can
// write) is not run, and the update fails with the reason.
bool TrustTool(const std::string& tool, std::string* why) {
    std::string untrusted;
    if (platform::IsTrustedFile(tool, untrusted))
        return true;
    DatabaseRecord record;
    record.state = StepState::Failed;
    record.why = "the rebuild tool is not run: " + untrusted;
    runlog::Database(record);
    if (why)
        *why = record.why;
    return false;
}

} // namespace

bool FileExists(const std::string& path) {
    return platform::PathExists(path);
}

bool CanCopyDatabaseFile(const std::string& exeFolder, const std::string& installFolder) {
    // A list file that cannot be named may be there: the database file is
    // then held back.
    std::string listFile;
    const bool listed = FindListFile(exeFolder, listFile);
    return Fits(listFile) && FileExists(ToolPath(installFolder)) && !listed;
}

DatabaseWait::DatabaseWait() : tick(platform::TickCount) {}

std::string AddFromListCommand(const std::string& tool, const std::string& protocolFolder,
                               const std::string& listFile) {
    return Quoted(tool) + " " + Quoted(protocolFolder) + " -f " + Quoted(listFile);
}

std::string FullRebuildCommand(const std::string& tool, const std::string& protocolFolder) {
    return Quoted(tool) + " " + Quoted(protocolFolder) + " -Rebuild";
}

bool UpdateDriverDatabase(const std::string& exeFolder, const std::string& installFolder,
                          const DatabaseWait& wait, std::string* why) {
    // Whatever cannot be named for the system may be there: the update then
    // counts as failed rather than as having nothing to do.
    std::string listFile;
    const bool listed = FindListFile(exeFolder, listFile);
    if (!Fits(listFile))
        return false;
    if (!listed)
        return true;
    const std::string tool = ToolPath(installFolder);
    if (!Fits(tool))
        return false;
    if (!FileExists(tool))
        return true;
    if (!TrustTool(tool, why))
        return false;

    const char sep = platform::Separator();
    std::string target = installFolder;
    AddTrailingSeparator(target);
    const std::string protocolFolder = target + "Protocol";
    const std::string databaseFolder = protocolFolder + sep + "DB";
    std::string database, japaneseDatabase;
    platform::MakePath(database, "", databaseFolder, "PlcInfo", ".xml");
    platform::MakePath(japaneseDatabase, "", databaseFolder + sep + "ja", "PlcInfo", ".xml");

    if (!Fits(database) || !Fits(japaneseDatabase))
        return false;
    if (!SafeToQuote(tool) || !SafeToQuote(protocolFolder) || !SafeToQuote(listFile))
        return false;
    const bool addFromList = FileExists(database) && FileExists(japaneseDatabase);
    if (!addFromList)
        platform::MakeFolder(databaseFolder);
    const std::string commandLine = addFromList ? AddFromListCommand(tool, protocolFolder, listFile)
                                                : FullRebuildCommand(tool, protocolFolder);

    platform::ChildProcess child;
    if (!child.Start(tool, commandLine)) {
        runlog::Tool(commandLine, std::nullopt, false);
        return false;
    }

    const std::uint32_t start = wait.tick();
    std::uint32_t code = 0;
    // An exit code that cannot be read even once counts as a failure.
    if (!child.ReadExitCode(code)) {
        runlog::Tool(commandLine, std::nullopt, false);
        return false;
    }
    while (code == platform::kStillActive) {
        if (static_cast<std::uint32_t>(wait.tick() - start) > wait.limitMilliseconds)
            break;
        PumpMessages();
        platform::SleepMilliseconds(1);
        std::uint32_t next = 0;
        if (!child.ReadExitCode(next))
            break;
        code = next;
    }
    const bool timedOut = code == platform::kStillActive;
    runlog::Tool(commandLine, timedOut ? std::nullopt : std::optional<std::uint32_t>(code), timedOut);
    return code == 0;
}
