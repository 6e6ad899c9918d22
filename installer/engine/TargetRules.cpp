/*
 * Decides whether a target can be installed and, if not, why: a check returns its reason as text,
 * and an empty string means it found nothing against the target. TargetProblem runs the checks in
 * order: the two folder names as plain text, then whether both folders can be listed, then whether
 * package and install folder overlap on disk, and last the walk of the whole SRC tree. The first
 * reason found ends the sequence. Overlap is judged by the identity of folders along each path,
 * not by spelling. A separate search finds an earlier target with the same folder.
 */
#include "installer/engine/TargetRules.h"

#include "installer/engine/PackageTree.h"

#include <vector>

#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/ProcessInfo.h"
#include "platform/SamePath.h"

namespace {

bool SameAsciiName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    // Both texts must end together, so "SRC2" does not match "SRC". Only A to Z are folded,
    // whatever the locale.
    return i == a.size() && !b[i];
}

// Blanks that a folder name can begin or end with without anyone seeing them.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// "%" + at least one character that is neither "%" nor a blank + "%".
bool HoldsVariable(const std::string& text) {
    // A closing "%" may open the next name: in "%A B%C%" the first pair holds a blank, and the
    // second pair, "%C%", makes the answer true. "50%" and "%%" hold no variable.
    for (std::size_t open = text.find('%'); open != std::string::npos; open = text.find('%', open + 1)) {
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos)
            return false;
        bool name = close > open + 1;
        for (std::size_t i = open + 1; name && i < close; ++i)
            name = !IsBlank(text[i]);
        if (name)
            return true;
    }
    return false;
}

// The folders from the root down to `path` (made absolute, "." and ".."
// taken away as Windows takes them), each as a path the system can take.
std::vector<std::string> FolderChain(const std::string& path) {
    const std::string absolute = platform::AbsolutePath(path);
    std::vector<std::string> chain;
    if (absolute.empty())
        return chain;
    const std::vector<std::string> names = platform::SplitPathNames(absolute, "\\/");
    const std::string separator(1, platform::Separator());
    std::string root;
    std::size_t first = 1;
    // A share's path splits into two empty names, the server and the share. Both belong to the
    // root, so the chain starts at the share and ".." cannot climb above it.
    if (names.size() >= 4 && names[0].empty() && names[1].empty()) { // \\server\share
        root = separator + separator + names[2] + separator + names[3] + separator;
        first = 4;
    } else {
        root = names[0] + separator; // "C:\" on Windows, "/" on POSIX
    }
    std::vector<std::string> below;
    for (std::size_t i = first; i < names.size(); ++i) {
        if (names[i].empty() || names[i] == ".")
            continue;
        if (names[i] == "..") {
            // At the root ".." has nothing to take away and is dropped.
            if (!below.empty())
                below.pop_back();
            continue;
        }
        below.push_back(names[i]);
    }
    std::string folder = root;
    chain.push_back(folder);
    for (const std::string& name : below) {
        // The root already ends in a separator, so one is added only from the second level on:
        // "C:\", "C:\A", "C:\A\B".
        if (folder.size() > root.size())
            folder += separator;
        folder += name;
        chain.push_back(folder);
    }
    return chain;
}

// Whether one of the folders of `chain` is the folder `identity`.
bool ChainHolds(const std::vector<std::string>& chain, const platform::FolderIdentity& identity) {
    for (const std::string& folder : chain) {
        platform::FolderIdentity found;
        // Comparing identities finds the folder under another spelling too. A folder that cannot
        // be identified is passed over and the rest of the chain is still tried.
        if (platform::IdentifyFolder(folder, found) && found == identity)
            return true;
    }
    return false;
}

// Whether `folder` exists as a folder that can be listed; `why` says what
// stands in the way when it does not. `what` names the folder for the text.
bool UsableFolder(const std::string& folder, const char* what, std::string& why) {
    std::string path = folder;
    platform::AddTrailingSeparator(path);
    platform::FolderListing listing;
    if (listing.Open(path))
        return true;
    if (listing.Failed()) {
        why = std::string("the ") + what + " " + folder + " cannot be listed: " + platform::LastErrorText();
        return false;
    }
    // The listing did not open, yet reported no failure, so the look-up tells something that is
    // not a folder from a name that is not there.
    const platform::PathState state = platform::LookUpPath(folder);
    why = std::string("the ") + what + " " + folder +
          (state == platform::PathState::Present ? " is not a folder" : " does not exist");
    return false;
}

} // namespace

std::string SourceFolderProblem(const std::string& sourceFolder) {
    const std::string shown = "the source folder \"" + sourceFolder + "\"";
    if (sourceFolder.empty())
        return "no source folder of the package holds this version";
    // The name is appended to the package folder, so a leading separator or a drive ("C:X" as well
    // as "C:\X") has no place in it.
    if (platform::IsSeparator(sourceFolder[0]) || (sourceFolder.size() >= 2 && sourceFolder[1] == ':'))
        return shown + " is not a folder of the package";
    std::vector<std::string> names; // with "." and ".." taken away as Windows takes them
    for (const std::string& name : platform::SplitPathNames(sourceFolder, "\\/")) {
        if (name.empty() || name == ".")
            continue;
        if (name != "..") {
            names.push_back(name);
            continue;
        }
        // Refused at once, even if later names would lead back: "..\P\SRC\A" fails here, while
        // "SRC\..\SRC\A" comes down to "SRC\A" and passes.
        if (names.empty())
            return shown + " climbs out of the package folder";
        names.pop_back();
    }
    if (names.empty())
        return shown + " is the package folder itself (the installer and its settings): only a folder below "
                       "SRC is a package tree";
    if (!SameAsciiName(names[0], "SRC"))
        return shown + " is not below the package's SRC folder";
    // Counted after "." and ".." are gone, so "SRC\A\.." is refused here as well.
    if (names.size() == 1)
        return shown +
               " is SRC itself, which holds the trees of every version and the simulator data: only a "
               "folder below it is a package tree";
    return std::string();
}

std::string InstallFolderProblem(const std::string& installFolder, bool commandLineFolder) {
    if (installFolder.empty())
        return "the installed copy names no install folder";
    // A folder from the command line only has to be non-empty here; none of the checks on its
    // wording below apply to it.
    if (commandLineFolder)
        return std::string();
    const std::string shown = "the install folder \"" + installFolder + "\"";
    // The empty case has returned by now, so front() and back() are valid. Quotes, blanks and
    // variables are tested before the absolute path test, because "%NAME%\X" would otherwise be
    // reported as merely relative.
    if (installFolder.front() == '"' || installFolder.back() == '"')
        return shown + " is in quotation marks: the value is taken as it is written, not unquoted";
    if (IsBlank(installFolder.front()) || IsBlank(installFolder.back()))
        return shown + " begins or ends with a blank: the value is taken as it is written, not trimmed";
    if (HoldsVariable(installFolder))
        return shown + " holds an environment variable (%NAME%): the value is taken as it is written, not "
                       "expanded";
    if (!platform::IsAbsolutePath(installFolder))
        return shown + " is relative: it would name a folder below wherever the installer was started";
    return std::string();
}

std::string OverlapProblem(const std::string& packageFolder, const std::string& installFolder) {
    platform::FolderIdentity package;
    platform::FolderIdentity target;
    // Without both identities nothing can be compared, and no overlap is reported. TargetProblem
    // calls this only after the install folder and a folder below the package folder could be
    // listed.
    if (!platform::IdentifyFolder(packageFolder, package) || !platform::IdentifyFolder(installFolder, target))
        return std::string();
    const std::string shown = "the install folder " + installFolder;
    if (package == target)
        return shown + " is the package folder itself";
    // Equal folders have returned above, so a match in the chain is a true parent. With package
    // C:\P and install folder C:\P\X, the chain C:\, C:\P, C:\P\X holds the package; the next test
    // asks the same the other way round.
    if (ChainHolds(FolderChain(installFolder), package))
        return shown + " lies inside the package folder " + packageFolder;
    if (ChainHolds(FolderChain(packageFolder), target))
        return shown + " holds the package folder " + packageFolder;
    return std::string();
}

std::string PackageFilesProblem(const std::string& packageFolder) {
    const std::string src = packageFolder + "SRC";
    platform::EntryKind kind = platform::EntryKind::Folder;
    // The walk judges only the entries below its starting folder, so SRC itself must be tested for
    // being a link here.
    if (platform::InspectPath(src, kind) && kind != platform::EntryKind::Folder)
        return "the package's SRC is no folder of its own (a link, or no folder at all): " + src;
    const PackageTreeFacts tree = WalkPackageTree(src);
    // Only the first problem is named. A missing SRC is not one of them: the walk notes it in a
    // field of its own.
    if (!tree.problems.empty())
        return PackageProblemText(src, tree.problems.front());
    return std::string();
}

std::string TargetProblem(const std::string& packageFolder, const std::string& installFolder,
                          const std::string& sourceFolder, bool commandLineFolder) {
    std::string why = InstallFolderProblem(installFolder, commandLineFolder);
    if (why.empty())
        why = SourceFolderProblem(sourceFolder);
    if (!why.empty())
        return why;
    // The first folder that fails writes `why` and the other is not tried, so the text belongs to
    // one folder.
    if (!UsableFolder(packageFolder + sourceFolder, "source folder", why) ||
        !UsableFolder(installFolder, "install folder", why))
        return why;
    why = OverlapProblem(packageFolder, installFolder);
    if (!why.empty())
        return why;
    return PackageFilesProblem(packageFolder);
}

std::string SameFolderReason(const std::string& firstName) {
    return "not installed again: its install folder is that of \"" + firstName + "\", which comes before it";
}

int EarlierSameFolder(const std::vector<std::string>& folders, std::size_t index) {
    // For folders A, B, A and index 2 the answer is 0, the first match. An empty folder at
    // `index`, or an `index` past the end, gives -1.
    for (std::size_t earlier = 0; earlier < index && index < folders.size(); ++earlier)
        if (!folders[index].empty() && platform::SamePath(folders[earlier], folders[index]))
            return static_cast<int>(earlier);
    return -1;
}
