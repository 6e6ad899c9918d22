/*
 * Runs the installer's own search with a recorder attached and turns the outcome into report
 * entries. CheckDiscovery first makes sure that the settings and the Uninstall key can be read,
 * then starts the search, which calls DecisionRecorder back for the copies it leaves out or
 * accepts. The recorder writes the former into report.dropped and queues the application numbers
 * of the latter by display name. Afterwards the found records move into report.targets, each
 * taking its number from those queues, and JudgeTargets runs last because it compares install
 * folders across the finished list. The recorder holds references to the settings and the report,
 * so both must outlive it.
 */
#include "DiscoveryCheck.h"

#include "installer/engine/InstallJournal.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "installer/discovery/NameMatching.h"
#include "installer/discovery/SearchObserver.h"
#include "installer/discovery/TargetSearch.h"
#include "installer/discovery/UninstallReader.h"
#include "installer/engine/EngineHelpers.h"
#include "installer/engine/PackageTree.h"
#include "installer/engine/TargetRules.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/VersionNumber.h"
#include "platform/RegistryStatus.h"

namespace {

// Turns each decision into a dropped entry with a message that says what
// exactly decided it, read through the same settings the search used.
class DecisionRecorder : public ISearchObserver {
public:
    DecisionRecorder(CPackageSettings& settings, CheckReport& report) : settings(settings), report(report) {}

    void OnDecision(unsigned app, const UninstallEntry& entry, SearchDecision decision) override {
        report.dropped.push_back({app, entry.subkey, entry.displayName, SearchDecisionCode(decision),
                                  Explain(app, entry, decision)});
        // This decision gets an error on top of its dropped entry: the copy stays on offer
        // although its install fails, and the cause lies in the package's settings, so the problem
        // is filed under Install.INI.
        if (decision == SearchDecision::NoSourceFolder)
            report.Error("no-source-folder", "Install.INI", "Install@" + std::to_string(app),
                         std::string("SRCCount"),
                         "the installed copy " + Quoted(entry.displayName) + " (subkey " +
                             Quoted(entry.subkey) + ") gets no source folder: " + NoSourceReason(app, entry) +
                             "; the installer offers it and fails its install");
    }

    // A copy without an install folder is offered as the searches find
    // it; its install fails, so the report lists it among those left out.
    void OnTarget(unsigned app, const UninstallEntry& entry, const TargetInfo& target) override {
        // Queues the number under the display name, the key by which TakeApplication finds it
        // again. If applications 0 and 2 both accept "Foo", the queue holds 0, 2, and the first
        // "Foo" of the sorted list takes 0, the second 2.
        accepted[target.displayName].push_back(app);
        if (target.installFolder.empty())
            report.dropped.push_back({app, entry.subkey, entry.displayName, "no-install-folder",
                                      "the Uninstall entry has no InstallLocation: the installer offers the "
                                      "copy and fails its install"});
    }

    // The application of each record of the sorted list: the sort is stable,
    // so records of one name keep the order in which they were accepted.
    unsigned TakeApplication(const std::string& displayName) {
        std::deque<unsigned>& apps = accepted[displayName];
        // Indexing the map creates an empty queue for a name that was not recorded, and front() on
        // an empty deque is undefined, so such a name gets 0.
        if (apps.empty())
            return 0;
        const unsigned app = apps.front();
        apps.pop_front();
        return app;
    }

private:
    // Why SelectSourceFolder gave no folder for the copy's version.
    std::string NoSourceReason(unsigned app, const UninstallEntry& entry) {
        const std::uint8_t number = static_cast<std::uint8_t>(app);
        const std::uint32_t version = VersionNumber(entry.displayVersion);
        // Shows the number beside the text because the ranges are compared with the number, which
        // a reader could not otherwise relate to the version string.
        const std::string shown = Quoted(entry.displayVersion) + " (" + std::to_string(version) + ")";
        // The cap keeps a huge SRCCount in the settings from making this loop run on through
        // sections beyond kNumberCount.
        const unsigned count = std::min(settings.ReadSourceCount(number), CPackageSettings::kNumberCount);
        for (unsigned m = 0; m < count; ++m) {
            const SourceVersionRange range =
                settings.ReadSourceVersionRange(number, static_cast<std::uint8_t>(m));
            // The range includes its lower end and excludes its upper one, and an upper end of 0
            // means no limit: with 100 and 200, version 199 is held and 200 is not; with 100 and
            // 0, both are. Since this runs only for copies that got no folder, a section that does
            // hold the version leaves its empty SRC as the reason.
            if (version >= range.supportVerOld &&
                (range.supportVerLast == 0 || version < range.supportVerLast))
                return "the source section Install@" + std::to_string(app) + "SRC" + std::to_string(m) +
                       " holds version " + shown + " but its SRC is empty";
        }
        return "no source section's range holds version " + shown;
    }

    std::string Explain(unsigned app, const UninstallEntry& entry, SearchDecision decision) {
        const std::uint8_t number = static_cast<std::uint8_t>(app);
        switch (decision) {
        case SearchDecision::NoMatch: {
            std::vector<std::string> tokens;
            settings.ReadSearchStrings(number, tokens);
            std::vector<std::string> missing;
            for (const std::string& token : tokens)
                if (!TokenOccurs(token, entry.displayName))
                    missing.push_back(token);
            // Without tokens the missing list is empty too, so this case needs its own message
            // before the list is put into a sentence.
            if (tokens.empty())
                return "the application has no search token";
            // Names just the tokens that failed: for "Foo" and "Bar" against the display name "Foo
            // Suite", the message lists "Bar" alone.
            const std::string list = QuotedList(missing);
            return missing.size() == 1 ? "search token " + list + " does not occur in the display name"
                                       : "search tokens " + list + " do not occur in the display name";
        }
        case SearchDecision::Excluded: {
            std::vector<std::string> tokens;
            settings.ReadExcludeStrings(number, tokens);
            for (const std::string& token : tokens)
                if (TokenOccurs(token, entry.displayName))
                    return "exclude token " + Quoted(token) + " occurs in the display name";
            return "an exclude token occurs in the display name";
        }
        case SearchDecision::TooOld:
            return "version " + Quoted(entry.displayVersion) + " (" +
                   std::to_string(VersionNumber(entry.displayVersion)) + ") is below SupportVersion (" +
                   std::to_string(settings.ReadSupportVersion(number)) + ")";
        case SearchDecision::Duplicate:
            return "its install folder and its display name are already listed";
        case SearchDecision::NoSourceFolder:
            return NoSourceReason(app, entry) +
                   ": the copy is offered with no source folder, and its install fails";
        case SearchDecision::GuidNotFound:
            return "no Uninstall subkey " + Quoted(entry.subkey) + " with a DisplayName";
        }
        // The switch has no default, so a compiler can warn about a decision added without a case;
        // until it has one, its dropped entry would carry an empty message.
        return std::string();
    }

    CPackageSettings& settings;
    CheckReport& report;
    std::map<std::string, std::deque<unsigned>> accepted;
};

// Subkeys that the display-name search never sees, because the reader
// skips a subkey without a DisplayName.
void ReportUnnamedSubkeys(CheckReport& report) {
    CUninstallReader uninstall;
    // Returns without a report entry because CheckDiscovery has already reported a key that does
    // not open, before the search began.
    if (!uninstall.Open())
        return;
    std::vector<UninstallEntry> entries;
    std::vector<std::string> unnamed;
    uninstall.Enumerate(entries, &unnamed);
    for (const std::string& name : unnamed)
        report.dropped.push_back({std::nullopt, name, std::string(), "no-display-name",
                                  "the subkey has no usable DisplayName, so no search looks at it"});
}

} // namespace

void JudgeTargets(const std::string& packageFolder, CheckReport& report) {
    // Runs parallel to report.targets: folders[i] belongs to targets[i], so the index that
    // EarlierSameFolder returns can be used on either.
    std::vector<std::string> folders;
    for (const CheckTarget& checked : report.targets)
        folders.push_back(checked.target.installFolder);
    for (std::size_t i = 0; i < report.targets.size(); ++i) {
        CheckTarget& checked = report.targets[i];
        const TargetInfo& target = checked.target;
        const std::string copy = Quoted(target.displayName) + " in " + Quoted(target.installFolder);
        const int earlier = EarlierSameFolder(folders, i);
        // A negative result means that no earlier copy has this folder. With folders X, Y, X, the
        // third copy gets index 0, and the warning names the first copy as the one that is
        // installed.
        if (earlier >= 0) {
            const std::string& first = report.targets[static_cast<std::size_t>(earlier)].target.displayName;
            checked.failure = SameFolderReason(first);
            checked.installedBefore = true;
            report.Warning("same-install-folder", kMachineFile, std::nullopt, std::nullopt,
                           "the installed copies " + Quoted(first) + " and " + copy +
                               " share one install folder: the installer installs it once, for " +
                               Quoted(first));
            // A repeated folder is not put to TargetProblem: its failure text already holds the
            // same-folder reason, and installedBefore marks it as no real failure.
            continue;
        }
        checked.failure = TargetProblem(packageFolder, target.installFolder, target.sourceFolder, false);
        // A copy without a source folder is already an error of Install.INI (no-source-folder).
        if (!checked.failure.empty() && !target.sourceFolder.empty())
            report.Error("copy-fails", kMachineFile, std::nullopt, std::nullopt,
                         "the installed copy " + copy + " cannot be installed: " + checked.failure +
                             "; the installer fails it with nothing copied");
    }
}

void CheckDiscovery(const std::string& packageFolder, CheckReport& report) {
    CPackageSettings settings;
    if (!LocateInstallIni(settings, packageFolder))
        return;
    const std::string registryProblem = platform::MachineRegistryProblem();
    if (!registryProblem.empty()) {
        report.Error("no-registry", kMachineFile, std::nullopt, std::nullopt,
                     registryProblem + ": the check cannot say which installed copies the installer offers");
        return;
    }
    CUninstallReader uninstall;
    // Opened only as a probe, so that a missing key is reported as such and does not look like a
    // machine on which nothing matched.
    if (!uninstall.Open()) {
        report.Error("no-registry", kMachineFile, std::nullopt, std::nullopt,
                     std::string("the registry has no key HKEY_LOCAL_MACHINE\\") +
                         CUninstallReader::kUninstallPath +
                         " that the installer can open: it would find no installed software");
        return;
    }
    uninstall.Close();
    QuietProgress progress;
    DecisionRecorder recorder(settings, report);
    TargetList targets;
    SearchTargets(settings, targets, progress, &recorder);
    // Subkeys without a name matter only to the search by display name; under another method,
    // listing them would explain nothing about its result.
    if (settings.ReadSearchMethod() == SearchMethod::DisplayName)
        ReportUnnamedSubkeys(report);
    // Must walk the list in its sorted order, because each TakeApplication call uses up one queued
    // number of that name.
    for (TargetInfo& target : targets) {
        target.fileCount = CountPackageFiles(packageFolder, target.sourceFolder);
        const unsigned app = recorder.TakeApplication(target.displayName);
        // Read before the push below, which moves the record away and leaves its strings
        // unspecified.
        const std::uint64_t kept = KeptBytes(target.installFolder);
        report.targets.push_back({app, std::move(target), std::string(), false, kept});
    }
    JudgeTargets(packageFolder, report);
}
