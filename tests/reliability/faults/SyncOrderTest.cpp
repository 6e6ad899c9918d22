// The order in which a /p run makes its work durable, from the calls the
// preloaded library records (tool/IoFaults.cpp, QUARNEL_FAULT_RECORD): no
// file gets its name before a sync that covers its data, the marker is made
// only after every name is synced, and the marker's own name is synced
// before the run ends. Then a power cut after a run that reported success
// cannot take its files or its marker away.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FaultRuns.h"

using namespace faults;

namespace {

struct OrderFindings {
    std::vector<std::string> violations;
    int names = 0;
    int syncs = 0;
    int replaced = 0; // names given by a rename over an existing file
    bool markerMade = false;
};

std::string DeviceOf(const std::string& id) {
    return id.substr(0, id.find(':'));
}

OrderFindings CheckOrder(const std::string& recordFile) {
    OrderFindings found;
    std::set<std::string> dirty;       // files with data not yet synced
    std::set<std::string> openFolders; // folders with names not yet synced
    std::ifstream in(recordFile);
    std::string line;
    std::string lastUnnamed;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string what, id;
        fields >> what >> id;
        if (what == "data") {
            dirty.insert(id);
        } else if (what == "fsync") {
            dirty.erase(id);
            openFolders.erase(id);
        } else if (what == "syncfs") {
            ++found.syncs;
            for (auto* set : {&dirty, &openFolders})
                for (auto it = set->begin(); it != set->end();)
                    it = DeviceOf(*it) == id ? set->erase(it) : std::next(it);
        } else if (what == "unname") {
            std::string path;
            fields >> path;
            openFolders.insert(id);
            lastUnnamed = path;
        } else if (what == "name") {
            std::string folder, path;
            fields >> folder >> path;
            ++found.names;
            if (path.find(".quarnel-copy-") == std::string::npos &&
                lastUnnamed.find(".quarnel-copy-") != std::string::npos)
                ++found.replaced;
            lastUnnamed.clear();
            if (dirty.count(id))
                found.violations.push_back(path + " was named before its data was synced");
            if (path.size() >= 21 && path.compare(path.size() - 21, 21, "ProtocolInstaller.txt") == 0) {
                found.markerMade = true;
                for (const std::string& open : openFolders)
                    found.violations.push_back("the marker was made before the names in folder " + open +
                                               " were synced");
            }
            openFolders.insert(folder);
        }
    }
    if (found.markerMade)
        for (const std::string& open : openFolders)
            found.violations.push_back("the run ended before the names in folder " + open + " were synced");
    return found;
}

} // namespace

TEST(SyncOrder, EveryNameAfterItsDataAndTheMarkerAfterEveryName) {
    struct Case {
        const char* what;
        int extraFiles;
        const char* openFiles; // the run's limit; the batch keeps to half of it
    };
    for (const Case c : {Case{"one commit", 0, "0"}, Case{"commits at the descriptor cap", 300, "200"}}) {
        SCOPED_TRACE(c.what);
        HarnessFixture f;
        for (int i = 0; i < c.extraFiles; ++i)
            treefixtures::Put(f.package / ("SRC/Tavorin/Many/f" + std::to_string(i) + ".txt"), "many");
        const std::string record = f.scratch / "order.txt";
        const FaultRun run =
            RunWithFaults(f.program, f.target, f.targets.path(),
                          {{"QUARNEL_FAULT_RECORD", record}, {kOpenFilesLimit, c.openFiles}});
        ASSERT_EQ(run.exitCode, 0);

        const OrderFindings found = CheckOrder(record);
        EXPECT_TRUE(found.markerMade);
        // Four package files (and the extra ones), the new folders and
        // the marker; two files replace older ones.
        EXPECT_GE(found.names, 8 + c.extraFiles);
        EXPECT_GE(found.replaced, 2);
        // 300 files at 100 open at a time: at least three commits.
        EXPECT_GE(found.syncs, c.extraFiles > 0 ? 3 : 1);
        for (const std::string& v : found.violations)
            ADD_FAILURE() << v;
    }
}

TEST(SyncOrder, TheCheckFindsANameGivenBeforeItsSync) {
    // The checker itself, on a record where a copy is named too early and
    // the marker is made before a folder's names are synced.
    testsupport::TempFolder folder;
    const std::string record = folder / "order.txt";
    std::ofstream(record) << "data 1:10\n"
                             "name 1:10 1:2 a.txt\n"
                             "syncfs 1\n"
                             "data 1:11\n"
                             "fsync 1:11\n"
                             "name 1:11 1:3 b.txt\n"
                             "name 1:12 1:2 ProtocolInstaller.txt\n"
                             "fsync 1:2\n";
    const OrderFindings found = CheckOrder(record);
    ASSERT_EQ(found.violations.size(), 3u);
    EXPECT_EQ(found.violations[0], "a.txt was named before its data was synced");
    EXPECT_EQ(found.violations[1], "the marker was made before the names in folder 1:3 were synced");
    EXPECT_EQ(found.violations[2], "the run ended before the names in folder 1:3 were synced");
}
