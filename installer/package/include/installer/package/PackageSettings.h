// CPackageSettings: the reader of the package's settings files (Install.INI,
// Extend.INI). The Uninstall registry key is read by discovery's own reader.
//
// An instance is bound to one file by Locate, which takes the file as the
// run holds it (SettingsFiles.h) or reads it then, once; every read answers
// from those bytes by the private-profile reader's rules, so section and key
// names match without regard to case, and the values are the file's as it
// stood when the run started. Reads never fail: a missing file, section or
// key yields the read's default. Buffer-filling reads take a size in characters
// (terminator included), as the profile reader does: the text is cut to
// size - 1 characters, and the result is the number of characters kept, 0
// for an empty value or default.
//
// The keys, their buffers and defaults are those of SettingsKeys.h. Keys
// whose names end in "_en" or "_ja" are named by entries of the string
// table, loaded at every read, so the reads follow the user-interface
// language. When such a name cannot be loaded the read yields its default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer/package/SettingsKeys.h"

struct HeldSettingsFile;
namespace platform {
struct ProfileParse;
}

// How installed copies are found ("SearchMethod" of Install.INI).
enum class SearchMethod { None, Guid, DisplayName };

// The pair "SupportVerOld" / "SupportVerLast" of one source section, as
// version numbers; 0 stands for a missing or empty key.
struct SourceVersionRange {
    std::uint32_t supportVerOld = 0;
    std::uint32_t supportVerLast = 0;
};

class CPackageSettings {
public:
    // Read sizes that are part of the file format: a longer value is cut to
    // the size minus one.
    static constexpr std::size_t kValueSize = settingsizes::kValue;
    static constexpr std::size_t kGuidSize = settingsizes::kGuid;
    static constexpr std::size_t kVersionSize = settingsizes::kVersion;
    static constexpr std::size_t kShareSize = settingsizes::kShare;
    static constexpr std::size_t kMaxListTokens = 16;

    CPackageSettings();

    // Clears the bound path.
    void Reset();

    // Binds the instance to drive + dir + name + ext, composed as _makepath_s
    // does into 261 characters, and returns whether that file exists and
    // could be read. A path that does not fit leaves the instance unbound and
    // gives false. A file that is there but cannot be read gives false as
    // well, with Failure() saying why (empty otherwise).
    bool Locate(const std::string& drive, const std::string& dir, const std::string& name,
                const std::string& ext);
    const std::string& Path() const { return path; }
    const std::string& Failure() const { return failure; }

    // Install.INI, section "Install".
    std::size_t ReadVersion(std::string& text, std::size_t size = kValueSize);
    unsigned ReadAppCount();
    SearchMethod ReadSearchMethod();
    std::size_t ReadMaker(std::string& text, std::size_t size = kValueSize);
    std::size_t ReadProtocol(std::string& text, std::size_t size = kValueSize);

    // Install.INI, section "Install@<app>". Application numbers are 8-bit:
    // a caller counting past 255 wraps to section Install@0 again, so no
    // application after the 256th (nor source section after the 256th of an
    // application) can find anything the first 256 did not: loops over
    // AppCount and SRCCount stop at kNumberCount.
    static constexpr unsigned kNumberCount = 256;
    std::size_t ReadGuid(std::uint8_t app, std::string& text, std::size_t size = kGuidSize);
    // Append the comma-separated tokens (as strtok splits them: no empty
    // tokens, no trimming, at most 16) to `list` and return the list's size;
    // return 0 and leave `list` alone when the key is empty or missing.
    std::size_t ReadSearchStrings(std::uint8_t app, std::vector<std::string>& list);
    std::size_t ReadExcludeStrings(std::uint8_t app, std::vector<std::string>& list);
    // Both lists of an application, as the two reads above give them, split
    // once per application and user-interface language. The reference is
    // good until the next call on this object.
    struct NameLists {
        std::vector<std::string> search;
        std::vector<std::string> exclude;
    };
    const NameLists& ReadNameLists(std::uint8_t app);
    std::uint32_t ReadSupportVersion(std::uint8_t app);
    unsigned ReadSourceCount(std::uint8_t app);
    bool ReadUpdateInfo(std::uint8_t app);
    bool ReadManual(std::uint8_t app);
    // Default "CSIDL_COMMON_DOCUMENTS".
    std::size_t ReadShareFolder(std::uint8_t app, std::string& text, std::size_t size = kShareSize);
    // Key "Tavorin"; default "CSIDL_COMMON_DOCUMENTS" as well, so a package
    // without the key names a product folder that does not exist and the
    // shared data goes nowhere rather than into the shared folder's own
    // "Simulator".
    std::size_t ReadShareSubfolder(std::uint8_t app, std::string& text, std::size_t size = kShareSize);

    // Install.INI, section "Install@<app>SRC<source>".
    SourceVersionRange ReadSourceVersionRange(std::uint8_t app, std::uint8_t source);
    // Default "SRC".
    std::size_t ReadSourceFolder(std::uint8_t app, std::uint8_t source, std::string& text,
                                 std::size_t size = kValueSize);

    // Extend.INI. The link is on unless "SupportSite" / "Support" is "OFF"
    // (case does not count); while it is off, the address and tool-tip reads
    // give 0 and an empty text without reading their keys.
    bool IsSupportLinkOn();
    std::size_t ReadSupportUrl(std::string& text, std::size_t size = kValueSize);
    std::size_t ReadSupportTipText(std::string& text, std::size_t size = kValueSize);
    std::size_t ReadExplanation(std::string& text, std::size_t size = kValueSize);

private:
    // Reads into `value`; returns the characters copied.
    std::size_t ReadValue(const std::string& section, const SettingsKey& key);
    std::size_t ReadInto(const std::string& section, const SettingsKey& key, std::string& text,
                         std::size_t size);
    unsigned ReadNumber(const std::string& section, const SettingsKey& key);
    std::size_t ReadList(std::uint8_t app, const SettingsKey& key, std::vector<std::string>& list);
    bool ReadOnFlag(std::uint8_t app, const SettingsKey& key);
    bool IsSupportOff();

    const platform::ProfileParse* Parse() const;

    std::string path;
    std::string failure;
    std::shared_ptr<const HeldSettingsFile> file;
    // The lists of ReadNameLists per application, and the user-interface
    // language (which names the keys) they were read in.
    struct CachedNameLists {
        bool split = false;
        int language = -1;
        NameLists lists;
    };
    std::vector<CachedNameLists> nameLists;
    // Scratch for the reads interpreted inside the class (lists, flags,
    // the search method, the Support switch); its size is the value limit.
    char value[kValueSize];
};
