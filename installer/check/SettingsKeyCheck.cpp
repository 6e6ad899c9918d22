/*
 * Holds what the settings files say against how the installer reads them, and reports where the
 * two part. CheckSections works from the line scan, which still has the repeated and unknown names
 * that the reader passes over, and hands the first occurrence of a known key to CheckValue for its
 * length. The other checks take one subject each: token lists, versions, counts, switches, paired
 * language keys, the share folder and the encoding. Most of them fetch a value through RawValue,
 * while CheckCount takes the text as the scan found it. Findings go to the shared report, and the
 * settings themselves are not changed.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PackageFileCheck.h"
#include "installer/package/VersionNumber.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace packagecheck {

namespace {

// Longer than any value a package needs: what the reader would give
// without its buffer limit.
constexpr std::size_t kWholeValue = 1 << 16;

// The edit distance of two names without regard to ASCII case.
std::size_t Distance(const std::string& a, const std::string& b) {
    // Folds A to Z alone, by adding 32, so the result does not hang on the locale and bytes beyond
    // ASCII compare as they are.
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    // One row of the edit table is enough. Before round i, row[j] is the distance from the first i
    // - 1 characters of `a` to the first j of `b`; it starts as j, the insertions needed to build
    // that much from nothing.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The upper-left cell has to be kept aside, because row[j] is overwritten before the next
        // column needs its old value.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The cheapest of a deletion, an insertion and a replacement, the last free when the
            // letters agree. Swapped letters have no step of their own: "SCR" to "SRC" costs 2,
            // one for each changed place.
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known name nearest to `name`, when it is near enough to be a slip.
std::string Nearest(const std::string& name, const std::vector<std::string>& known) {
    std::string best;
    // The limit is a third of the name's length but at least 2, and the 1 on top goes with the
    // strict comparison below. A name of 3 letters accepts a distance up to 2, one of 12 letters
    // up to 4. When nothing is that near, the result stays empty and the callers leave out the
    // "did you mean" part.
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
    for (const std::string& candidate : known) {
        const std::size_t d = Distance(name, candidate);
        // With a strict comparison the earlier of two equally near names stays, so the order of
        // `known` settles ties.
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// A count as the reader takes it: decimal digits only, else what the
// reader makes of it is not what the author wrote.
bool IsPlainNumber(const std::string& text) {
    // The empty text is ruled out by hand, since all_of holds for an empty range. A sign or a
    // blank fails too: "-1" and "2 " are not plain numbers.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string StripQuotes(const std::string& text) {
    // Takes off one pair of equal quotes, so that "2" in quotes passes as a count. The size test
    // keeps a lone quote character from serving as both ends, which would make the length passed
    // to substr wrap around.
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

// Both languages' lists: the package serves both, whichever one this
// check runs in.
void FileCheck::CheckList(unsigned app, unsigned keyId) {
    // The key's name is itself a text resource that differs by language. Without it there is
    // nothing to look up, and OtherLanguageKey is asked only for a name that was found.
    const std::string key = platform::LoadText(keyId);
    if (key.empty())
        return;
    CheckListKey(app, key);
    const std::string other = OtherLanguageKey(key);
    if (!other.empty())
        CheckListKey(app, other);
}

void FileCheck::CheckListKey(unsigned app, const std::string& key) {
    const std::string section = AppSection(app);
    const std::vector<std::string> tokens = platform::SplitTokens(RawValue(installIni, section, key), ",");
    if (tokens.size() > CPackageSettings::kMaxListTokens) {
        // The iterator arithmetic needs more than kMaxListTokens tokens, which the test above has
        // just made sure of.
        const std::string ignored = QuotedList(
            std::vector<std::string>(tokens.begin() + CPackageSettings::kMaxListTokens, tokens.end()));
        report.Warning("too-many-search-tokens", kInstallIni, section, key,
                       std::to_string(tokens.size()) + " tokens; only the first 16 count, " + ignored +
                           " ignored");
    }
    // Tokens past the limit are skipped here, since the warning above has already named them as
    // ignored.
    for (std::size_t i = 0; i < tokens.size() && i < CPackageSettings::kMaxListTokens; ++i) {
        const std::string& token = tokens[i];
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        // TokenOccurs looks for the token byte by byte, so " Pro" matches "Foo Pro" but not
        // "FooPro". The test relies on SplitTokens giving no empty token, because front() and
        // back() need at least one character.
        if (blank(token.front()) || blank(token.back()))
            report.Warning("untrimmed-token", kInstallIni, section, key,
                           "token \"" + token +
                               "\" has a leading or trailing blank, which must occur in the "
                               "display name as well");
    }
}

void FileCheck::CheckVersion(const std::string& section, const std::string& key) {
    const std::string text = RawValue(installIni, section, key);
    if (text.empty())
        return;
    std::string digits;
    // The dots drop out and the digits are joined, so "1.2.3" is judged as 123.
    for (const std::string& part : platform::SplitTokens(text, "."))
        digits += part;
    std::string reason;
    if (text.size() >= CPackageSettings::kVersionSize)
        reason = "is longer than 15 characters and is cut to \"" + text.substr(0, 15) + "\"";
    else if (digits.empty() ||
             !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        reason = "holds more than digits and dots";
    else if (digits.size() > 10 || std::stoull(digits) > 2147483647ull)
        reason = "is too large and reads as 2147483647";
    if (!reason.empty())
        report.Warning("bad-version", kInstallIni, section, key,
                       "\"" + text + "\" " + reason + "; it reads as " +
                           std::to_string(VersionNumber(text.substr(0, 15))));
}

void FileCheck::CheckLanguageKey(const char* file, const std::string& path, const std::string& section,
                                 unsigned keyId) {
    // Both names are needed for a comparison. When either is empty the check has no pair to work
    // on and stays silent.
    const std::string key = platform::LoadText(keyId);
    const std::string other = OtherLanguageKey(key);
    if (key.empty() || other.empty())
        return;
    // An empty value counts as missing: the reader falls back to the default either way.
    const bool hasKey = !RawValue(path, section, key).empty();
    const bool hasOther = !RawValue(path, section, other).empty();
    // Only a lopsided pair is reported. With both keys missing, both languages fall back alike,
    // and with both given there is nothing to say. The finding is filed under the missing key, the
    // one the author has to add.
    if (hasKey != hasOther) {
        const std::string& missing = hasKey ? other : key;
        const std::string& present = hasKey ? key : other;
        report.Warning("missing-language-key", file, section, missing,
                       present + " is given but " + missing +
                           " is not: the other language's installer reads " + "the default");
    }
}

void FileCheck::CheckEncoding(const char* file, const IniScan& scan) {
    // Two results of the scan are worth a finding, UTF-8 without a mark and bytes that fit neither
    // encoding. Any other result passes in silence.
    if (scan.Encoding() == IniEncoding::Utf8) {
        report.Problem(
            false, "encoding", file, std::nullopt, std::nullopt,
            "the file is UTF-8 without a byte-order mark, first beyond ASCII on this line: Windows "
            "reads it in the ANSI code page (Shift-JIS on Japanese Windows), so these texts come "
            "out garbled there; write it in the language's code page or with a byte-order mark",
            scan.FirstBadLine());
        return;
    }
    if (scan.Encoding() != IniEncoding::Invalid)
        return;
    report.Problem(false, "encoding", file, std::nullopt, std::nullopt,
                   "the file is neither UTF-8 nor Shift-JIS (code page 932), first on this line: the "
                   "installer reads the bad bytes as '?', and names and tokens with them match nothing",
                   scan.FirstBadLine());
}

// Sections and keys that the installer never reads: a slip of the pen
// leaves a setting at its default without a word.
void FileCheck::CheckSections(const char* file, const std::string& path, const IniScan& scan,
                              const std::vector<KnownSection>& known) {
    std::vector<std::string> sectionNames;
    for (const KnownSection& k : known)
        sectionNames.push_back(k.name);
    // Holds the section names met so far in lower case, so that "Install" and "INSTALL" count as
    // one name, just as SameIniName treats them in the search for a match.
    std::set<std::string> seen;
    for (const IniSectionLines& section : scan.Sections()) {
        if (section.line == 0) {
            for (const IniKeyLine& key : section.keys)
                if (key.value && key.name.rfind(';', 0) != 0)
                    report.Problem(false, "unknown-key", file, std::nullopt, key.name,
                                   "the key " + Quoted(key.name) +
                                       " comes before any section and is never read",
                                   key.line);
            continue;
        }
        std::string folded = section.name;
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        // The name is recorded before it is looked up among the known ones, so a repeated unknown
        // section is reported as a duplicate the second time. The keys of a repeated section are
        // not checked, since none of them is read.
        if (!seen.insert(folded).second) {
            report.Problem(false, "duplicate-key", file, section.name, std::nullopt,
                           "a second section [" + section.name +
                               "]: the installer reads only the first one of a name, none of this one's keys",
                           section.line);
            continue;
        }
        const auto match = std::find_if(known.begin(), known.end(), [&](const KnownSection& k) {
            return SameIniName(k.name, section.name);
        });
        // "Install@" has 8 characters, so this takes names with something after it. They get a
        // message of their own because a numbered name is usually a few edits from another valid
        // number, and a suggestion would mislead.
        if (match == known.end() && section.name.size() > 8 &&
            SameIniName(section.name.substr(0, 8), "Install@")) {
            report.Problem(
                false, "unknown-key", file, section.name, std::nullopt,
                "the section [" + section.name +
                    "] is never read: AppCount or SRCCount does not reach it, or its number is not "
                    "written as the installer writes it",
                section.line);
            continue;
        }
        // The keys of an unknown section are left alone: with no list of known keys to hold them
        // against, each would only repeat the same finding.
        if (match == known.end()) {
            const std::string nearest = Nearest(section.name, sectionNames);
            report.Problem(false, "unknown-key", file, section.name, std::nullopt,
                           "the section [" + section.name + "] is never read" +
                               (nearest.empty() ? std::string() : "; did you mean [" + nearest + "]?"),
                           section.line);
            continue;
        }
        // Built in the order of match->keys, because an index found in this list is used further
        // down to pick the KnownKey itself.
        std::vector<std::string> keyNames;
        for (const KnownKey& k : match->keys)
            keyNames.push_back(k.name);
        std::set<std::string> keysSeen;
        for (const IniKeyLine& key : section.keys) {
            // A line without '=' (a comment in the author's eyes) and a key
            // that starts with ';' are read by nobody and mean nothing.
            if (!key.value || key.name.rfind(';', 0) == 0)
                continue;
            std::string foldedKey = key.name;
            for (char& c : foldedKey)
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            // Later copies of a key skip the length check as well, since their values are not the
            // ones read.
            if (!keysSeen.insert(foldedKey).second) {
                report.Problem(false, "duplicate-key", file, section.name, key.name,
                               "a second " + key.name + ": the installer reads only the first one", key.line);
                continue;
            }
            // This `known` hides the parameter of the same name and is an iterator into keyNames.
            // Its distance from begin() is the index into match->keys.
            const auto known = std::find_if(keyNames.begin(), keyNames.end(),
                                            [&](const std::string& k) { return SameIniName(k, key.name); });
            if (known == keyNames.end()) {
                const std::string nearest = Nearest(key.name, keyNames);
                report.Problem(false, "unknown-key", file, section.name, key.name,
                               "the key " + Quoted(key.name) + " is never read" +
                                   (nearest.empty() ? std::string() : "; did you mean " + nearest + "?"),
                               key.line);
                continue;
            }
            CheckValue(file, path, section.name, match->keys[known - keyNames.begin()]);
        }
    }
}

// A value longer than its buffer is cut without a word; in a list the cut
// drops a token or leaves half of one.
void FileCheck::CheckValue(const char* file, const std::string& path, const std::string& section,
                           const KnownKey& key) {
    // The size is that of the reader's buffer, with one place for the closing null. It must be at
    // least 1 for the kinds that get past the next test, as size - 1 is the length kept.
    const std::size_t size = key.key->size;
    if (key.key->kind == SettingsValue::Number ||
        key.key->kind == SettingsValue::Version) // versions: bad-version
        return;
    // The value is read again into a much larger buffer, and the string is then shrunk to the
    // returned length, so its size can be held against the real buffer.
    std::string whole(kWholeValue, '\0');
    whole.resize(platform::ReadProfileString(section, key.name, "", &whole[0], whole.size(), path));
    // With a buffer of 16, a value of 15 characters fits and returns here, while one of 16 is
    // reported as cut to its first 15.
    if (whole.size() < size)
        return;
    const std::string kept = whole.substr(0, size - 1);
    report.Error("value-too-long", file, section, key.name,
                 "the value is " + std::to_string(whole.size()) +
                     " characters; the installer reads only the first " + std::to_string(size - 1) +
                     ", up to " + Quoted(kept.size() > 20 ? "..." + kept.substr(kept.size() - 20) : kept) +
                     ", and drops the rest");
}

void FileCheck::CheckCount(const std::string& section, const std::string& key) {
    const IniSectionLines* found = installScan.FindSection(section);
    if (!found)
        return;
    // Stops at the first key of that name, the one the reader uses, so a bad second copy is left
    // to the duplicate check in CheckSections.
    for (const IniKeyLine& k : found->keys) {
        if (!SameIniName(k.name, key))
            continue;
        const std::string text = StripQuotes(k.value.value_or(std::string()));
        // A missing or empty value is no error here. Text such as "3x" is, and the message shows
        // the number the reader really makes of it.
        if (!text.empty() && !IsPlainNumber(text))
            report.Error("bad-count", kInstallIni, section, key,
                         key + " " + Quoted(text) + " is not a plain number: the installer reads it as " +
                             std::to_string(platform::ReadProfileInt(section, key, 0, installIni)));
        return;
    }
}

void FileCheck::CheckOnOff(const char* file, const std::string& path, const std::string& section,
                           const std::string& key, const std::string& reads) {
    // The comparison ignores case, so "on" and "Off" pass, and an empty value is left to the
    // default. `reads` is the end of the sentence, with which the caller tells what the setting
    // being off means.
    const std::string text = RawValue(path, section, key);
    if (text.empty() || platform::EqualsNoCase(text, "ON") || platform::EqualsNoCase(text, "OFF"))
        return;
    report.Error("bad-value", file, section, key,
                 Quoted(text) + " is neither ON nor OFF: it reads as off, so " + reads);
}

void FileCheck::CheckShareFolder(unsigned app) {
    const std::string section = AppSection(app);
    const std::string which = RawValue(installIni, section, "ShareFolder");
    // Unlike the ON and OFF values, these names are compared with their case, so
    // "csidl_common_appdata" is reported.
    if (!which.empty() && which != "CSIDL_COMMON_DOCUMENTS" && which != "CSIDL_COMMON_APPDATA")
        report.Error("bad-value", kInstallIni, section, std::string("ShareFolder"),
                     Quoted(which) +
                         " is neither CSIDL_COMMON_DOCUMENTS nor CSIDL_COMMON_APPDATA (in capitals): the "
                         "simulator files go to the common documents folder");
    const std::string subfolder = RawValue(installIni, section, "Tavorin");
    // Checked whatever ShareFolder says, because the subfolder is joined below either of the
    // shared folders.
    if (!StaysInside(subfolder))
        report.Error("outside-package", kInstallIni, section, std::string("Tavorin"),
                     "the folder " + Quoted(subfolder) +
                         " is outside the shared folder: the simulator files would be written elsewhere");
}

} // namespace packagecheck
