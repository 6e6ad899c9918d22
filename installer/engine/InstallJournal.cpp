#include "installer/engine/InstallJournal.h"

#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/KeptFiles.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

const char* const kJournalFolder = ".quarnel-rollback";

namespace {

const char* const kJournalName = "journal";
const char* const kHeader = "quarnel journal 1\n";
const char* const kCommitted = "committed";

using Entry = InstallJournal::Entry;

// A path in one line: the bytes that would end or break it are escaped.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            out += code == "25" ? '%' : code == "0A" ? '\n' : '\r';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string WithSeparator(std::string folder) {
    platform::AddTrailingSeparator(folder);
    return folder;
}

std::string JournalRoot(const std::string& root) {
    return root + kJournalFolder + platform::Separator();
}

// The numbered journal folders of a target, oldest first.
std::vector<unsigned long> Generations(const std::string& journalRoot) {
    std::vector<unsigned long> found;
    platform::FolderListing listing;
    if (!listing.Open(journalRoot))
        return found;
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (!entry.isFolder || entry.name.empty() ||
            entry.name.find_first_not_of("0123456789") != std::string::npos || entry.name.size() > 9)
            continue;
        found.push_back(std::stoul(entry.name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string GenerationFolder(const std::string& journalRoot, unsigned long number) {
    return journalRoot + std::to_string(number) + platform::Separator();
}

std::string KeptPath(const std::string& generation, unsigned long kept) {
    return generation + std::to_string(kept);
}

struct Journal {
    bool whole = false; // the header is there: entries may follow
    bool updateDatabase = false;
    bool committed = false;
    std::vector<Entry> entries;
};

// Reads a journal; a last line without its line break was cut short by a
// kill and was never relied on.
Journal ReadJournal(const std::string& generation) {
    Journal journal;
    std::ifstream in(generation + kJournalName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.compare(0, std::string(kHeader).size(), kHeader) != 0)
        return journal;
    std::size_t at = std::string(kHeader).size();
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line == "database yes") {
            journal.updateDatabase = true;
            journal.whole = true;
        } else if (line == "database no") {
            journal.whole = true;
        } else if (line == kCommitted) {
            journal.committed = true;
        } else if (line.compare(0, 5, "made ") == 0) {
            journal.entries.push_back({Entry::Kind::Made, Unescape(line.substr(5)), 0});
        } else if (line.compare(0, 6, "added ") == 0) {
            journal.entries.push_back({Entry::Kind::Added, Unescape(line.substr(6)), 0});
        } else if (line.compare(0, 9, "replaced ") == 0) {
            const std::size_t space = line.find(' ', 9);
            if (space == std::string::npos)
                continue;
            journal.entries.push_back({Entry::Kind::Replaced, Unescape(line.substr(space + 1)),
                                       std::stoul(line.substr(9, space - 9))});
        }
    }
    return journal;
}

// Removes a journal folder: the journal first, so that what is left of a
// removal cut short is never taken for an install to undo.
bool RemoveGeneration(const std::string& generation) {
    const std::string journal = generation + kJournalName;
    if (platform::LookUpPath(journal) != platform::PathState::Absent &&
        (!platform::RemoveFile(journal) || !platform::SyncFolder(generation)))
        return false;
    std::vector<std::string> names;
    {
        platform::FolderListing listing;
        platform::FolderEntry entry;
        if (listing.Open(generation))
            while (listing.Next(entry))
                if (entry.name != "." && entry.name != "..")
                    names.push_back(entry.name);
    }
    for (const std::string& name : names)
        platform::RemoveFile(generation + name);
    std::string folder = generation;
    folder.pop_back();
    return platform::RemoveEmptyFolder(folder);
}

// The folder that holds `path`, with its separator.
std::string Parent(const std::string& path) {
    const std::size_t at = path.find_last_of(std::string(1, platform::Separator()) + "/");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// Puts back, newest first, what `entries` changed below `root`, with the kept
// files of `generation`; on success the journal folder goes.
RestoreOutcome RestoreEntries(const std::string& root, const std::string& generation,
                              const std::vector<Entry>& entries) {
    RestoreOutcome outcome;
    std::set<std::string> touched;
    const auto fail = [&](const std::string& path, const std::string& reason) {
        outcome.notRestored.push_back(path);
        if (outcome.why.empty())
            outcome.why = path + ": " + reason;
    };
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string path = root + it->path;
        touched.insert(Parent(path));
        switch (it->kind) {
        case Entry::Kind::Added:
            if (!platform::RemoveFile(path) && platform::LookUpPath(path) != platform::PathState::Absent)
                fail(path, platform::LastErrorText());
            break;
        case Entry::Kind::Replaced: {
            const std::string kept = KeptPath(generation, it->kept);
            // Missing: already put back by an earlier restore cut short.
            if (platform::LookUpPath(kept) != platform::PathState::Absent &&
                !platform::MoveFileBack(kept, path))
                fail(path, platform::LastErrorText());
            break;
        }
        case Entry::Kind::Made:
            platform::RemoveStaleCopies(WithSeparator(path));
            if (!platform::RemoveEmptyFolder(path) &&
                platform::LookUpPath(path) != platform::PathState::Absent)
                fail(path, "the folder is not empty or cannot be removed: " + platform::LastErrorText());
            break;
        }
    }
    for (const std::string& folder : touched)
        if (platform::LookUpPath(folder) == platform::PathState::Present && !platform::SyncFolder(folder))
            fail(folder, "what was put back could not be made durable: " + platform::LastErrorText());
    if (!outcome.notRestored.empty())
        return outcome;
    if (!RemoveGeneration(generation)) {
        outcome.why = generation + ": the journal could not be removed: " + platform::LastErrorText();
        outcome.notRestored.push_back(generation);
        return outcome;
    }
    // The journal folder goes with its last journal, as if no install had been.
    std::string journalRoot = JournalRoot(root);
    journalRoot.pop_back();
    if (platform::RemoveEmptyFolder(journalRoot))
        platform::SyncFolder(root);
    outcome.restored = true;
    return outcome;
}

std::string RestoreFailure(const RestoreOutcome& outcome) {
    std::string text = "an earlier install's journal could not be completed; not put back:";
    for (const std::string& path : outcome.notRestored)
        text += " " + path;
    return text + " (" + outcome.why + ")";
}

} // namespace

bool CompleteJournal(const std::string& installFolder, std::string& why) {
    const std::string root = WithSeparator(installFolder);
    const std::string journalRoot = JournalRoot(root);
    std::vector<unsigned long> generations = Generations(journalRoot);
    // Newest first: an install that had not committed is the newest, and is
    // rolled back; the newest committed one stays and everything older goes.
    bool keptOne = false;
    for (auto it = generations.rbegin(); it != generations.rend(); ++it) {
        const std::string generation = GenerationFolder(journalRoot, *it);
        const Journal journal = ReadJournal(generation);
        if (!keptOne && journal.whole && journal.committed) {
            keptOne = true;
            continue;
        }
        if (!keptOne && journal.whole) {
            const RestoreOutcome outcome = RestoreEntries(root, generation, journal.entries);
            if (!outcome.restored) {
                why = RestoreFailure(outcome);
                return false;
            }
            continue;
        }
        // Older than the one kept, or begun and cut short before it
        // recorded anything.
        if (!RemoveGeneration(generation)) {
            why = generation + ": an old journal could not be removed: " + platform::LastErrorText();
            return false;
        }
    }
    // A journal folder left empty (a run cut short as it made or removed
    // one) goes: the folder is then as if no install had been.
    if (!keptOne) {
        std::string folder = journalRoot;
        folder.pop_back();
        if (platform::RemoveEmptyFolder(folder))
            platform::SyncFolder(root);
    }
    return true;
}

bool InstallJournal::Begin(const std::string& installFolder, bool updateDatabase, std::string& failure) {
    root = WithSeparator(installFolder);
    database = updateDatabase;
    generation.clear();
    return CompleteJournal(installFolder, failure);
}

bool InstallJournal::Open() {
    if (!generation.empty())
        return true;
    const std::string journalRoot = JournalRoot(root);
    const std::vector<unsigned long> generations = Generations(journalRoot);
    const unsigned long number = generations.empty() ? 1 : generations.back() + 1;
    std::string folder = journalRoot;
    folder.pop_back();
    if (platform::LookUpPath(folder) == platform::PathState::Absent && !platform::MakeFolder(folder)) {
        why = "the rollback journal " + folder + " could not be made: " + platform::LastErrorText();
        return false;
    }
    const std::string made = GenerationFolder(journalRoot, number);
    std::string madePath = made;
    madePath.pop_back();
    if (!platform::MakeFolder(madePath) ||
        !platform::WriteNewFile(made + kJournalName,
                                std::string(kHeader) + (database ? "database yes\n" : "database no\n"))) {
        why = "the rollback journal " + made + " could not be made: " + platform::LastErrorText();
        return false;
    }
    generation = made;
    return true;
}

bool InstallJournal::Record(const Entry& entry, const std::string& line) {
    if (!Open())
        return false;
    entries.push_back(entry);
    unwritten += line + " " + Escape(entry.path) + "\n";
    return true;
}

namespace {

// `path` relative to `root`, or false when it is not below it or lies in
// the journal folder.
bool Relative(const std::string& root, const std::string& path, std::string& relative, std::string& why) {
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) {
        why = path + " is not in the install folder " + root;
        return false;
    }
    relative = path.substr(root.size());
    const std::size_t end = relative.find_first_of(std::string(1, platform::Separator()) + "/");
    if (platform::EqualsNoCase(relative.substr(0, end), kJournalFolder)) {
        why = path + ": the name " + kJournalFolder + " is kept for the installer's rollback journal";
        return false;
    }
    return true;
}

} // namespace

bool InstallJournal::BeforeFolder(const std::string& path) {
    std::string relative;
    if (!Relative(root, path, relative, why))
        return false;
    const platform::PathState state = platform::LookUpPath(path);
    if (state == platform::PathState::Present)
        return true;
    if (state == platform::PathState::Failed) {
        why = path + ": " + platform::LastErrorText();
        return false;
    }
    // A folder is made at once: its record is written before, so that a
    // kill never leaves one unrecorded. Its name, like the journal, is made
    // durable only before the copies give names (the batch syncs the
    // folders after that step).
    if (!Record({Entry::Kind::Made, relative, 0}, "made"))
        return false;
    if (platform::AppendToFile(generation + kJournalName, unwritten, false)) {
        unwritten.clear();
        unsynced = true;
        return true;
    }
    why = "the rollback journal could not be written: " + platform::LastErrorText();
    return false;
}

bool InstallJournal::BeforeReplace(const std::string& path) {
    std::string relative;
    if (!Relative(root, path, relative, why))
        return false;
    platform::EntryKind kind = platform::EntryKind::File;
    if (!platform::InspectPath(path, kind)) {
        if (platform::LookUpPath(path) != platform::PathState::Absent) {
            why = path + ": " + platform::LastErrorText();
            return false;
        }
        return Record({Entry::Kind::Added, relative, 0}, "added");
    }
    // What the copy cannot replace it leaves alone: nothing to keep.
    if (kind == platform::EntryKind::Folder || !platform::CanReplaceFile(path))
        return true;
    if (!Open())
        return false;
    const unsigned long kept = nextKept++;
    if (!platform::KeepFileAs(path, KeptPath(generation, kept))) {
        why = path + " could not be kept for a rollback: " + platform::LastErrorText();
        return false;
    }
    keptSinceDurable = true;
    entries.push_back({Entry::Kind::Replaced, relative, kept});
    unwritten += "replaced " + std::to_string(kept) + " " + Escape(relative) + "\n";
    return true;
}

bool InstallJournal::MakeDurable() {
    if (generation.empty() || (unwritten.empty() && !keptSinceDurable && !unsynced))
        return true;
    if (keptSinceDurable && !platform::SyncFolder(generation))
        return false;
    keptSinceDurable = false;
    if (!platform::AppendToFile(generation + kJournalName, unwritten, true))
        return false;
    unwritten.clear();
    unsynced = false;
    return true;
}

bool InstallJournal::Commit(std::string& failure) {
    // An install that changed nothing made no journal: the one before it
    // stays the one a rollback undoes.
    if (generation.empty())
        return true;
    if (!MakeDurable() ||
        !platform::AppendToFile(generation + kJournalName, std::string(kCommitted) + "\n", true)) {
        failure =
            "the rollback journal " + generation + " could not be written: " + platform::LastErrorText();
        return false;
    }
    const std::string journalRoot = JournalRoot(root);
    for (const unsigned long number : Generations(journalRoot)) {
        const std::string older = GenerationFolder(journalRoot, number);
        // An old journal that stays is removed by the next run.
        if (older != generation)
            RemoveGeneration(older);
    }
    return true;
}

JournalFirst::JournalFirst(InstallJournal& journal) {
    platform::SetBeforeNames([&journal] { return journal.MakeDurable(); });
}

JournalFirst::~JournalFirst() {
    platform::SetBeforeNames(nullptr);
}

RestoreOutcome InstallJournal::Restore() {
    if (generation.empty()) {
        RestoreOutcome untouched;
        untouched.restored = true; // nothing was changed
        return untouched;
    }
    // What was not written yet changed nothing on disk, but is put back too.
    MakeDurable();
    return RestoreEntries(root, generation, entries);
}

RollbackOutcome RollBackLastInstall(const std::string& installFolder) {
    RollbackOutcome outcome;
    std::string why;
    if (!CompleteJournal(installFolder, why)) {
        outcome.result = RollbackOutcome::Result::Failed;
        outcome.restore.why = why;
        return outcome;
    }
    const std::string root = WithSeparator(installFolder);
    const std::string journalRoot = JournalRoot(root);
    const std::vector<unsigned long> generations = Generations(journalRoot);
    if (generations.empty())
        return outcome;
    const std::string generation = GenerationFolder(journalRoot, generations.back());
    const Journal journal = ReadJournal(generation);
    if (!journal.whole || !journal.committed)
        return outcome;
    outcome.updateDatabase = journal.updateDatabase;
    outcome.restore = RestoreEntries(root, generation, journal.entries);
    outcome.result =
        outcome.restore.restored ? RollbackOutcome::Result::RolledBack : RollbackOutcome::Result::Failed;
    return outcome;
}

std::uint64_t KeptBytes(const std::string& installFolder) {
    const std::string journalRoot = JournalRoot(WithSeparator(installFolder));
    std::uint64_t bytes = 0;
    for (const unsigned long number : Generations(journalRoot)) {
        const std::string generation = GenerationFolder(journalRoot, number);
        for (const Entry& entry : ReadJournal(generation).entries) {
            if (entry.kind != Entry::Kind::Replaced)
                continue;
            std::ifstream kept(KeptPath(generation, entry.kept), std::ios::binary | std::ios::ate);
            if (kept)
                bytes += static_cast<std::uint64_t>(kept.tellg());
        }
    }
    return bytes;
}

RecordedInstall LastRecordedInstall(const std::string& installFolder) {
    RecordedInstall recorded;
    const std::string journalRoot = JournalRoot(WithSeparator(installFolder));
    const std::vector<unsigned long> generations = Generations(journalRoot);
    if (generations.empty())
        return recorded;
    const Journal journal = ReadJournal(GenerationFolder(journalRoot, generations.back()));
    if (!journal.whole)
        return recorded;
    recorded.state =
        journal.committed ? RecordedInstall::State::Completed : RecordedInstall::State::Unfinished;
    recorded.changes = journal.entries.size();
    return recorded;
}
