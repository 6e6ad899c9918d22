// CListCtrlEx: the check list of the setup dialog (control 1000).
//
// On top of the list view it tells its owner about every change while
// unlocked (WM_USER+100 posted, both parameters 0), takes away a check that
// the owner does not allow, and freezes all check states while locked. The
// list-view notification is consumed and never reaches the dialog.
#pragma once

#include <vector>

#include "window/ListView.h"

// The message posted to the owner after every accepted change.
constexpr unsigned kCheckChangedMessage = window::kWmUser + 100;

// What the list needs of its owner (the setup dialog), and no more: the list
// knows no dialog of its own.
class ICheckOwner {
public:
    virtual ~ICheckOwner() = default;
    // The veto: false takes a user's check away again.
    virtual bool MayCheckRow(int row) = 0;
    // The window that receives kCheckChangedMessage.
    virtual window::Window& CheckOwnerWindow() = 0;
    // A row became selected or lost its selection, locked or not.
    virtual void SelectionChanged() {}
};

class CListCtrlEx : public window::ListView {
public:
    // Not owned; may be null (then nothing is posted and nothing vetoed).
    // A non-null owner also turns on LVS_EX_INFOTIP.
    void SetOwner(ICheckOwner* owner);
    // Locking takes a snapshot of every row's check state; a repeated lock
    // keeps the first one. Unlocking restores nothing.
    void SetLocked(bool lock);
    // A column as wide as its heading plus 15 pixels; `subItem` -1 stands for
    // the column index when `mask` holds LVCF_SUBITEM. The new index or -1.
    int InsertFittedColumn(const char* heading, int column, int subItem, unsigned mask, int format);
    // Column 0 inserts a new row at `row`; other columns set that cell's text.
    // `image` and `stateImage` -1 for none. The list's answer.
    int SetCell(int row, int column, const char* text, int image, int stateImage);

protected:
    bool OnReflectedItemChange(const window::ItemChange& change) override;

private:
    ICheckOwner* owner = nullptr;
    bool locked = false;
    // Check state of each row when the lock was taken (1, 0, -1), as long as the list was.
    std::vector<int> savedChecks;
};
