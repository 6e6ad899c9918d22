// quarnel-check --new-package: a package folder to start from, made of the
// installed programs and templates.
#include <filesystem>
#include <system_error>
#include <vector>

#include "CheckReport.h"
#include "installer/check/QuarnelCheck.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// Joins names below `folder` with the platform's separator.
std::string Below(std::string folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        platform::AddTrailingSeparator(folder);
        folder += name;
    }
    return folder;
}

// Where an installed layout keeps what a package is made of.
struct Layout {
    std::string templates;                 // Install.INI, Extend.INI, InstallList.txt
    std::string installer;                 // the installer program
    std::string module;                    // the driver module
    std::vector<std::string> moduleFolder; // its folder inside the package
};

// The layouts this program can be installed in, relative to its own folder:
// the Linux packages' prefix (bin/, share/quarnel/package-template/,
// lib/quarnel/) and the Windows zip, which is a package itself (tools/ below
// the package folder).
std::vector<Layout> Layouts(const std::string& programFolder) {
    const std::vector<std::string> protocol{"SRC", "Tavorin", "Protocol", "ZORVA"};
    const std::string parent = Below(programFolder, {".."});
    return {
        {Below(parent, {"share", "quarnel", "package-template"}), Below(programFolder, {"quarnel"}),
         Below(parent, {"lib", "quarnel", "ZORVA.so"}), protocol},
        {parent, Below(parent, {"Quarnel.exe"}),
         Below(parent, {"SRC", "Tavorin", "Protocol", "ZORVA", "ZORVA.dlm"}), protocol},
    };
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool Copy(const std::string& source, const std::string& destination, std::ostream& err) {
    if (platform::CopyFileOverwrite(source, destination))
        return true;
    err << "quarnel-check: " << ShownText(source) << " cannot be copied to " << ShownText(destination) << ": "
        << ShownText(platform::LastErrorText()) << "\n";
    return false;
}

// Everything of the new package, into `folder`, which this run made.
bool Fill(const Layout& layout, const std::string& folder, std::ostream& err) {
    for (const char* name : {"Install.INI", "Extend.INI", "InstallList.txt"})
        if (!Copy(Below(layout.templates, {name}), Below(folder, {name}), err))
            return false;
    if (!Copy(layout.installer, Below(folder, {FileName(layout.installer)}), err))
        return false;
    std::string moduleFolder = folder;
    for (const std::string& name : layout.moduleFolder) {
        moduleFolder = Below(moduleFolder, {name});
        if (!platform::MakeFolder(moduleFolder)) {
            err << "quarnel-check: the folder " << ShownText(moduleFolder)
                << " cannot be made: " << ShownText(platform::LastErrorText()) << "\n";
            return false;
        }
    }
    return Copy(layout.module, Below(moduleFolder, {FileName(layout.module)}), err);
}

} // namespace

int MakeNewPackage(const std::string& programFolder, const std::string& folder, std::ostream& out,
                   std::ostream& err) {
    const Layout* found = nullptr;
    const std::vector<Layout> layouts = Layouts(programFolder);
    for (const Layout& layout : layouts) {
        if (platform::PathExists(Below(layout.templates, {"Install.INI"})) &&
            platform::PathExists(layout.installer) && platform::PathExists(layout.module)) {
            found = &layout;
            break;
        }
    }
    if (!found) {
        err << "quarnel-check: no installed package template beside this program (looked for "
            << ShownText(layouts[0].templates) << " and " << ShownText(layouts[1].templates) << ")\n";
        return kCheckUsage;
    }
    // Only a folder that this run makes is filled: nothing of an existing
    // one is ever replaced.
    if (platform::AccessExists(folder)) {
        err << "quarnel-check: " << ShownText(folder) << " exists already; name a new folder\n";
        return kCheckUsage;
    }
    if (!platform::MakeFolder(folder)) {
        err << "quarnel-check: the folder " << ShownText(folder)
            << " cannot be made: " << ShownText(platform::LastErrorText()) << "\n";
        return kCheckUsage;
    }
    if (!Fill(*found, folder, err)) {
        std::error_code ignored; // what is left is said above; the folder was this run's own
        std::filesystem::remove_all(folder, ignored);
        return kCheckUsage;
    }
    out << "Made the package folder " << ShownText(folder) << " from " << ShownText(found->templates) << ".\n"
        << "Edit its Install.INI and Extend.INI, put the driver's files under SRC (SRC/Tavorin is what\n"
        << "/p copies), then run: quarnel-check " << ShownText(folder) << "\n";
    return kCheckClean;
}
