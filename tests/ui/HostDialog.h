// Template 101 with the check list and the link bound, standing in for the
// setup dialog: it answers the list's veto from a table and records, for
// every WM_USER+100 it receives, the check states at that moment.
#pragma once

#include <vector>

#include "installer/resources/resource.h"
#include "installer/ui/LinkText.h"
#include "installer/ui/ListCtrlEx.h"
#include "window/Dialog.h"

class HostDialog : public window::Dialog, public ICheckOwner {
public:
    HostDialog() : Dialog(IDD_SETUP) {}

    CListCtrlEx list;
    CLinkText link;
    std::vector<bool> mayCheck;            // per row; rows beyond it may be checked
    std::vector<std::vector<int>> notices; // check states seen at each WM_USER+100

    bool MayCheckRow(int row) override { return row >= static_cast<int>(mayCheck.size()) || mayCheck[row]; }
    window::Window& CheckOwnerWindow() override { return *this; }

    std::vector<int> Checks() const {
        std::vector<int> checks;
        for (int row = 0; row < list.GetItemCount(); ++row)
            checks.push_back(list.GetCheck(row));
        return checks;
    }

    // Rows with the given texts, all unchecked, check boxes on.
    void FillRows(int count) {
        list.SetExtendedStyle(0, list.GetExtendedStyle() | window::kLvsExCheckBoxes |
                                     window::kLvsExFullRowSelect);
        list.InsertFittedColumn("Software", 0, -1, 15, window::kLvcfmtLeft);
        for (int row = 0; row < count; ++row)
            list.SetCell(row, 0, ("row " + std::to_string(row)).c_str(), -1, -1);
    }

protected:
    void DoDataExchange(window::DataExchange& exchange) override {
        exchange.Control(IDC_TARGET_LIST, list);
        exchange.Control(IDC_SUPPORT_LINK, link);
    }
    bool OnMessage(unsigned message, std::uintptr_t, std::intptr_t, std::intptr_t& result) override {
        if (message != kCheckChangedMessage)
            return false;
        notices.push_back(Checks());
        result = 0;
        return true;
    }
};
