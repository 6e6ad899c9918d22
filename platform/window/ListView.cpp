#include "window/ListView.h"

namespace window {

// The check box is the state image: 1 unchecked, 2 checked, 0 none.
int ListView::GetCheck(int item) const {
    return static_cast<int>(GetItemState(item, kLvisStateImageMask) >> 12) - 1;
}

bool ListView::SetCheck(int item, bool checked) {
    return SetItemState(item, (checked ? 2u : 1u) << 12, kLvisStateImageMask);
}

} // namespace window
