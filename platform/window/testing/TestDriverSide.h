// What each side provides for the test driver. Internal to the window-testing library.
#pragma once

#include <string>

#include "window/TestDriver.h"

namespace window {
namespace driverside {

WindowHandle TopDialog();
WindowHandle Item(WindowHandle dialog, int id); // null for a null dialog
bool Click(WindowHandle control);
bool ToggleCheck(WindowHandle list, int row);
bool SelectRow(WindowHandle list, int row);
bool MoveMouse(WindowHandle control, Point client);
int Pump();
// The driver starts and stops driving this thread: on Windows the pump
// actions run from platform::PumpMessages through SetMessagePump.
void Install();
void Uninstall();
ControlState ReadControl(WindowHandle control);
DialogState ReadDialog(WindowHandle dialog);
unsigned ClassCursor(WindowHandle dialog, const std::string& className);
int Redraws(WindowHandle control);
std::string ToolTipText(WindowHandle owner, unsigned toolId);

} // namespace driverside
} // namespace window
