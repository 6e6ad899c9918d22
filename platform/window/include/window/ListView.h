// A list view (SysListView32) in report view: columns, rows of cells, item
// states with the check box as state image (1 unchecked, 2 checked).
//
// A change of an item's state or text sends LVN_ITEMCHANGED to the parent,
// which offers it to this object first (OnReflectedItemChange), also when
// the change comes from one of the calls below.
#pragma once

#include <string>

#include "window/Window.h"

namespace window {

struct ListColumn {
    unsigned mask = 0; // kLvcf* bits
    int format = kLvcfmtLeft;
    int width = 0;
    std::string text;
    int subItem = 0;
};

struct ListItem {
    unsigned mask = 0; // kLvif* bits
    int item = 0;
    int subItem = 0;
    std::string text;
    int image = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
};

class ListView : public Window {
public:
    unsigned GetExtendedStyle() const;
    // LVM_SETEXTENDEDLISTVIEWSTYLE; mask 0 sets all bits.
    void SetExtendedStyle(unsigned mask, unsigned style);
    // LVM_GETSTRINGWIDTHA: the text's width in pixels in the list's font.
    int GetStringWidth(const std::string& text) const;
    // LVM_INSERTCOLUMNA: the new column's index, or -1.
    int InsertColumn(int index, const ListColumn& column);
    bool SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // LVM_INSERTITEMA: the new row's index, or -1.
    int InsertItem(const ListItem& item);
    // LVM_SETITEMA: non-zero on success.
    bool SetItem(const ListItem& item);
    bool SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    int GetItemCount() const;
    bool DeleteAllItems();
    unsigned GetItemState(int item, unsigned mask) const;
    bool SetItemState(int item, unsigned state, unsigned mask);
    // CListCtrl::GetCheck: the state image index minus 1 (1, 0, or -1 without
    // a check box).
    int GetCheck(int item) const;
    // CListCtrl::SetCheck: state image 2 or 1.
    bool SetCheck(int item, bool checked);
    // A row's tip: a text about the whole row, empty for none. Windows shows
    // it as the row's info tip (LVN_GETINFOTIP, with LVS_EX_INFOTIP); the
    // terminal on the lines below the list while the row is current.
    bool SetItemTip(int item, const std::string& text);
    std::string GetItemTip(int item) const;
    // True where the list itself shows the current row's tip on lines below
    // its rows (the terminal); false where the tip shows only while the
    // pointer rests on the row (Windows).
    bool ShowsTipBelowRows() const;
};

} // namespace window
