#include "installer/engine/InstallPreview.h"

#include "installer/engine/FolderWalk.h"
#include "installer/engine/InstallJob.h"
#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

// The walk of one preview: the copy's rules over the source tree, counting
// instead of copying. The first certain failure ends it.
class Preview {
public:
    Preview(const InstallRequest& request, bool overwriteNewer)
        : request(request), overwriteNewer(overwriteNewer) {}

    TargetPreview Run() {
        result.why = InstallRefusal(request);
        if (result.why.empty())
            PackageTree(request.packageFolder + request.sourceFolder, request.installFolder);
        if (!result.why.empty())
            result.verdict = TargetPreview::Verdict::WouldFail;
        else if (result.files > 0)
            result.verdict = TargetPreview::Verdict::WouldChange;
        return result;
    }

private:
    bool Failed() const { return !result.why.empty(); }
    void Fail(const std::string& why) {
        if (!Failed())
            result.why = why;
    }

    // One file that the copy would write unless it already is the same.
    void File(const std::string& from, const std::string& to) {
        const platform::FileComparison was = platform::CompareFiles(from, to);
        if (was == platform::FileComparison::Same)
            return;
        if (!platform::FitsPathLimit(from) || !platform::FitsPathLimit(to))
            return Fail(to + ": the path does not fit the system's limit");
        if (!platform::CanReplaceFile(to))
            return Fail(to + ": " + platform::LastErrorText());
        ++result.files;
    }

    // Whether the database-file rule holds `from` back; a path too long to
    // tell fails, as in the copy.
    bool HeldBack(const std::string& from, const std::string& to) {
        if (request.allowDatabaseFile)
            return false;
        const CInstallJob::Answer held = CInstallJob::FindDatabaseFile(from);
        if (held == CInstallJob::Answer::Unknown)
            Fail(to + ": the path does not fit the system's limit");
        return held != CInstallJob::Answer::No;
    }

    // The destination folder of a package folder: false (and a failure) when
    // something else than a folder stands there; a missing one would be made.
    bool Destination(const std::string& to) {
        std::string path = to;
        platform::AddTrailingSeparator(path);
        platform::FolderListing listing;
        if (listing.Open(path) || platform::LookUpPath(to) == platform::PathState::Absent)
            return true;
        Fail(to + (listing.Failed() ? ": " + platform::LastErrorText()
                                    : ": not a folder, where the package has one"));
        return false;
    }

    void Listed(Listing listing, const std::string& source) {
        if (listing == Listing::Failed)
            Fail("the package folder " + source + " cannot be listed");
    }

    // As the copy's search: whether the target holds a file newer than the
    // package's anywhere below (a unit .PAK of the target's left out); what
    // cannot be listed counts as newer.
    bool HasNewer(const std::string& source, const std::string& destination) {
        bool found = false;
        const Listing listing = ForEachEntry(
            source, destination,
            [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                if (entry.isFolder)
                    found = !CInstallJob::HasPakFile(to) && HasNewer(from, to);
                else
                    found = platform::CompareFiles(from, to) == platform::FileComparison::Newer;
                return !found;
            });
        return found || listing == Listing::Failed;
    }

    // The answer to "overwrite the newer files?" for a file or a folder.
    bool Approved(bool newer) {
        if (!newer || overwriteNewer)
            return true;
        ++result.kept;
        return false;
    }

    // A folder copied whole (CopyTree): the database-file rule only.
    void Tree(const std::string& source, const std::string& destination) {
        Listed(ForEachEntry(
                   source, destination,
                   [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                       if (entry.isFolder) {
                           if (Destination(to))
                               Tree(from, to);
                       } else if (!HeldBack(from, to)) {
                           File(from, to);
                       }
                       return !Failed();
                   }),
               source);
    }

    // A unit (a folder with its .PAK, in the package or the target) is
    // copied whole after the newer-folder question. False when `from` is no
    // unit; an unknown answer fails.
    bool Unit(const std::string& from, const std::string& to) {
        const CInstallJob::Answer inSource = CInstallJob::FindPakFile(from);
        const CInstallJob::Answer inTarget = CInstallJob::FindPakFile(to);
        if (inSource == CInstallJob::Answer::Yes || inTarget == CInstallJob::Answer::Yes) {
            if (Approved(HasNewer(from, to)))
                Tree(from, to);
            return true;
        }
        if (inSource == CInstallJob::Answer::Unknown || inTarget == CInstallJob::Answer::Unknown) {
            Fail(to + ": the path does not fit the system's limit");
            return true;
        }
        return false;
    }

    // A folder approved, or not, as a whole ("Protocol", "Manual"): its own
    // files pass without the database-file rule, its folders are units or
    // copied whole.
    void ApprovedTree(const std::string& source, const std::string& destination, bool approved) {
        Listed(ForEachEntry(
                   source, destination,
                   [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                       if (!entry.isFolder) {
                           if (approved)
                               File(from, to);
                       } else if (Destination(to) && !Unit(from, to) && approved) {
                           Tree(from, to);
                       }
                       return !Failed();
                   }),
               source);
    }

    // The package tree by the dialog's rules (CopyPackageTree).
    void PackageTree(const std::string& source, const std::string& destination) {
        Listed(ForEachEntry(
                   source, destination,
                   [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                       if (!entry.isFolder) {
                           if (!HeldBack(from, to) &&
                               Approved(platform::CompareFiles(from, to) == platform::FileComparison::Newer))
                               File(from, to);
                       } else if (!Destination(to) || Unit(from, to)) {
                       } else if (platform::EqualsNoCase(entry.name, "Protocol")) {
                           ApprovedTree(from, to, Approved(HasNewer(from, to)));
                       } else if (platform::EqualsNoCase(entry.name, "Manual")) {
                           if (request.installManual && HasInstalledManual(to))
                               ApprovedTree(from, to, Approved(HasNewer(from, to)));
                       } else {
                           PackageTree(from, to);
                       }
                       return !Failed();
                   }),
               source);
    }

    const InstallRequest& request;
    const bool overwriteNewer;
    TargetPreview result;
};

} // namespace

TargetPreview PreviewTarget(const InstallRequest& request, bool overwriteNewer) {
    return Preview(request, overwriteNewer).Run();
}
