/*
 * Collects what a package check finds and renders it as text for a terminal or as one JSON object.
 * Error and Warning both go through Problem, which appends to the report's problem list in call
 * order; HasError and HasPackageError scan that list afresh, so they reflect what has been added
 * up to the call. FormatHuman and FormatJson only read the finished report. The text form passes
 * names and messages through ShownText, lines up its tables by terminal columns and may leave out
 * no-match rows, while the JSON form writes stored values through JsonString and lists every
 * dropped entry.
 */
#include "CheckReport.h"

#include <algorithm>

#include "installer/log/JsonText.h"
#include "platform/CharCells.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace {

// The limit is all or nothing: 100 no-match rows are still printed, but with 101 none of them is
// and a single line gives their number.
constexpr std::size_t kMaxNoMatchRows = 100;

// An absent text becomes JSON null and an empty one an empty string, so a reader can tell "no
// section" from a section without a name.
std::string JsonOptional(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}

// The value goes in as it stands, so the caller must pass finished JSON: text through JsonString,
// numbers as digits. The comma is put in front, which is why the first member of each object has
// to pass true.
std::string Member(const char* name, const std::string& json, bool first = false) {
    return std::string(first ? "" : ",") + JsonString(name) + ":" + json;
}

// The columns a text takes on a terminal. UTF-8: one a character, two for
// the wide ones of East Asian scripts. Shift-JIS and the single-byte code
// pages: one a byte (Shift-JIS double-byte characters are full width, its
// single-byte katakana half).
std::size_t Columns(const std::string& text) {
    if (platform::ActiveCodePage() != 65001)
        return text.size();
    std::size_t columns = 0;
    // The loop has no increment of its own: NextUtf8 moves i past the character it reads.
    for (std::size_t i = 0; i < text.size();)
        columns += platform::CharCells(platform::NextUtf8(text, i));
    return columns;
}

// Cells padded to the widest of their column; the last column is not padded.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    // The first pass finds the widths, since no cell can be padded before its whole column has
    // been seen. Rows may differ in length; a longer one adds columns as it goes.
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths.push_back(0);
            // Measured on the text as it will be printed, not as stored. The second pass measures
            // the same way, so the unsigned subtraction there cannot drop below zero.
            widths[i] = std::max(widths[i], Columns(ShownText(row[i])));
        }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += ShownText(row[i]);
            // Two blanks separate the columns beyond the widest cell: under the heading "app" (3
            // columns), "12" is followed by 3 - 2 + 2 = 3 blanks.
            if (i + 1 < row.size())
                line += std::string(widths[i] - Columns(ShownText(row[i])) + 2, ' ');
        }
        out += "  " + line + "\n";
    }
    return out;
}

} // namespace

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string QuotedList(const std::vector<std::string>& texts) {
    std::string list;
    // A quoted text is never empty, so the list is empty only before the first item, even when
    // that item is an empty text.
    for (const std::string& text : texts)
        list += (list.empty() ? "" : ", ") + Quoted(text);
    return list;
}

bool CheckReport::HasError() const {
    return std::any_of(problems.begin(), problems.end(), [](const CheckProblem& p) { return p.error; });
}

// Errors filed under kMachineFile are about the machine and do not count here; HasError counts
// them too.
bool CheckReport::HasPackageError() const {
    return std::any_of(problems.begin(), problems.end(),
                       [](const CheckProblem& p) { return p.error && p.file != kMachineFile; });
}

void CheckReport::Error(std::string code, std::string file, std::optional<std::string> section,
                        std::optional<std::string> key, std::string message) {
    Problem(true, std::move(code), std::move(file), std::move(section), std::move(key), std::move(message),
            std::nullopt);
}

void CheckReport::Problem(bool error, std::string code, std::string file, std::optional<std::string> section,
                          std::optional<std::string> key, std::string message, std::optional<unsigned> line) {
    // The braces fill CheckProblem by position, so this order must match the order of its fields.
    // Error and Warning leave the line empty; a caller that knows it calls Problem directly.
    problems.push_back({error, std::move(code), std::move(file), std::move(section), std::move(key),
                        std::move(message), line});
}

void CheckReport::Warning(std::string code, std::string file, std::optional<std::string> section,
                          std::optional<std::string> key, std::string message) {
    Problem(false, std::move(code), std::move(file), std::move(section), std::move(key), std::move(message),
            std::nullopt);
}

std::string ShownText(const std::string& text) {
    return platform::ShownText(text);
}

std::string FormatHuman(const CheckReport& report) {
    std::string out = "Package: " + ShownText(report.package) + "\n";
    if (!report.signer.empty())
        out += "Signer: " + ShownText(report.signer) +
               (report.manifestDigest.empty() ? std::string()
                                              : " (manifest SHA-256 " + report.manifestDigest + ")") +
               "\n";
    if (report.problems.empty())
        out += "No problems found.\n";
    // With every part present a line reads "FILE:12: error: [Section] Key: message (code)"; an
    // absent line, section or key drops out together with its punctuation.
    for (const CheckProblem& p : report.problems) {
        out += ShownText(p.file);
        if (p.line)
            out += ":" + std::to_string(*p.line);
        out += std::string(": ") + (p.error ? "error" : "warning") + ": ";
        if (p.section)
            out += "[" + ShownText(*p.section) + "] ";
        if (p.key)
            out += ShownText(*p.key) + ": ";
        out += ShownText(p.message) + " (" + p.code + ")\n";
    }

    out += "\nInstalled copies offered: " + std::to_string(report.targets.size()) + "\n";
    if (!report.targets.empty()) {
        std::vector<std::vector<std::string>> rows = {
            {"app", "display name", "install folder", "source folder", "files", "install"}};
        // Having been installed before is tested first, so such a target shows "not again" even if
        // it also carries a failure text.
        for (const CheckTarget& t : report.targets)
            rows.push_back({std::to_string(t.application), Quoted(t.target.displayName),
                            Quoted(t.target.installFolder), Quoted(t.target.sourceFolder),
                            std::to_string(t.target.fileCount),
                            t.installedBefore   ? "not again"
                            : t.failure.empty() ? "installs"
                                                : "fails"});
        out += Table(rows);
    }

    out += "\nInstalled copies left out: " + std::to_string(report.dropped.size()) + "\n";
    // On a busy machine nearly every entry is a no-match for every
    // application: past a screenful those rows are only counted.
    const auto isNoMatch = [](const CheckDropped& d) { return d.code == "no-match"; };
    const std::size_t noMatch =
        static_cast<std::size_t>(std::count_if(report.dropped.begin(), report.dropped.end(), isNoMatch));
    const bool showNoMatch = noMatch <= kMaxNoMatchRows;
    // The heading row is always there, so a size of 1 below means nothing to list. With 150
    // no-match entries and 3 others, the table has those 3 rows, the note says 150, and the count
    // above still says 153.
    std::vector<std::vector<std::string>> rows = {{"app", "subkey", "display name", "code", "reason"}};
    for (const CheckDropped& d : report.dropped)
        if (showNoMatch || !isNoMatch(d))
            rows.push_back({d.application ? std::to_string(*d.application) : "-", d.key,
                            Quoted(d.displayName), d.code, d.message});
    if (rows.size() > 1)
        out += Table(rows);
    if (!showNoMatch)
        out += "  (" + std::to_string(noMatch) + " no-match rows not shown; --json lists every one)\n";
    return out;
}

std::string FormatJson(const CheckReport& report) {
    std::string out = "{" + Member("package", JsonString(report.package), true) + ",\"problems\":[";
    // The index serves only to put a comma before every element but the first; an empty list gives
    // "[]".
    for (std::size_t i = 0; i < report.problems.size(); ++i) {
        const CheckProblem& p = report.problems[i];
        out += std::string(i ? "," : "") + "{" +
               Member("severity", JsonString(p.error ? "error" : "warning"), true) +
               Member("code", JsonString(p.code)) + Member("file", JsonString(p.file)) +
               Member("section", JsonOptional(p.section)) + Member("key", JsonOptional(p.key)) +
               Member("message", JsonString(p.message)) +
               Member("line", p.line ? std::to_string(*p.line) : "null") + "}";
    }
    out += "],\"targets\":[";
    for (std::size_t i = 0; i < report.targets.size(); ++i) {
        const CheckTarget& t = report.targets[i];
        out += std::string(i ? "," : "") + "{" + Member("application", std::to_string(t.application), true) +
               Member("displayName", JsonString(t.target.displayName)) +
               Member("installFolder", JsonString(t.target.installFolder)) +
               Member("sourceFolder", JsonString(t.target.sourceFolder)) +
               Member("fileCount", std::to_string(t.target.fileCount)) +
               Member("updateDriverInfo", JsonBool(t.target.updateDriverInfo)) +
               Member("installManual", JsonBool(t.target.installManual)) +
               Member("shareFolder", JsonString(t.target.shareFolder)) +
               Member("shareSubfolder", JsonString(t.target.shareSubfolder)) +
               Member("failure", JsonString(t.failure)) +
               Member("rollbackBytes", std::to_string(t.rollbackBytes)) + "}";
    }
    out += "],\"dropped\":[";
    for (std::size_t i = 0; i < report.dropped.size(); ++i) {
        const CheckDropped& d = report.dropped[i];
        out += std::string(i ? "," : "") + "{" +
               Member("application", d.application ? std::to_string(*d.application) : "null", true) +
               Member("key", JsonString(d.key)) + Member("displayName", JsonString(d.displayName)) +
               Member("code", JsonString(d.code)) + Member("message", JsonString(d.message)) + "}";
    }
    // The signer and the digest are tested separately, each null when empty, whereas the text form
    // shows the digest only beside a signer.
    return out + "]" + Member("signer", report.signer.empty() ? "null" : JsonString(report.signer)) +
           Member("manifestSha256",
                  report.manifestDigest.empty() ? "null" : JsonString(report.manifestDigest)) +
           "}\n";
}
