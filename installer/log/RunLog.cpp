/*
 * Builds and appends the run log, one JSON object per line. Event functions such as File and
 * Outcome turn a record into a string of comma-led fields with Field, Number and Flag, and Write
 * wraps it with the time, the run's head and the event name. One process-wide State holds the open
 * file, and a null file is what makes the log off. OpenFromEnvironment must succeed before any
 * event is written, and SetPackageSigner must come before Start, which reads the stored values.
 */
#include "installer/log/RunLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>

#include "installer/log/JsonText.h"
#include "platform/AppendFile.h"
#include "platform/ProcessInfo.h"
#include "platform/Text.h"

namespace runlog {

namespace {

// A null file means the log is off, and the other two members matter only while it is set. head is
// built once at opening, so the lines of one run share the same process id and run id.
struct State {
    std::unique_ptr<platform::AppendFile> file;
    std::string head; // ,"pid":...,"run":"..."
    std::string path; // as QUARNEL_LOG names it
};

State& Log() {
    static State state;
    return state;
}

// The clock is read once, so seconds and fraction belong to the same instant: 1700000000123 ms
// gives 2023-11-14T22:13:20.123Z. If gmtime cannot represent the time, the 1970 text stays in
// place.
std::string UtcNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const long long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    const std::tm* utc = std::gmtime(&seconds);
    char text[40] = "1970-01-01T00:00:00";
    if (utc)
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(milliseconds % 1000));
    return std::string(text) + fraction;
}

// 64 random bits as 16 hex digits. The process id and the clock go in as
// well, so two runs differ even where the random source is weak.
std::string NewRunId(std::uint32_t pid) {
    // The shift places the low 24 bits of the process id at the top of the value, so two processes
    // that read the same clock count still differ when those bits do.
    std::uint64_t value =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(pid) << 40);
    try {
        std::random_device device;
        value ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No random source: the clock and the process id still tell runs apart.
    }
    // splitmix64's finaliser spreads every input bit over the id.
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    value ^= value >> 31;
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// One line: {"time":...,"pid":...,"run":...,"event":...<fields>}, written
// in one piece. `fields` starts with a comma when not empty. A write that
// fails is not retried: the log never stops the run.
void Write(const char* event, const std::string& fields) {
    State& log = Log();
    if (!log.file)
        return;
    // event and the field names go in unescaped, so they must be plain literals without quotes or
    // backslashes. The whole line is built first and handed over in a single Append, newline
    // included.
    log.file->Append("{\"time\":\"" + UtcNow() + "\"" + log.head + ",\"event\":\"" + event + "\"" + fields +
                     "}\n");
}

// The leading comma lets callers join fields with + and put the result straight after the event
// name: Field("answer", "yes") gives ,"answer":"yes".
std::string Field(const char* name, const std::string& text) {
    return std::string(",\"") + name + "\":" + JsonActiveText(text);
}

std::string Number(const char* name, long long value) {
    return std::string(",\"") + name + "\":" + std::to_string(value);
}

std::string Flag(const char* name, bool value) {
    return std::string(",\"") + name + "\":" + (value ? "true" : "false");
}

} // namespace

bool OpenFromEnvironment() {
    // Closing first means that a reopening which fails, or finds the variable unset, leaves the
    // log off rather than on the earlier file.
    Close();
    const char* path = std::getenv("QUARNEL_LOG");
    if (!path || !*path)
        return false;
    // The file stays local until Open succeeds, so IsOn cannot report a log that has no open file.
    auto file = std::make_unique<platform::AppendFile>();
    if (!file->Open(path)) {
        // The one place that says why the log asked for is missing; the run
        // itself goes on as without a log.
        std::fprintf(stderr, "quarnel: no run log: QUARNEL_LOG=%s: %s\n", platform::ShownText(path).c_str(),
                     platform::ShownText(file->Error()).c_str());
        std::fflush(stderr);
        return false;
    }
    const std::uint32_t pid = platform::CurrentProcessId();
    Log().head = ",\"pid\":" + std::to_string(pid) + ",\"run\":\"" + NewRunId(pid) + "\"";
    Log().file = std::move(file);
    Log().path = path;
    return true;
}

bool IsOn() {
    return Log().file != nullptr;
}

std::string Path() {
    return IsOn() ? Log().path : std::string();
}

// head is left as it is: Write looks at file first, and the next successful opening replaces it.
void Close() {
    Log().file.reset();
    Log().path.clear();
}

namespace {

struct PackageSigner {
    std::string signer;
    std::string manifestSha256;
};

// Kept apart from State, so the signer may be set before the log is opened and is not lost when
// Close or a reopening resets the log.
PackageSigner& StartSigner() {
    static PackageSigner signer;
    return signer;
}

} // namespace

void SetPackageSigner(const std::string& signer, const std::string& manifestSha256) {
    StartSigner() = PackageSigner{signer, manifestSha256};
}

void Start(const char* mode, const std::string& package, const std::string& version,
           const std::vector<std::string>& arguments, const std::string& silentFolder) {
    if (!IsOn())
        return;
    std::string list;
    // An encoded argument has at least its two quotes, so list is empty only before the first one
    // and the comma rule holds even for an empty argument: /p and an empty one give "/p","".
    for (const std::string& argument : arguments)
        list += (list.empty() ? "" : ",") + JsonActiveText(argument);
    std::string fields = Field("mode", mode) + ",\"arguments\":[" + list + "]" +
                         Field("workingFolder", platform::WorkingFolder()) + Field("package", package) +
                         Field("version", version);
    if (!silentFolder.empty()) {
        // If no absolute path comes back, the folder is logged as it was given.
        const std::string absolute = platform::AbsolutePath(silentFolder);
        fields += Field("folder", absolute.empty() ? silentFolder : absolute);
    }
    if (!StartSigner().signer.empty())
        fields += Field("signer", StartSigner().signer);
    if (!StartSigner().manifestSha256.empty())
        fields += Field("manifestSha256", StartSigner().manifestSha256);
    Write("start", fields);
}

// Shares the event name "target" with Outcome; a reader tells them apart by the field "found" here
// and "checked" there.
void Target(const std::string& displayName, const std::string& installFolder, bool found, const char* code) {
    std::string fields =
        Field("displayName", displayName) + Field("installFolder", installFolder) + Flag("found", found);
    if (code)
        fields += Field("code", code);
    Write("target", fields);
}

namespace {

const char* DestinationWasName(DestinationWas was) {
    switch (was) {
    case DestinationWas::Absent:
        return "absent";
    case DestinationWas::Older:
        return "older";
    case DestinationWas::Same:
        return "same";
    case DestinationWas::Newer:
        return "newer";
    }
    // Reached only by a value outside the enumeration. Without a default label, a compiler can
    // warn when a new enumerator has no case.
    return "absent";
}

const char* FileResultName(FileResult result) {
    switch (result) {
    case FileResult::Copied:
        return "copied";
    case FileResult::Same:
        return "same";
    case FileResult::Kept:
        return "kept";
    case FileResult::Failed:
        return "failed";
    case FileResult::NotAttempted:
        return "notAttempted";
    case FileResult::HeldBack:
        return "heldBack";
    }
    return "failed";
}

const char* StepStateName(StepState state) {
    switch (state) {
    case StepState::NotRun:
        return "notRun";
    case StepState::Succeeded:
        return "succeeded";
    case StepState::Failed:
        return "failed";
    }
    return "failed";
}

const char* StatusName(TargetStatus status) {
    switch (status) {
    case TargetStatus::Installed:
        return "installed";
    case TargetStatus::CopyFailed:
        return "copyFailed";
    case TargetStatus::DatabaseFailed:
        return "databaseFailed";
    }
    return "copyFailed";
}

} // namespace

void File(const FileRecord& record) {
    if (!IsOn())
        return;
    std::string fields = Field("source", record.source) + Field("destination", record.destination) +
                         Field("result", FileResultName(record.result)) +
                         Field("destinationWas", DestinationWasName(record.destinationWas));
    // Written only when true, so a reader must take a missing "share" as false.
    if (record.share)
        fields += Flag("share", true);
    if (!record.error.empty())
        fields += Field("error", record.error);
    Write("copy", fields);
}

void Folder(const FolderRecord& record) {
    Write("folder", Field("folder", record.folder) + Field("error", record.error));
}

void Asked(const std::string& text, bool yes) {
    Write("question", Field("text", text) + Field("answer", yes ? "yes" : "no"));
}

void Database(const DatabaseRecord& record) {
    if (!IsOn())
        return;
    std::string fields = Field("state", StepStateName(record.state));
    if (!record.why.empty())
        fields += Field("why", record.why);
    if (!record.commandLine.empty())
        fields += Field("commandLine", record.commandLine);
    // "exitCode" is present in each database line; null says that the record holds no code, which
    // keeps it distinct from a real exit code of 0.
    fields += record.exitCode ? Number("exitCode", *record.exitCode) : std::string(",\"exitCode\":null");
    Write("database", fields + Flag("timedOut", record.timedOut));
}

// An unchecked row gets only its name, its folder and "checked":false, since the remaining members
// describe work that did not run.
void Outcome(const TargetRecord& record) {
    if (!IsOn())
        return;
    std::string fields = Field("displayName", record.displayName) +
                         Field("installFolder", record.installFolder) + Flag("checked", record.checked);
    if (record.checked) {
        // How many files ended each way; the copy lines name them.
        constexpr int kResults = static_cast<int>(FileResult::HeldBack) + 1;
        // The array has a slot for each enumerator only while HeldBack is the last one and the
        // values run from 0 without gaps. A result added after it would index past the end, so
        // kResults must then follow the new last enumerator.
        long long counts[kResults] = {};
        for (const FileRecord& file : record.files)
            ++counts[static_cast<int>(file.result)];
        std::string files;
        // Results come out in enumeration order and zero counts are left out: three Copied and one
        // Failed give "copied":3,"failed":1.
        for (int result = 0; result < kResults; ++result)
            if (counts[result])
                files += std::string(files.empty() ? "" : ",") + "\"" +
                         FileResultName(static_cast<FileResult>(result)) +
                         "\":" + std::to_string(counts[result]);
        fields += Field("sourceFolder", record.sourceFolder) + Number("copyResult", record.copyResult) +
                  ",\"files\":{" + files + "}" +
                  Number("foldersNotListed", static_cast<long long>(record.folders.size())) +
                  Field("simulator", StepStateName(record.simulator.state));
        if (!record.simulator.folder.empty())
            fields += Field("simulatorFolder", record.simulator.folder);
        if (!record.simulator.why.empty())
            fields += Field("simulatorWhy", record.simulator.why);
        fields += Field("database", StepStateName(record.database.state));
        if (!record.database.why.empty())
            fields += Field("databaseWhy", record.database.why);
        // A kept folder is one record, so it adds 1 to "kept" above whatever lies under it; this
        // number tells how many of those, simulator data in the shared folder aside, were whole
        // folders.
        if (record.KeptFolders() > 0)
            fields += Number("keptFolders", record.KeptFolders());
        fields += Field("status", StatusName(record.status)) + Number("resultCode", record.ResultCode());
        if (!record.failure.empty())
            fields += Field("failure", record.failure);
        // A missing "restored" means that there was nothing to put back; false comes with the
        // paths and the reason, true comes alone.
        if (record.restore != RestoreState::NotNeeded) {
            fields += Flag("restored", record.restore == RestoreState::Restored);
            if (record.restore == RestoreState::Failed) {
                std::string paths;
                for (const std::string& path : record.notRestored)
                    paths += (paths.empty() ? "" : ",") + JsonActiveText(path);
                fields += ",\"notRestored\":[" + paths + "]" + Field("restoreWhy", record.restoreWhy);
            }
        }
    }
    Write("target", fields);
}

void End(int exitCode, RunResult result) {
    // A result other than Succeeded or Cancelled is written as failed. The log stays open
    // afterwards; Close is a separate call.
    const char* name = result == RunResult::Succeeded   ? "succeeded"
                       : result == RunResult::Cancelled ? "cancelled"
                                                        : "failed";
    Write("end", Number("exitCode", exitCode) + Field("result", name));
}

} // namespace runlog
