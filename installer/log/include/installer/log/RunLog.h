// The opt-in run log: when the environment variable QUARNEL_LOG names a
// file, the installer appends one JSON object per line to it. Every line
// starts with "time" (ISO 8601, UTC, milliseconds), "pid", "run" (one id per
// run, so the lines of runs that overlap can be told apart) and "event".
// Each line is one write at the end of the file, so lines of runs that
// append at once never mix. Texts are converted from the active code page
// to UTF-8 (ActiveTextToUtf8 in JsonText.h). Unset or empty: nothing is
// written. A file that cannot be opened (a link on its path, a folder, no
// rights, another user's file): one line on standard error, and the run goes
// on unchanged without a log. Every function here does nothing while the
// log is not open.
#pragma once

#include <string>
#include <vector>

#include "installer/log/InstallRecord.h"

namespace runlog {

// Opens the file named by QUARNEL_LOG for appending, under the rules of
// platform::AppendFile (created with mode 0600 on POSIX), and starts a new
// run id. True when the log is on.
bool OpenFromEnvironment();
bool IsOn();
// The file the log is written to, as QUARNEL_LOG names it; empty while off.
std::string Path();
// Closes the log. Opening it again closes it first, and the process end
// closes it as well.
void Close();

// "start" with what an administrator needs to place the run: the mode
// ("dialog", "silent" or "unattended"), the package folder and version, the
// program's arguments (argv[1] on), the working folder (the log adds it), and
// for /p the target folder as the command line gave it (the log writes it
// made absolute; empty in the other modes: no "folder" field).
void Start(const char* mode, const std::string& package, const std::string& version,
           const std::vector<std::string>& arguments, const std::string& silentFolder);

// Who signed the package ("not signed" for an unsigned one) and its
// manifest's SHA-256 (empty for an unsigned one), as the package was
// verified at start: the "start" event carries them as "signer" and
// "manifestSha256". Set before Start.
void SetPackageSigner(const std::string& signer, const std::string& manifestSha256);

// "target": an installed copy that the search offered (`found`) or left out;
// `code`, when not null, is the search's decision code (a copy offered
// without a source folder has "no-source-folder").
void Target(const std::string& displayName, const std::string& installFolder, bool found, const char* code);

// The events of the install record (InstallRecord.h), written as they happen.
// "copy": one file's decision (a simulator file carries "share": true).
void File(const FileRecord& record);
// "folder": a folder whose listing failed, with the error.
void Folder(const FolderRecord& record);
// "question": the text asked and the answer.
void Asked(const std::string& text, bool yes);
// "database": the driver-database update, run or skipped and why.
void Database(const DatabaseRecord& record);
// "target": one row's outcome (checked or not, copy, simulator, database,
// status). The per-file records are written by File as they happen, not
// again here.
void Outcome(const TargetRecord& record);

// "end": the process exit code and how the run ended.
enum class RunResult { Succeeded, Failed, Cancelled };
void End(int exitCode, RunResult result);

} // namespace runlog
