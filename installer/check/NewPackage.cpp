// quarnel-check --new-package: a package folder to start from, made of the
// installed programs and templates.
#include <vector>

#include "CheckReport.h"
#include "installer/check/QuarnelCheck.h"
#include "platform/CompareFiles.h"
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

// The last name of `path`, after its last separator.
std::string FileName(const std::string& path) {
    std::size_t at = path.size();
    while (at > 0 && !platform::IsSeparator(path[at - 1]))
        --at;
    return path.substr(at);
}

// What Fill made, in the order it made it, so that a failure part way can
// take it back.
struct Made {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

bool Copy(const std::string& source, const std::string& destination, Made& made, std::ostream& err) {
    if (platform::CopyFileOverwrite(source, destination)) {
        made.files.push_back(destination);
        return true;
    }
    err << "quarnel-check: " << ShownText(source) << " cannot be copied to " << ShownText(destination) << ": "
        << ShownText(platform::LastErrorText()) << "\n";
    return false;
}

// Everything of the new package, into `folder`, which this run made.
bool Fill(const Layout& layout, const std::string& folder, Made& made, std::ostream& err) {
    for (const char* name : {"Install.INI", "Extend.INI", "InstallList.txt"})
        if (!Copy(Below(layout.templates, {name}), Below(folder, {name}), made, err))
            return false;
    if (!Copy(layout.installer, Below(folder, {FileName(layout.installer)}), made, err))
        return false;
    std::string moduleFolder = folder;
    for (const std::string& name : layout.moduleFolder) {
        moduleFolder = Below(moduleFolder, {name});
        if (!platform::MakeFolder(moduleFolder)) {
            err << "quarnel-check: the folder " << ShownText(moduleFolder)
                << " cannot be made: " << ShownText(platform::LastErrorText()) << "\n";
            return false;
        }
        made.folders.push_back(moduleFolder);
    }
    return Copy(layout.module, Below(moduleFolder, {FileName(layout.module)}), made, err);
}

// Takes back what a failed Fill made, then the folder itself; what cannot
// be removed is named.
void TakeBack(const Made& made, const std::string& folder, std::ostream& err) {
    for (const std::string& file : made.files)
        if (!platform::RemoveFile(file))
            err << "quarnel-check: " << ShownText(file) << " cannot be removed\n";
    for (auto it = made.folders.rbegin(); it != made.folders.rend(); ++it)
        if (!platform::RemoveEmptyFolder(*it))
            err << "quarnel-check: the folder " << ShownText(*it) << " cannot be removed\n";
    if (!platform::RemoveEmptyFolder(folder))
        err << "quarnel-check: the folder " << ShownText(folder) << " cannot be removed\n";
}

} // namespace

int MakeNewPackage(const std::string& programFolder, const std::string& folder, std::ostream& out,
                   std::ostream& err) {
    const Layout* found = nullptr;
    const std::vector<Layout> layouts = Layouts(programFolder);
    for (const Layout& layout : layouts) {
        const auto there = [](const std::string& path) {
            return platform::LookUpPath(path) == platform::PathState::Present;
        };
        if (there(Below(layout.templates, {"Install.INI"})) && there(layout.installer) &&
            there(layout.module)) {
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
    if (platform::LookUpPath(folder) == platform::PathState::Present) {
        err << "quarnel-check: " << ShownText(folder) << " exists already; name a new folder\n";
        return kCheckUsage;
    }
    if (!platform::MakeFolder(folder)) {
        err << "quarnel-check: the folder " << ShownText(folder)
            << " cannot be made: " << ShownText(platform::LastErrorText()) << "\n";
        return kCheckUsage;
    }
    Made made;
    if (!Fill(*found, folder, made, err)) {
        TakeBack(made, folder, err);
        return kCheckUsage;
    }
    out << "Made the package folder " << ShownText(folder) << " from " << ShownText(found->templates) << ".\n"
        << "Edit its Install.INI and Extend.INI, put the driver's files under SRC (SRC/Tavorin is what\n"
        << "/p copies), then run: quarnel-check " << ShownText(folder) << "\n";
    return kCheckClean;
}
