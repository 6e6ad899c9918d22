/*
 * Keeps a check list in step with its owner. List changes arrive in OnReflectedItemChange, which
 * reports selection changes first, then restores the locked snapshot, takes back a vetoed check or
 * posts kCheckChangedMessage. SetLocked fills that snapshot, so rows must be inserted before it to
 * be frozen.
 */
#include "installer/ui/ListCtrlEx.h"

void CListCtrlEx::SetOwner(ICheckOwner* newOwner) {
    owner = newOwner;
    if (owner)
        SetExtendedStyle(0, GetExtendedStyle() | window::kLvsExInfoTip);
}

void CListCtrlEx::SetLocked(bool lock) {
    if (lock == locked)
        return;
    locked = lock;
    if (locked) {
        int count = GetItemCount();
        savedChecks.assign(count, 0);
        for (int row = 0; row < count; ++row)
            savedChecks[row] = GetCheck(row);
    }
}

int CListCtrlEx::InsertFittedColumn(const char* heading, int column, int subItem, unsigned mask, int format) {
    std::string text = heading ? heading : "";
    window::ListColumn c;
    c.mask = mask;
    c.format = format;
    c.width = GetStringWidth(text) + 15;
    c.text = text;
    if (mask & window::kLvcfSubItem)
        c.subItem = subItem == -1 ? column : subItem;
    return InsertColumn(column, c);
}

int CListCtrlEx::SetCell(int row, int column, const char* text, int image, int stateImage) {
    window::ListItem item;
    item.mask = window::kLvifText;
    item.item = row;
    item.subItem = column;
    item.text = text ? text : "";
    if (image != -1) {
        item.mask |= window::kLvifImage;
        item.image = image;
    }
    if (stateImage != -1) {
        item.mask |= window::kLvifState;
        // The state image index sits in bits 12 to 15 of the state, so index 2 becomes 0x2000; the
        // mask limits the change to those bits.
        item.state = static_cast<unsigned>(stateImage) << 12;
        item.stateMask = window::kLvisStateImageMask;
    }
    // A row must exist before its other cells can be set, so column 0 comes first. Its answer is a
    // row index, where 0 is success; from the other columns 0 means failure.
    if (column == 0)
        return InsertItem(item);
    return SetItem(item) ? 1 : 0;
}

bool CListCtrlEx::OnReflectedItemChange(const window::ItemChange& change) {
    if (change.subItem != 0)
        return true;
    if (owner && (change.changed & window::kLvifState) &&
        ((change.newState ^ change.oldState) & window::kLvisSelected))
        owner->SelectionChanged();
    int row = change.item;
    // Restoring a check raises another change for the row; by then its state equals the snapshot,
    // so the nesting ends there.
    if (locked) {
        // A row added after the lock has no snapshot and is left alone.
        if (row >= 0 && row < static_cast<int>(savedChecks.size()) && GetCheck(row) != savedChecks[row])
            SetCheck(row, savedChecks[row] != 0);
        return true;
    }
    if (owner && GetCheck(row) == 1 && !owner->MayCheckRow(row)) {
        // The unchecking comes back here as a change of its own and is posted then.
        SetCheck(row, false);
        return true;
    }
    if (owner)
        owner->CheckOwnerWindow().PostMessage(kCheckChangedMessage, 0, 0);
    return true;
}
