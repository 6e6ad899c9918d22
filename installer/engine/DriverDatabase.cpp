#include "installer/engine/DriverDatabase.h"

#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/MessagePump.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Trust.h"

namespace {

// The list file, spelt in any case as Windows finds it: Present when it is
// there, Failed when it cannot be looked for.
platform::PathState FindListFile(const std::string& packageFolder, std::string& path) {
    platform::MakePath(path, "", packageFolder, "InstallList", ".txt");
    const platform::PathState exact = platform::LookUpPath(path);
    if (exact != platform::PathState::Absent)
        return exact;
    return platform::FindFileAnyCase(path) ? platform::PathState::Present : platform::PathState::Absent;
}

// A look-up for the update: Present or Absent, or false with `record` failed
// when the path could not be looked at (it may be there, so no mode can be
// chosen from it).
bool LookUp(const std::string& path, const char* what, bool& present, DatabaseRecord& record) {
    const platform::PathState state = platform::LookUpPath(path);
    if (state == platform::PathState::Failed) {
        const std::string error = platform::LastErrorText();
        record.state = StepState::Failed;
        record.why = std::string("the ") + what + " " + path + " cannot be looked for: " + error;
        return false;
    }
    present = state == platform::PathState::Present;
    return true;
}

struct ListFileCopy {
    std::string path;
    std::string why;
};

ListFileCopy& ListCopy() {
    static ListFileCopy copy;
    return copy;
}

DatabaseRecord Failure(const std::string& why) {
    DatabaseRecord record;
    record.state = StepState::Failed;
    record.why = why;
    return record;
}

std::string ToolPath(const std::string& installFolder) {
    std::string path;
    platform::MakePath(path, "", installFolder, "Kelvost", ".exe");
    return path;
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
} // namespace

bool CanCopyDatabaseFile(const std::string& packageFolder, const std::string& installFolder) {
    // A list file that cannot be named may be there: the database file is
    // then held back.
    std::string listFile;
    const platform::PathState listed = FindListFile(packageFolder, listFile);
    return platform::FitsPathLimit(listFile) &&
           platform::LookUpPath(ToolPath(installFolder)) == platform::PathState::Present &&
           listed == platform::PathState::Absent;
}

void UseListFileCopy(const std::string& path, const std::string& why) {
    ListCopy() = {path, why};
}

DatabaseWait::DatabaseWait() : tick(platform::TickCount) {}

std::string AddFromListCommand(const std::string& tool, const std::string& protocolFolder,
                               const std::string& listFile) {
    return Quoted(tool) + " " + Quoted(protocolFolder) + " -f " + Quoted(listFile);
}

std::string FullRebuildCommand(const std::string& tool, const std::string& protocolFolder) {
    return Quoted(tool) + " " + Quoted(protocolFolder) + " -Rebuild";
}

bool UpdateDriverDatabase(const std::string& packageFolder, const std::string& installFolder,
                          const DatabaseWait& wait) {
    return RunDatabaseUpdate(packageFolder, installFolder, wait).state != StepState::Failed;
}

DatabaseRecord RunDatabaseUpdate(const std::string& packageFolder, const std::string& installFolder,
                                 const DatabaseWait& wait) {
    // Whatever cannot be named or looked for may be there: the update then
    // counts as failed rather than as having nothing to do or another mode.
    DatabaseRecord record;
    std::string listFile;
    const platform::PathState listed = FindListFile(packageFolder, listFile);
    const std::string listError =
        listed == platform::PathState::Failed ? platform::LastErrorText() : std::string();
    if (!platform::FitsPathLimit(listFile))
        return Failure("the list file's path does not fit the system's limit");
    if (listed == platform::PathState::Failed)
        return Failure("the list file " + listFile + " cannot be looked for: " + listError);
    if (listed == platform::PathState::Absent) {
        record.why = "the package has no InstallList.txt";
        return record;
    }
    if (!ListCopy().why.empty())
        return Failure(ListCopy().why);
    if (!ListCopy().path.empty())
        listFile = ListCopy().path;
    const std::string tool = ToolPath(installFolder);
    if (!platform::FitsPathLimit(tool))
        return Failure("the rebuild tool's path does not fit the system's limit");
    bool toolThere = false;
    if (!LookUp(tool, "rebuild tool", toolThere, record))
        return record;
    if (!toolThere) {
        record.why = "the target has no rebuild tool " + tool;
        return record;
    }
    // A tool that anyone but the administrators could have put there or
    // could swap is not run: the update fails with the reason.
    std::string untrusted;
    if (!platform::IsTrustedFile(tool, untrusted))
        return Failure("the rebuild tool is not run: " + untrusted);

    const char sep = platform::Separator();
    std::string target = installFolder;
    platform::AddTrailingSeparator(target);
    const std::string protocolFolder = target + "Protocol";
    const std::string databaseFolder = protocolFolder + sep + "DB";
    std::string database, japaneseDatabase;
    platform::MakePath(database, "", databaseFolder, "PlcInfo", ".xml");
    platform::MakePath(japaneseDatabase, "", databaseFolder + sep + "ja", "PlcInfo", ".xml");

    if (!platform::FitsPathLimit(database) || !platform::FitsPathLimit(japaneseDatabase))
        return Failure("a database file's path does not fit the system's limit");
    if (!SafeToQuote(tool) || !SafeToQuote(protocolFolder) || !SafeToQuote(listFile))
        return Failure("a path of the tool's command line holds a double quote");
    bool databaseThere = false;
    bool japaneseThere = false;
    if (!LookUp(database, "database", databaseThere, record) ||
        !LookUp(japaneseDatabase, "database", japaneseThere, record))
        return record;
    const bool addFromList = databaseThere && japaneseThere;
    if (!addFromList)
        platform::MakeFolder(databaseFolder);
    const std::string commandLine = addFromList ? AddFromListCommand(tool, protocolFolder, listFile)
                                                : FullRebuildCommand(tool, protocolFolder);
    record.commandLine = commandLine;
    record.state = StepState::Failed;

    platform::ChildProcess child;
    if (!child.Start(tool, commandLine)) {
        record.why = "the rebuild tool could not be started: " + platform::LastErrorText();
        return record;
    }

    const std::uint32_t start = wait.tick();
    std::uint32_t code = 0;
    platform::ChildState state = child.Poll(code);
    // An exit code that cannot be read even once counts as a failure.
    if (state == platform::ChildState::Unreadable) {
        record.why = "the rebuild tool's exit code could not be read: " + platform::LastErrorText();
        return record;
    }
    // A read that fails later ends the wait as a run past the limit does.
    while (state == platform::ChildState::Running) {
        if (static_cast<std::uint32_t>(wait.tick() - start) > wait.limitMilliseconds)
            break;
        platform::PumpMessages();
        platform::SleepMilliseconds(1);
        const platform::ChildState next = child.Poll(code);
        if (next == platform::ChildState::Unreadable)
            break;
        state = next;
    }
    record.timedOut = state == platform::ChildState::Running;
    if (record.timedOut) {
        record.why = "the rebuild tool ran longer than the limit (it is left running)";
        return record;
    }
    record.exitCode = code;
    if (code != 0) {
        record.why = "the rebuild tool ended with exit code " + std::to_string(code);
        return record;
    }
    record.state = StepState::Succeeded;
    return record;
}
