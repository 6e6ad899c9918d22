// Package fixtures for the check's tests: a clean package of two
// applications in both languages, which a case changes in one place.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installer/check/PackageCheck.h"
#include "package/PackageFixtures.h"

namespace checkfixtures {

using testsupport::PackageFolder;

// An INI file as sections of ordered keys, so a case can change one value
// of a clean package.
struct Ini {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;

    // Replaces the value in place, so a changed key keeps its line; a new key goes to the end of
    // its section and a new section to the end of the file. Names are compared exactly, so
    // "install" would start a second section beside "Install".
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        for (auto& s : sections)
            if (s.first == section) {
                for (auto& k : s.second)
                    if (k.first == key) {
                        k.second = value;
                        return;
                    }
                s.second.push_back({key, value});
                return;
            }
        sections.push_back({section, {{key, value}}});
    }
    // Removes the first match and does nothing when there is none. A section that loses its last
    // key stays, so Text() still writes its heading.
    void Erase(const std::string& section, const std::string& key) {
        for (auto& s : sections)
            for (auto it = s.second.begin(); it != s.second.end(); ++it)
                if (s.first == section && it->first == key) {
                    // The erase invalidates `it`, so the loop must not go on.
                    s.second.erase(it);
                    return;
                }
    }
    std::string Text() const {
        std::string text;
        for (const auto& s : sections) {
            text += "[" + s.first + "]\n";
            for (const auto& k : s.second)
                text += k.first + "=" + k.second + "\n";
        }
        return text;
    }
};

// Two applications in both languages, versions 2.00 to 2.50 from SRC\V2 and
// 2.50 on from SRC\V3.
inline Ini CleanInstallIni() {
    Ini ini;
    ini.Set("Install", "Version", "1.00");
    ini.Set("Install", "AppCount", "2");
    ini.Set("Install", "SearchMethod", "DisplayName");
    ini.Set("Install", "Maker_en", "Norvane");
    ini.Set("Install", "Maker_ja", "Norvane");
    ini.Set("Install", "Protocol_en", "Serial");
    ini.Set("Install", "Protocol_ja", "Serial");
    // Copying each literal into a std::string makes == below compare text and lets + build names
    // such as "Install@0SRC0".
    for (const std::string app : {"Install@0", "Install@1"}) {
        ini.Set(app, "SearchString_en", app == "Install@0" ? "Tavorin,Editor" : "Tavorin,Viewer");
        ini.Set(app, "SearchString_ja", app == "Install@0" ? "Tavorin,Editor" : "Tavorin,Viewer");
        ini.Set(app, "ExcludeString_en", "Trial");
        ini.Set(app, "ExcludeString_ja", "Trial");
        ini.Set(app, "SupportVersion", "2.00");
        ini.Set(app, "SRCCount", "2");
        // The two ranges meet at 2.50, the upper end here and the lower end in SRC1; a case that
        // moves one alone leaves a gap or an overlap.
        ini.Set(app + "SRC0", "SupportVerLast", "2.50");
        ini.Set(app + "SRC0", "SRC", "SRC\\V2");
        ini.Set(app + "SRC1", "SupportVerOld", "2.50");
        ini.Set(app + "SRC1", "SRC", "SRC\\V3");
    }
    return ini;
}

// A case changes the fields first, then calls Report() or Codes(); the INI texts and files reach
// the disk only there.
struct Package {
    PackageFolder folder;
    Ini install = CleanInstallIni();
    std::string extend = "[SupportSite]\nURL_en=https://example.com/\nURL_ja=https://example.com/ja/\n";
    // Relative to the package's program folder. The V2 and V3 entries lie under the folders that
    // the SRC values of `install` name.
    std::vector<std::string> files = {"SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "SRC/V2/Protocol/a.txt",
                                      "SRC/V3/Protocol/a.txt"};
    bool writeInstallIni = true;
    // Runs after the files are written: for what a table of texts cannot
    // say (a folder in a file's place, a link, raw bytes).
    std::function<void(const std::string& folder)> after;

    // Adds no separator between the two parts, so it relies on ExeFolder() ending in one.
    std::string Path(const std::string& relative) const {
        return testsupport::TempFolder::Native(folder.ExeFolder() + relative);
    }

    // Writes the package, then checks it. Nothing written by an earlier call is removed first, so
    // dropping an entry from `files` between two calls does not delete that file.
    CheckReport Report() {
        if (writeInstallIni)
            folder.WriteInstallIni(install.Text());
        folder.WriteExtendIni(extend);
        // One byte, so that no file is empty.
        for (const std::string& file : files)
            testsupport::WriteFile(Path(file), "x");
        if (after)
            after(folder.ExeFolder());
        CheckReport report;
        CheckPackageFiles(folder.ExeFolder(), report);
        return report;
    }

    // Repeated codes collapse into one entry; a case that counts problems or reads their messages
    // needs Report(). Each call also tests every problem's severity and message.
    std::set<std::string> Codes() {
        const CheckReport report = Report();
        std::set<std::string> codes;
        for (const CheckProblem& p : report.problems) {
            codes.insert(p.code);
            EXPECT_EQ(p.error, IsErrorCode(p.code)) << p.code << " has the wrong severity";
            EXPECT_FALSE(p.message.empty()) << p.code;
        }
        return codes;
    }

    // The codes that stop an install, or make it install nothing or the
    // wrong thing: errors. Every other code is a warning.
    static bool IsErrorCode(const std::string& code) {
        // A code missing here counts as a warning, so a new error code must be added or the
        // severity test in Codes() fails.
        static const std::set<std::string> errors = {"missing-install-ini",
                                                     "no-applications",
                                                     "unknown-search-method",
                                                     "empty-search-list",
                                                     "missing-source-folder",
                                                     "not-a-package-tree",
                                                     "not-a-package-file",
                                                     "empty-guid",
                                                     "unreadable",
                                                     "empty-file",
                                                     "uncovered-version",
                                                     "outside-package",
                                                     "bad-value",
                                                     "value-too-long",
                                                     "duplicate-file",
                                                     "missing-source-section",
                                                     "bad-count",
                                                     "link-loop"};
        return errors.count(code) != 0;
    }
};

using Codes = std::set<std::string>;

// The line of `text` (lines counted from 1) that holds `needle`, 0 when none.
inline unsigned LineOf(const std::string& text, const std::string& needle) {
    unsigned line = 1;
    for (std::size_t at = 0; at < text.size(); ++line) {
        const std::size_t end = text.find('\n', at);
        // On a last line without a newline `end` is npos, and substr cuts the huge length to what
        // is left.
        if (text.substr(at, end - at).find(needle) != std::string::npos)
            return line;
        // Without this, npos + 1 would wrap to 0 and the search would start over forever.
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return 0;
}

} // namespace checkfixtures
