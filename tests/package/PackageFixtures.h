// Fixtures for tests that read package settings: a package folder with its
// settings files, and the user-interface language.
#pragma once

#include <string>

#include "platform/Resources.h"
#include "support/Fixtures.h"
#include "support/ScopedLocale.h"

namespace testsupport {

// A temporary package folder (the installer's own folder) holding the
// settings files a test writes.
class PackageFolder {
public:
    // `text` uses "\n"; the file gets the CRLF line ends of a Windows file.
    void Write(const std::string& fileName, const std::string& text) const {
        std::string crlf;
        for (char c : text) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        WriteFile(folder / fileName, crlf);
    }
    void WriteInstallIni(const std::string& text) const { Write("Install.INI", text); }
    void WriteExtendIni(const std::string& text) const { Write("Extend.INI", text); }

    // The folder, ending in a separator, as the installer's exeFolder.
    std::string ExeFolder() const { return folder.path(); }

private:
    TempFolder folder;
};

// Selects the user-interface language through the environment for the life
// of the object. Where the language is fixed for the process (Windows),
// Active() tells whether the wanted language is the one in effect.
class ScopedLanguage {
public:
    explicit ScopedLanguage(platform::Language wanted)
        : wanted(wanted), locale(wanted == platform::Language::Japanese ? "ja_JP.UTF-8" : "C.UTF-8") {}
    bool Active() const { return platform::UiLanguage() == wanted; }

private:
    platform::Language wanted;
    testsupport::ScopedLocale locale;
};

inline const char* LanguageName(platform::Language language) {
    return language == platform::Language::Japanese ? "Japanese" : "English";
}

} // namespace testsupport
