// The control case of the planting test: a program that imports COMCTL32.dll
// and VERSION.dll the ordinary way, at load time. DLLs planted beside it run
// before main(), which shows that the test's set-up does plant them.
#include <windows.h>

#include <commctrl.h>

int main() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    DWORD ignored = 0;
    const bool ran = InitCommonControlsEx(&controls) && GetFileVersionInfoSizeA("kernel32.dll", &ignored) > 0;
    return ran ? 0 : 1;
}
