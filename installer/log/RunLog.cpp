#include "installer/log/RunLog.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "installer/log/JsonText.h"
#include "platform/AppendFile.h"

namespace runlog {

namespace {

std::unique_ptr<platform::AppendFile>& File() {
    static std::unique_ptr<platform::AppendFile> file;
    return file;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    char text[32] = "1970-01-01T00:00:00Z";
    if (utc)
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
    return text;
}

// One line: {"time":...,"event":...<fields>}. `fields` starts with a comma
// when not empty. A write that fails is not retried: the log never stops the
// run.
void Write(const char* event, const std::string& fields) {
    if (!IsOn())
        return;
    File()->Append("{\"time\":" + JsonString(UtcNow()) + ",\"event\":" + JsonString(event) + fields + "}\n");
}

std::string Field(const char* name, const std::string& text) {
    return std::string(",\"") + name + "\":" + JsonString(text);
}

std::string Number(const char* name, long long value) {
    return std::string(",\"") + name + "\":" + std::to_string(value);
}

std::string Flag(const char* name, bool value) {
    return std::string(",\"") + name + "\":" + (value ? "true" : "false");
}

} // namespace

bool OpenFromEnvironment() {
    Close();
    const char* path = std::getenv("QUARNEL_LOG");
    if (!path || !*path)
        return false;
    auto file = std::make_unique<platform::AppendFile>();
    if (!file->Open(path))
        return false;
    File() = std::move(file);
    return true;
}

bool IsOn() {
    return File() != nullptr;
}

void Close() {
    File().reset();
}

void Start(const char* mode, const std::string& package, const std::string& version) {
    Write("start", Field("mode", mode) + Field("package", package) + Field("version", version));
}

void Start(const char* mode, const std::string& package, const std::string& version,
           const std::vector<std::string>& arguments, const std::string& silentFolder) {
    if (!IsOn())
        return;
    std::string list;
    for (const std::string& argument : arguments)
        list += (list.empty() ? "" : ",") + JsonString(argument);
    std::string fields = Field("mode", mode) + Field("package", package) + Field("version", version) +
                         ",\"arguments\":[" + list + "]";
    if (!silentFolder.empty())
        fields += Field("folder", silentFolder);
    Write("start", fields);
}

void Target(const std::string& displayName, const std::string& installFolder, bool found, const char* code) {
    std::string fields =
        Field("displayName", displayName) + Field("installFolder", installFolder) + Flag("found", found);
    if (code)
        fields += Field("code", code);
    Write("target", fields);
}

void Copy(const std::string& source, const std::string& destination, CopyResult result,
          const std::string& error) {
    if (!IsOn())
        return;
    const char* name = result == CopyResult::Copied ? "copied"
                       : result == CopyResult::Kept ? "kept"
                                                    : "failed";
    std::string fields = Field("source", source) + Field("destination", destination) + Field("result", name);
    if (result == CopyResult::Failed)
        fields += Field("error", error);
    Write("copy", fields);
}

void Question(unsigned stringId, bool yes) {
    Write("question", Number("stringId", stringId) + Field("answer", yes ? "yes" : "no"));
}

void Tool(const std::string& commandLine, std::optional<std::uint32_t> exitCode, bool timedOut) {
    std::string fields = Field("commandLine", commandLine);
    fields += exitCode ? Number("exitCode", *exitCode) : std::string(",\"exitCode\":null");
    Write("tool", fields + Flag("timedOut", timedOut));
}

void End(int exitCode) {
    Write("end", Number("exitCode", exitCode));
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
    case FileResult::Refused:
        return "refused";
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

} // namespace

void File(const FileRecord& record) {
    if (!IsOn())
        return;
    std::string fields = Field("source", record.source) + Field("destination", record.destination) +
                         Field("result", FileResultName(record.result)) +
                         Field("destinationWas", DestinationWasName(record.destinationWas));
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
    fields += record.exitCode ? Number("exitCode", *record.exitCode) : std::string(",\"exitCode\":null");
    Write("database", fields + Flag("timedOut", record.timedOut));
}

void Outcome(const TargetRecord& record) {
    if (!IsOn())
        return;
    const char* status = record.status == TargetStatus::Installed        ? "installed"
                         : record.status == TargetStatus::DatabaseFailed ? "databaseFailed"
                                                                         : "copyFailed";
    std::string fields = Field("displayName", record.displayName) +
                         Field("installFolder", record.installFolder) + Flag("checked", record.checked);
    if (record.checked) {
        fields += Number("copyResult", record.copyResult) +
                  Field("simulator", StepStateName(record.simulator.state)) +
                  Field("database", StepStateName(record.database.state)) + Field("status", status);
        if (!record.failure.empty())
            fields += Field("failure", record.failure);
    }
    Write("target", fields);
}

void End(int exitCode, RunResult result) {
    const char* name = result == RunResult::Succeeded   ? "succeeded"
                       : result == RunResult::Cancelled ? "cancelled"
                                                        : "failed";
    Write("end", Number("exitCode", exitCode) + Field("result", name));
}

} // namespace runlog
