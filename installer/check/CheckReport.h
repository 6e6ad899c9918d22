// What quarnel-check found in a package: the problems of its files, the
// installed copies that the installer would offer, and those it would leave
// out with the reason; and the report's two forms (lines for people, JSON
// for scripts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/discovery/TargetInfo.h"

// The "file" of the problems that belong to this machine (its installed
// copies, its registry) rather than to the package.
constexpr const char kMachineFile[] = "registry";

struct CheckProblem {
    bool error = false; // else a warning
    std::string code;   // stable: "missing-source-folder", ...
    std::string file;   // "Install.INI", or a path inside the package with "/"
    std::optional<std::string> section;
    std::optional<std::string> key;
    std::string message;
    std::optional<unsigned> line; // in `file`, counted from 1
};

// One record of the target list, in the list's order, with the number of the
// application whose search accepted it.
struct CheckTarget {
    unsigned application = 0;
    TargetInfo target; // fileCount as the setup dialog counts it
    // Why the installer would fail this copy with nothing copied (the
    // install operation's own refusal, TargetRules.h), or what it would do
    // instead of installing it again; empty when it installs.
    std::string failure;
    bool installedBefore = false;    // `failure` is SameFolderReason: not a failure
    std::uint64_t rollbackBytes = 0; // what the copy's rollback journal keeps (KeptBytes)
};

// One installed copy that an application looked at and left out (or, with
// "no-source-folder", kept without a source folder). `application` is empty
// for a subkey that no application could look at.
struct CheckDropped {
    std::optional<unsigned> application;
    std::string key; // the Uninstall subkey (for "guid-not-found": the GUID)
    std::string displayName;
    std::string code;
    std::string message;
};

struct CheckReport {
    std::string package;
    // Who signed the package ("Name, Organisation"), "not signed", or empty
    // when the signature does not verify (a "signature-fails" error says why).
    std::string signer;
    std::string manifestDigest; // SHA-256 of a verified manifest, hex
    std::vector<CheckProblem> problems;
    std::vector<CheckTarget> targets;
    std::vector<CheckDropped> dropped;

    bool HasError() const;
    // An error of the package itself, wherever it goes: not one of this
    // machine's installed copies (the file kMachineFile).
    bool HasPackageError() const;
    void Error(std::string code, std::string file, std::optional<std::string> section,
               std::optional<std::string> key, std::string message);
    void Warning(std::string code, std::string file, std::optional<std::string> section,
                 std::optional<std::string> key, std::string message);
    void Problem(bool error, std::string code, std::string file, std::optional<std::string> section,
                 std::optional<std::string> key, std::string message, std::optional<unsigned> line);
};

// `text` in double quotes, as messages and tables show names, tokens and
// values; QuotedList joins such texts with ", ".
std::string Quoted(const std::string& text);
std::string QuotedList(const std::vector<std::string>& texts);

// "Package:" and "Signer:" lines, problems one per line as compilers write them, "FILE:LINE: SEVERITY:
// [SECTION] KEY: message (code)" (the line, section and key left out where
// there are none), then the tables of targets and of copies left out. More
// than 100 "no-match" rows are counted instead of listed. Control characters
// of every text (a registry name may hold an escape sequence) are shown as
// \xHH, so the report cannot drive the terminal.
std::string FormatHuman(const CheckReport& report);

// `text` with its control characters (C0, DEL, and under UTF-8 the C1
// characters) written as \xHH.
std::string ShownText(const std::string& text);

// {"package": ..., "problems": [...], "targets": [...], "dropped": [...],
// "signer": ..., "manifestSha256": ...} (signer and digest null when unknown)
// on one line, with a final line end.
std::string FormatJson(const CheckReport& report);
