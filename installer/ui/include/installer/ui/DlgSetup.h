// CDlgSetup: the setup dialog of dialog mode (template 101).
//
// It finds the targets behind CDlgInit's progress window, shows them in the
// check list with the package's title, explanation and support link, and
// installs the package into the checked targets (OnInstall / RunInstall).
// It owns the installs of a run (engine/InstallTarget.h): it turns their
// questions into message boxes and advances the bar through StepProgress.
//
// The /p mode does not make one: it calls the same install operation itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/discovery/TargetList.h"
#include "installer/engine/JobOwner.h"
#include "installer/ui/LinkText.h"
#include "installer/ui/ListCtrlEx.h"
#include "window/Button.h"
#include "window/Dialog.h"
#include "window/ProgressBar.h"
#include "window/StaticText.h"

class CPackageSettings;
struct PackageSignature;

class CDlgSetup : public window::Dialog, public JobOwner, private ICheckOwner {
public:
    // `exeFolder` is the installer's own folder (InstallerFolder()), which
    // holds the package.
    explicit CDlgSetup(std::string exeFolder, window::Window* parent = nullptr);
    ~CDlgSetup() override;

    // Who signed the package (the start's verification), for the line below
    // the explanation: the signer's name and organisation, or "not signed".
    // Before DoModal; without it the line says "not signed".
    void SetPackageSignature(const PackageSignature& signature);

    // The outcome of the last install run: 0 when every target succeeded, 3
    // when a target's copy failed, else 4 when a driver-database update
    // failed; 0 when no run has ended.
    std::int32_t GetResultCode() const { return resultCode; }

    // The row table: one record per list row.
    void FillTargetList(const TargetList& targets);
    // The first record with `excluded` clear whose listRow is `row`; null
    // when there is none.
    TargetInfo* FindTarget(int row);
    std::intptr_t OnCheckChanged();
    void OnCloseButton();
    void OnInstall();
    void RunInstall();
    void CountPackageFiles();

    // A modal message box owned by the dialog; `caption` null means the
    // installer's own caption (string 103). The id of the button pressed.
    int ShowMessage(const std::string& text, const char* caption, unsigned type);

    // JobOwner: string 107 or 120 with the path, Yes/No with No preselected.
    bool Ask(OwnerQuestion question, const std::string& path) override;
    void StepProgress() override;
    void DatabaseUpdateStarts(const std::string& displayName) override;

    std::int32_t CountFiles(const std::string& folder) const;

    bool IsFinished() const { return finished; }

    // Column 1 gets the list's width less the other columns' 314 pixels; a
    // narrower list still gets this much.
    static constexpr int kMinimumDestinationWidth = 20;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(window::DataExchange& exchange) override;
    bool OnButtonClicked(int id) override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                   std::intptr_t& result) override;

private:
    // ICheckOwner.
    bool MayCheckRow(int row) override;
    window::Window& CheckOwnerWindow() override { return *this; }
    void SelectionChanged() override { ShowSelectedReason(); }

    // The line below the list: the selected row's tip, empty without one.
    // Hidden, with the list at its full height, where the list shows the
    // current row's tip below its rows itself.
    void PrepareReasonLine();
    void ShowSelectedReason();

    void PrepareList();
    void ApplyPresentationSettings();
    void SetStatus(const std::string& text);

    // The progress bar of a run: positions count files and targets; a range
    // above the bar's 16-bit limit is scaled down so the bar still goes from
    // empty to full.
    void SetRunRange(std::int32_t total);
    void SetRunPosition(std::int32_t position);

    CListCtrlEx targetListCtrl;
    std::string guideText;
    window::ProgressBar progressBar;
    bool initialized = false;
    std::int32_t resultCode = 0;
    bool running = false;
    bool abortRequested = false;
    bool finished = false;
    // The last run ended on the user's Cancel: Close ends with IDCANCEL
    // without asking again.
    bool runCancelled = false;
    std::string exeFolder;
    std::vector<TargetInfo> rowTable;
    window::Button installButton;
    std::string statusText;
    window::Button closeButton;
    std::string explanationText;
    std::string signerText;
    CLinkText supportLink;
    window::StaticText reasonLine;

    std::int32_t runTotal = 0;
    std::int32_t runPosition = 0;
};
