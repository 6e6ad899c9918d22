// CDlgInit: the configuration acquisition behind a small progress window
// (template 137: progress bar 1014 above the status text 1017).
//
// The setup dialog makes one without a parent, runs AcquireConfiguration,
// takes the targets with GetTargets and destroys the object. The window
// exists only while AcquireConfiguration runs; it has no handlers of its own.
#pragma once

#include <string>

#include "installer/discovery/SearchLogger.h"
#include "installer/discovery/SearchProgress.h"
#include "installer/discovery/TargetList.h"
#include "window/Dialog.h"
#include "window/ProgressBar.h"

class CDlgInit : public window::Dialog, private ISearchProgress {
public:
    // `exeFolder` is the installer's own folder, which holds Install.INI.
    explicit CDlgInit(std::string exeFolder, window::Window* parent = nullptr);

    // Reads Install.INI, shows the window titled "<string 108> - <caption>"
    // with string 139 under the bar, runs the search that SearchMethod names
    // while the bar advances, sorts the list, and destroys the window. False,
    // with an empty list, when Install.INI is missing or the window cannot be
    // made; true otherwise, whatever the search found.
    bool AcquireConfiguration();
    // Copies of all records, in list order, appended to `targets`.
    void GetTargets(TargetList& targets) const;
    const std::string& ExeFolder() const { return exeFolder; }

protected:
    void DoDataExchange(window::DataExchange& exchange) override;

private:
    bool Begin(const std::string& packageCaption) override;
    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    int GetPos() const override;

    // The run log's "target" lines; the search hears of it only while the
    // log is on.
    CSearchLogger searchLogger;
    window::ProgressBar progressBar;
    TargetList targets;
    std::string exeFolder;
    std::string statusText;
};
