/*
 * Rebuilds in memory the trees a power cut or a kill would leave and hands them to the caller's
 * callbacks. Replay feeds the record line by line to a Model holding two trees: the current one
 * takes every change at once, the durable one only what a sync covers. After the mount line, the
 * trees are walked from the root into CutStates. Order matters: an inode must be introduced by a
 * root, base, create or mkdir line before another line can name it.
 */
#include "Replay.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace powercut {

namespace {

// Two hex digits make one byte, so "4a2e" gives "J.". A lone "-" stands for the empty name, which
// would otherwise leave a gap between the fields of a line.
std::string Unhex(const std::string& hex) {
    if (hex == "-")
        return std::string();
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// For a folder only `entries` counts, for a file only `data`. Entries hold node ids, so two hard
// links are two names with one id and share their bytes.
struct Node {
    bool folder = false;
    std::map<std::string, long> entries;
    std::string data;
};

// The nodes by our own id (backing inode numbers are used again once freed).
struct Tree {
    // Removing a name leaves its node here: an open handle may still write to it, and the durable
    // tree may still name it.
    std::map<long, Node> nodes;
};

// Keeps only a reference to the data stream, so the stream must outlive the model.
class Model {
public:
    explicit Model(std::ifstream& data) : data(data) {}

    // Unknown inodes give -1, which no node can have, as ids count up from 1.
    long Id(unsigned long long inode) const {
        const auto found = ids.find(inode);
        return found == ids.end() ? -1 : found->second;
    }
    // Points the inode at a new id even if it had one. Say inode 50 was id 3 and is used again:
    // later lines reach id 4, while a durable name can still lead to id 3 and its old bytes.
    long Fresh(unsigned long long inode, bool folder) {
        const long id = next++;
        ids[inode] = id;
        isFolder[id] = folder;
        current.nodes[id].folder = folder;
        return id;
    }
    std::string Bytes(long long at, long long size) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        data.seekg(at);
        data.read(&bytes[0], size);
        return bytes;
    }

    // Applies one line; false when it cannot be understood.
    bool Apply(const std::string& line, bool& changedDurable) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        changedDurable = false;
        if (op == "root") {
            unsigned long long inode = 0;
            in >> inode;
            root = Fresh(inode, true);
            // The root needs no sync to exist; every walk starts from it.
            durable.nodes[root].folder = true;
            return true;
        }
        if (op == "mounted")
            return true;
        if (op == "base-dir" || op == "base-file" || op == "create" || op == "mkdir" || op == "link") {
            unsigned long long parent = 0, inode = 0;
            std::string name;
            in >> parent >> name >> inode;
            const long p = Id(parent);
            if (p < 0 || !in)
                return false;
            // A link must find the node already there; a fresh one would split the bytes the two
            // names share.
            long id = op == "link" ? Id(inode) : Fresh(inode, op == "base-dir" || op == "mkdir");
            if (id < 0)
                return false;
            current.nodes[p].entries[Unhex(name)] = id;
            if (op == "base-file") {
                long long at = 0, size = 0;
                in >> at >> size;
                current.nodes[id].data = Bytes(at, size);
            }
            // Base lines come before any operation of the run, so copying the parent's whole list
            // of names makes nothing durable too early.
            if (op.compare(0, 5, "base-") == 0) {
                durable.nodes[p].entries = current.nodes[p].entries;
                durable.nodes[id] = current.nodes[id];
            }
            return true;
        }
        if (op == "unlink") {
            unsigned long long parent = 0;
            std::string name;
            in >> parent >> name;
            const long p = Id(parent);
            // A name that is not there means the model and the record disagree, and the replay
            // stops.
            return p >= 0 && current.nodes[p].entries.erase(Unhex(name)) == 1;
        }
        if (op == "rename" || op == "exchange") {
            unsigned long long fromParent = 0, toParent = 0;
            std::string fromName, toName;
            in >> fromParent >> fromName >> toParent >> toName;
            const long a = Id(fromParent), b = Id(toParent);
            if (a < 0 || b < 0)
                return false;
            auto& from = current.nodes[a].entries;
            auto& to = current.nodes[b].entries;
            const auto moved = from.find(Unhex(fromName));
            if (moved == from.end())
                return false;
            // The id is taken out before the erase, which ends the iterator's life. `from` and
            // `to` may be the same map, when the rename stays within one folder.
            const long id = moved->second;
            if (op == "exchange") {
                const auto other = to.find(Unhex(toName));
                if (other == to.end())
                    return false;
                moved->second = other->second;
                other->second = id;
                return true;
            }
            from.erase(moved);
            to[Unhex(toName)] = id;
            return true;
        }
        if (op == "write") {
            unsigned long long inode = 0;
            long long offset = 0, at = 0, size = 0;
            in >> inode >> offset >> at >> size;
            const long id = Id(inode);
            if (id < 0 || !in)
                return false;
            std::string& bytes = current.nodes[id].data;
            // A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte file
            // make it 7 long, with bytes 3 and 4 zero.
            if (bytes.size() < static_cast<std::size_t>(offset + size))
                bytes.resize(static_cast<std::size_t>(offset + size), '\0');
            bytes.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(size), Bytes(at, size));
            return true;
        }
        if (op == "truncate") {
            unsigned long long inode = 0;
            long long size = 0;
            in >> inode >> size;
            const long id = Id(inode);
            if (id < 0 || !in)
                return false;
            current.nodes[id].data.resize(static_cast<std::size_t>(size), '\0');
            return true;
        }
        if (op == "fsync" || op == "fsyncdir") {
            unsigned long long inode = 0;
            in >> inode;
            const long id = Id(inode);
            if (id < 0 || !in)
                return false;
            // The first sync makes the durable node. If no durable name leads to it yet, its data
            // is kept but no walk shows it.
            Node& kept = durable.nodes[id];
            const Node& now = current.nodes[id];
            kept.folder = now.folder;
            // A file's sync keeps its data; a folder's its names.
            if (now.folder) {
                // Only this folder's names are kept. After a rename from A to B, syncing B alone
                // shows the file in both, syncing A alone in neither.
                changedDurable = kept.entries != now.entries;
                kept.entries = now.entries;
            } else {
                changedDurable = kept.data != now.data;
                kept.data = now.data;
            }
            return true;
        }
        if (op == "syncfs") {
            durable = current;
            changedDurable = true;
            return true;
        }
        return false;
    }

    CutState Durable() const {
        CutState state;
        Walk(durable, root, "", state);
        return state;
    }
    CutState Current() const {
        CutState state;
        Walk(current, root, "", state);
        return state;
    }

private:
    // Follows names, so a node no name reaches is left out. A folder whose node is absent from
    // this tree is listed but empty.
    void Walk(const Tree& tree, long id, const std::string& prefix, CutState& state) const {
        const auto node = tree.nodes.find(id);
        if (node == tree.nodes.end())
            return;
        for (const auto& [name, child] : node->second.entries) {
            const std::string path = prefix + name;
            if (isFolder.at(child)) {
                state.folders.insert(path);
                Walk(tree, child, path + "/", state);
            } else {
                // The name was synced but the data never was: the file shows up empty.
                const auto kept = tree.nodes.find(child);
                state.files[path] = kept == tree.nodes.end() ? std::string() : kept->second.data;
            }
        }
    }

    std::ifstream& data;
    std::map<unsigned long long, long> ids;
    // Kept apart from the trees, because a durable name can lead to a node that the durable tree
    // does not hold.
    std::map<long, bool> isFolder;
    Tree current;
    Tree durable;
    long next = 1;
    long root = 0;
};

} // namespace

// Stops at the first line it cannot apply, with `ok` still false; the callbacks may have run for
// earlier lines by then.
ReplaySummary Replay(const std::string& log,
                     const std::function<void(const CutState&, int cutAfter, bool last)>& visit,
                     const std::function<void(const CutState&, int killAfter)>& visitKill) {
    ReplaySummary summary;
    std::ifstream in(log);
    std::ifstream data(log + ".data", std::ios::binary);
    if (!in || !data) {
        summary.failure = "no record at " + log;
        return summary;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    Model model(data);
    bool mounted = false;
    CutState last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool changed = false;
        if (!model.Apply(lines[i], changed)) {
            summary.failure = "cannot replay line " + std::to_string(i + 1) + ": " + lines[i];
            return summary;
        }
        // Lines up to the mount only build the starting tree and are not counted as operations.
        // That tree is visited as cut 0.
        if (!mounted) {
            if (lines[i] == "mounted") {
                mounted = true;
                last = model.Durable();
                ++summary.states;
                visit(last, 0, false);
            }
            continue;
        }
        ++summary.operations;
        if (visitKill)
            visitKill(model.Current(), summary.operations);
        const bool end = i + 1 == lines.size();
        if (changed) {
            CutState now = model.Durable();
            // A sync can change a durable node without changing what is seen, as with a file whose
            // name is not durable yet.
            if (!(now == last)) {
                last = std::move(now);
                ++summary.states;
                visit(last, summary.operations, end);
                continue;
            }
        }
        // The last operation is visited even when it changed nothing durable, so that the caller
        // gets one call with `last` set. It does not count as a new state.
        if (end)
            visit(last, summary.operations, true);
    }
    if (!mounted) {
        summary.failure = "the record never got to the mount";
        return summary;
    }
    // With no operations the starting state is visited a second time, now as the last.
    if (summary.operations == 0)
        visit(last, 0, true);
    summary.ok = true;
    return summary;
}

} // namespace powercut
