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

} // namespace runlog
