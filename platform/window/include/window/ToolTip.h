// A tool tip window owned by one control, with tools identified by number.
#pragma once

#include <string>

#include "window/Window.h"

namespace window {

class ToolTip : public Window {
public:
    ~ToolTip() override; // destroys the tool tip window
    // A tool tip owned by `owner`, no extra styles. False when it could not be made.
    bool Create(Window& owner);
    bool AddTool(Window& window, unsigned toolId, const Rect& rect, const std::string& text);
    // TTM_UPDATETIPTEXT.
    void UpdateTipText(Window& window, unsigned toolId, const std::string& text);
    std::string GetText(Window& window, unsigned toolId) const;
    // TTM_RELAYEVENT with the message.
    void RelayEvent(const Message& message);
    void DestroyWindow();
};

} // namespace window
