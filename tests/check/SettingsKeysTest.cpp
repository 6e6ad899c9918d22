// The settings reader and the package check against the one list of keys:
// every key of the list is read by some read of CPackageSettings, every read
// reads a key of the list, and the check knows each key under its names and
// with the reader's buffer.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "check/CheckFixtures.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/SettingsKeys.h"

using testsupport::PackageFolder;
using testsupport::ScopedLanguage;

namespace {

bool InExtendIni(const SettingsKey& key) {
    return key.section == SettingsSection::SupportSite || key.section == SettingsSection::Explanation;
}

// A value the reader cannot take for the key's default: for a text the
// length of the key's buffer, so the reader has to cut it.
std::string Marker(const SettingsKey& key) {
    switch (key.kind) {
    case SettingsValue::Number:
    case SettingsValue::Version:
        return "7";
    case SettingsValue::Switch:
        return std::string(key.def) == "ON" ? "OFF" : "ON";
    case SettingsValue::Text:
        break;
    }
    return std::string(key.size, 'x');
}

struct Read {
    const char* name;
    std::function<std::string(CPackageSettings& install, CPackageSettings& extend)> read;
};

std::string Joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& token : list)
        text += token + "|";
    return text;
}

// Every read the reader offers, for application 0 and its source 0, with
// the read's result as text.
const std::vector<Read>& AllReads() {
    using S = CPackageSettings;
    auto text = [](std::size_t (S::*read)(std::string&, std::size_t), std::size_t size) {
        return [read, size](S& install, S&) {
            std::string value;
            (install.*read)(value, size);
            return value;
        };
    };
    auto appText = [](std::size_t (S::*read)(std::uint8_t, std::string&, std::size_t), std::size_t size) {
        return [read, size](S& install, S&) {
            std::string value;
            (install.*read)(0, value, size);
            return value;
        };
    };
    auto extendText = [](std::size_t (S::*read)(std::string&, std::size_t)) {
        return [read](S&, S& extend) {
            std::string value;
            (extend.*read)(value, S::kValueSize);
            return value;
        };
    };
    static const std::vector<Read> reads = {
        {"ReadVersion", text(&S::ReadVersion, S::kValueSize)},
        {"ReadAppCount", [](S& s, S&) { return std::to_string(s.ReadAppCount()); }},
        {"ReadSearchMethod", [](S& s, S&) { return std::to_string(static_cast<int>(s.ReadSearchMethod())); }},
        {"ReadMaker", text(&S::ReadMaker, S::kValueSize)},
        {"ReadProtocol", text(&S::ReadProtocol, S::kValueSize)},
        {"ReadGuid", appText(&S::ReadGuid, S::kGuidSize)},
        {"ReadSearchStrings",
         [](S& s, S&) {
             std::vector<std::string> list;
             s.ReadSearchStrings(0, list);
             return Joined(list);
         }},
        {"ReadExcludeStrings",
         [](S& s, S&) {
             std::vector<std::string> list;
             s.ReadExcludeStrings(0, list);
             return Joined(list);
         }},
        {"ReadSupportVersion", [](S& s, S&) { return std::to_string(s.ReadSupportVersion(0)); }},
        {"ReadSourceCount", [](S& s, S&) { return std::to_string(s.ReadSourceCount(0)); }},
        {"ReadUpdateInfo", [](S& s, S&) { return std::to_string(s.ReadUpdateInfo(0)); }},
        {"ReadManual", [](S& s, S&) { return std::to_string(s.ReadManual(0)); }},
        {"ReadShareFolder", appText(&S::ReadShareFolder, S::kShareSize)},
        {"ReadShareSubfolder", appText(&S::ReadShareSubfolder, S::kShareSize)},
        {"ReadSourceVersionRange old",
         [](S& s, S&) { return std::to_string(s.ReadSourceVersionRange(0, 0).supportVerOld); }},
        {"ReadSourceVersionRange last",
         [](S& s, S&) { return std::to_string(s.ReadSourceVersionRange(0, 0).supportVerLast); }},
        {"ReadSourceFolder",
         [](S& s, S&) {
             std::string value;
             s.ReadSourceFolder(0, 0, value);
             return value;
         }},
        {"IsSupportLinkOn", [](S&, S& extend) { return std::to_string(extend.IsSupportLinkOn()); }},
        {"ReadSupportUrl", extendText(&S::ReadSupportUrl)},
        {"ReadSupportTipText", extendText(&S::ReadSupportTipText)},
        {"ReadExplanation", extendText(&S::ReadExplanation)},
    };
    return reads;
}

// Every read's result on a package whose settings hold `key` = `value`
// alone (none at all for a null key).
std::vector<std::string> ReadAllWith(const SettingsKey* key, const std::string& name,
                                     const std::string& value) {
    PackageFolder folder;
    std::string line;
    if (key)
        line = "[" + SettingsSectionName(key->section) + "]\n" + name + "=" + value + "\n";
    const bool extend = key && InExtendIni(*key);
    folder.WriteInstallIni(extend ? ";\n" : line + ";\n");
    folder.WriteExtendIni(extend ? line : ";\n");
    CPackageSettings install;
    CPackageSettings extendSettings;
    EXPECT_TRUE(install.Locate("", folder.ExeFolder(), "Install", ".INI"));
    EXPECT_TRUE(extendSettings.Locate("", folder.ExeFolder(), "Extend", ".INI"));
    std::vector<std::string> results;
    for (const Read& read : AllReads())
        results.push_back(read.read(install, extendSettings));
    return results;
}

// The catalogue and the reader cover each other: each key, written alone,
// changes some read (and a text is cut to its buffer), and each read is
// changed by some key of the catalogue, so it reads no key beyond it.
TEST(SettingsKeys, TheReaderReadsExactlyTheKeysOfTheCatalogue) {
    unsigned languages = 0;
    for (const platform::Language language : {platform::Language::English, platform::Language::Japanese}) {
        ScopedLanguage scoped(language);
        if (!scoped.Active())
            continue;
        ++languages;
        const bool ja = language == platform::Language::Japanese;
        const std::vector<std::string> defaults = ReadAllWith(nullptr, "", "");
        std::vector<bool> readsAKey(AllReads().size(), false);
        for (const SettingsKey* key : AllSettingsKeys()) {
            const std::string name = ja && key->japanese ? key->japanese : key->name;
            SCOPED_TRACE(name + " in " + testsupport::LanguageName(language));
            const std::string marker = Marker(*key);
            const std::vector<std::string> results = ReadAllWith(key, name, marker);
            bool changed = false;
            for (std::size_t i = 0; i < results.size(); ++i) {
                if (results[i] == defaults[i])
                    continue;
                changed = true;
                readsAKey[i] = true;
                if (key->kind == SettingsValue::Text &&
                    results[i].find_first_not_of('x') == std::string::npos) {
                    EXPECT_EQ(results[i].size(), key->size - 1) << AllReads()[i].name << " cuts elsewhere";
                }
            }
            EXPECT_TRUE(changed) << "no read of CPackageSettings reads this key";
        }
        for (std::size_t i = 0; i < readsAKey.size(); ++i)
            EXPECT_TRUE(readsAKey[i]) << AllReads()[i].name << " reads no key of the catalogue in "
                                      << testsupport::LanguageName(language);
    }
    ASSERT_GT(languages, 0u) << "neither language could be selected";
}

// The check knows every key of the catalogue under each of its names, and
// reports a value too long for exactly the buffer the reader reads it into.
TEST(SettingsKeys, TheCheckKnowsEveryKeyWithItsBuffer) {
    for (const bool tooLong : {false, true}) {
        checkfixtures::Package package;
        package.install = checkfixtures::Ini();
        package.install.Set("Install", "AppCount", "1");
        package.install.Set("Install@0", "SRCCount", "1");
        checkfixtures::Ini extend;
        std::set<std::string> texts;
        for (const SettingsKey* key : AllSettingsKeys()) {
            for (const char* name : {key->name, key->japanese}) {
                if (!name || std::string(name) == "AppCount" || std::string(name) == "SRCCount")
                    continue;
                std::string value = key->kind == SettingsValue::Text ? std::string(key->size - 1, 'x') : "1";
                if (key->kind == SettingsValue::Switch)
                    value = "ON";
                if (tooLong && key->kind == SettingsValue::Text) {
                    value += 'x';
                    texts.insert(name);
                }
                const std::string section = SettingsSectionName(key->section);
                (InExtendIni(*key) ? extend : package.install).Set(section, name, value);
            }
        }
        package.extend = extend.Text();
        const CheckReport report = package.Report();
        std::set<std::string> cut;
        for (const CheckProblem& problem : report.problems) {
            EXPECT_NE(problem.code, "unknown-key") << problem.message;
            if (problem.code == "value-too-long" && problem.key)
                cut.insert(*problem.key);
        }
        EXPECT_EQ(cut, texts) << (tooLong ? "values one over their buffer" : "values that fill their buffer");
    }
}

} // namespace
