/*
 * Checks that each supported version of an application has a source folder in the package, and
 * that the folders can be copied. CheckSources goes through an application's source sections in
 * order, gathers their version ranges, tests each folder and passes it to CheckTree for the path
 * lengths. CheckCoverage then looks for versions that the gathered ranges leave out.
 * CheckPackageEntries stands apart and reports entries under SRC that a package may not hold, so
 * the checks for single folders can pass over them. The list of checked trees is shared between
 * applications, which keeps one folder from being reported twice.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PackageCheck.h"
#include "PackageFileCheck.h"
#include "installer/engine/FolderWalk.h"
#include "installer/engine/PackageTree.h"
#include "installer/engine/TargetRules.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace packagecheck {

void FileCheck::CheckSources(unsigned app) {
    const std::uint8_t number = static_cast<std::uint8_t>(app);
    // The count is held at kNumberCount, so that m keeps within the numbers the reader works with
    // when it is narrowed to 8 bits below.
    const unsigned count = std::min(settings.ReadSourceCount(number), CPackageSettings::kNumberCount);
    // ranges[i] belongs to source i. Each round adds exactly one entry, even for a missing section
    // or an empty range, because the overlap message turns the index back into a section name.
    std::vector<SourceVersionRange> ranges;
    for (unsigned m = 0; m < count; ++m) {
        const std::uint8_t source = static_cast<std::uint8_t>(m);
        const std::string section = SourceSection(app, m);
        if (!installScan.FindSection(section)) {
            report.Error("missing-source-section", kInstallIni, AppSection(app), std::string("SRCCount"),
                         "SRCCount is " + std::to_string(count) + " but there is no section [" + section +
                             "]: that source serves every version from the folder \"SRC\"");
            // The range the reader falls back to still counts, both for later overlaps and for the
            // coverage, since the installer would use this source.
            ranges.push_back(settings.ReadSourceVersionRange(number, source));
            continue;
        }
        CheckVersion(section, "SupportVerOld");
        CheckVersion(section, "SupportVerLast");
        const SourceVersionRange range = settings.ReadSourceVersionRange(number, source);
        const bool empty = IsEmptyRange(range);
        if (empty)
            report.Warning("empty-source-range", kInstallIni, section, std::string("SupportVerLast"),
                           "SupportVerLast (" + std::to_string(range.supportVerLast) +
                               ") is not above SupportVerOld (" + std::to_string(range.supportVerOld) +
                               "): this source section never matches");
        // An empty range matches no version and so cannot overlap, which is why it skips the loop
        // and is passed over as `other`.
        for (unsigned earlier = 0; !empty && earlier < ranges.size(); ++earlier) {
            const SourceVersionRange& other = ranges[earlier];
            if (IsEmptyRange(other))
                continue;
            // [old, last) with last 0 open: two ranges meet when each begins below the other's end.
            const bool beginsBelowOther =
                other.supportVerLast == 0 || range.supportVerOld < other.supportVerLast;
            const bool otherBeginsBelow =
                range.supportVerLast == 0 || other.supportVerOld < range.supportVerLast;
            // The upper ends are exclusive: [100, 200) and [200, 300) do not meet, as 200 < 200 is
            // false, while [100, 201) and [200, 300) share version 200.
            if (beginsBelowOther && otherBeginsBelow) {
                report.Warning("overlapping-source-ranges", kInstallIni, section, std::nullopt,
                               "its version range overlaps that of " + SourceSection(app, earlier) +
                                   ", which comes first and wins");
                // One finding for a section is enough, and the earliest source it meets is the one
                // named.
                break;
            }
        }
        // Added before the folder is looked at, because the rounds that end early below must leave
        // their range behind too.
        ranges.push_back(range);

        std::string name;
        settings.ReadSourceFolder(number, source, name);
        const std::string problem = SourceFolderProblem(name);
        if (!problem.empty()) {
            // The first fitting code wins: a name that leads out of the package, then an empty
            // one, then any other problem SourceFolderProblem found.
            const char* code = !StaysInside(name) ? "outside-package"
                               : name.empty()     ? "missing-source-folder"
                                                  : "not-a-package-tree";
            // True when the SRC key has no value but the reader still gave a name, so the message
            // can explain a folder the author never wrote.
            const bool defaulted = RawValue(installIni, section, "SRC").empty() && !name.empty();
            report.Error(code, kInstallIni, section, std::string("SRC"),
                         (defaulted ? "the section has no SRC key, which reads as \"SRC\": " : "") + problem +
                             ": the installer fails the install of these versions with nothing copied");
            // A name with a problem is not looked up on the disk, so a path that leads out of the
            // package is never opened.
            continue;
        }
        std::string native = name;
        platform::ToNativeSeparators(native);
        // `folder` is joined without a separator, so it has to end with one already.
        const std::string path = folder + native;
        // Links and other entries that are no package file are reported by
        // the walk of SRC (CheckPackageEntries).
        platform::EntryKind kind = platform::EntryKind::File;
        // `kind` has a meaning only when the path is there, so each test of it below is joined
        // with `there`.
        const bool there = platform::InspectPath(path, kind);
        if (there && kind == platform::EntryKind::Link)
            continue;
        if (there && kind != platform::EntryKind::Folder)
            report.Error("unreadable", kInstallIni, section, std::string("SRC"),
                         Quoted(name) + " is not a folder: the installer has nothing to copy from it");
        else if (there && !FolderExists(name))
            report.Error("unreadable", kInstallIni, section, std::string("SRC"),
                         "the folder " + Quoted(name) +
                             " cannot be listed: the installer would fail its copy");
        else if (!there)
            report.Error("missing-source-folder", kInstallIni, section, std::string("SRC"),
                         "the folder \"" + name + "\" is not in the package");
        else
            CheckTree(name);
    }
    // Runs after the loop because a gap can be judged only when the ranges of all sources are
    // known.
    CheckCoverage(app, ranges);
}

// The supported versions, SupportVersion and above, that no source range
// [SupportVerOld, SupportVerLast) holds: an installed copy of such a version
// is offered with no source folder, and the installer fails its install.
void FileCheck::CheckCoverage(unsigned app, const std::vector<SourceVersionRange>& ranges) {
    // One past the largest 32-bit number does not fit in 32 bits, hence the 64-bit pairs. It also
    // stands in for an open upper end, so that such ranges compare like any other.
    constexpr std::uint64_t kEnd = std::uint64_t(1) << 32; // past every version number
    std::vector<std::pair<std::uint64_t, std::uint64_t>> covered;
    for (const SourceVersionRange& r : ranges)
        if (!IsEmptyRange(r))
            covered.push_back({r.supportVerOld, r.supportVerLast == 0 ? kEnd : r.supportVerLast});
    // Sorted by lower end, the ranges can be gone through once, with `from` as the lowest version
    // not yet held.
    std::sort(covered.begin(), covered.end());
    const std::uint64_t supported = settings.ReadSupportVersion(static_cast<std::uint8_t>(app));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    std::uint64_t from = supported;
    // With 100 supported and the ranges [150, 200) and [300, open), the gaps are 100 to 149 and
    // 200 to 299, and `from` ends at kEnd, so no gap is left above.
    for (const auto& range : covered) {
        if (range.first > from)
            gaps.push_back({from, range.first});
        // The maximum matters for a range inside an earlier one: after [100, 500), the range [200,
        // 300) must not pull `from` back to 300. It also lets ranges wholly below the supported
        // version pass without effect.
        from = std::max(from, range.second);
    }
    if (from < kEnd)
        gaps.push_back({from, kEnd});
    if (gaps.empty())
        return;
    std::string list;
    for (const auto& gap : gaps) {
        if (!list.empty())
            list += ", ";
        // The end of a gap is exclusive, so one less is printed, and a gap that runs to kEnd is
        // written as "and above".
        list += gap.second == kEnd ? std::to_string(gap.first) + " and above"
                                   : std::to_string(gap.first) + " to " + std::to_string(gap.second - 1);
    }
    report.Error("uncovered-version", kInstallIni, AppSection(app), std::string("SRCCount"),
                 "installed versions numbered " + list + " are supported (SupportVersion reads as " +
                     std::to_string(supported) +
                     ") but no source section's range holds them: the installer would offer such a copy "
                     "with no source folder and fail its install");
}

bool FileCheck::FolderExists(const std::string& relativeFolder) const {
    // An empty name would open the package folder itself and give a false yes.
    if (relativeFolder.empty())
        return false;
    std::string path = folder + relativeFolder;
    platform::AddTrailingSeparator(path);
    platform::FolderListing listing;
    // Existing here means that the folder can be listed. CheckSources relies on this to tell an
    // unreadable folder from a missing one, which it has found by InspectPath before.
    return listing.Open(path);
}

void FileCheck::CheckTree(const std::string& relativeFolder) {
    // Sections often name the same folder, also across applications. The names are compared as
    // written, so two spellings of one folder are walked separately.
    if (std::find(checkedTrees.begin(), checkedTrees.end(), relativeFolder) != checkedTrees.end())
        return;
    checkedTrees.push_back(relativeFolder);
    std::string native = relativeFolder;
    platform::ToNativeSeparators(native);
    // Every file's path as it lands below an install folder of
    // kAssumedInstallFolderLength characters (and its separator).
    for (const std::string& file : WalkPackageTree(folder + native).files) {
        // 100 characters for the install folder, 1 for the separator and the file's path below the
        // tree: a path of 159 gives 260 and passes, one of 160 gives 261 and is reported.
        const std::size_t installed = kAssumedInstallFolderLength + 1 + file.size();
        if (installed > platform::kMaxPath)
            report.Warning("long-path", ShownPath(native + platform::Separator() + file), std::nullopt,
                           std::nullopt,
                           "installed below a folder of 100 characters its path would be " +
                               std::to_string(installed) + " characters, over the limit of 260");
    }
}

// The package's SRC folder, walked once: whatever is no regular file or
// folder is an error of the package wherever it goes. (A settings file that
// is a link is not read: IniScan reports it.)
void FileCheck::CheckPackageEntries() {
    const std::string src = folder + "SRC";
    platform::EntryKind kind = platform::EntryKind::File;
    // A package without SRC is no finding here, as CheckSources reports a source folder that is
    // missing.
    if (!platform::InspectPath(src, kind))
        return;
    if (kind == platform::EntryKind::Link) {
        report.Error("not-a-package-file", "SRC", std::nullopt, std::nullopt,
                     "a symbolic link or junction: a package holds regular files and folders only, so "
                     "the installer refuses every tree below it");
        return;
    }
    for (const PackageProblem& problem : WalkPackageTree(src).problems)
        report.Error(problem.what == "a folder that cannot be listed" ? "unreadable" : "not-a-package-file",
                     ShownPath(std::string("SRC") + platform::Separator() + problem.path), std::nullopt,
                     std::nullopt,
                     problem.what + ": a package holds regular files and folders only, so the installer "
                                    "refuses every tree that holds it, with nothing copied");
}

} // namespace packagecheck
