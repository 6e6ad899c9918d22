// CLinkText: a static text of a dialog shown as a hyperlink (control 1010 of
// the setup dialog). Underlined in a fixed blue on a transparent background,
// the pointing-hand cursor, a tool tip, and a click opens the address.
//
// The caption is never changed by the control. Until an address is set, the
// caption is the address: subclassing copies it into an empty address.
#pragma once

#include <string>

#include "window/StaticText.h"
#include "window/ToolTip.h"

class CLinkText : public window::StaticText {
public:
    // Stores the address (null stores an empty one). With `updateTip` and an
    // existing window, the control is fitted to its caption and the tool tip
    // shows the address.
    void SetLinkUrl(const char* address, bool updateTip);
    void SetLinkUrl(const std::string& address, bool updateTip);
    void SetLinkUrl(unsigned stringId, bool updateTip); // string resource `stringId`

    // With an existing window: fits the control to its caption and sets the
    // tool tip's text. Before the window exists the text is lost.
    void SetTipText(const char* text);
    void SetTipText(const std::string& text);
    void SetTipText(unsigned stringId);

    // Opens `address` in the browser (the platform's open-address fallback
    // included) and returns the result of the last launch, above 32 on
    // success. Ends the hover state without releasing the capture. An
    // address that the platform does not open (not http: or https:, or, run
    // as root, no user to open it as) is shown in a message box instead, and
    // platform::kAddressNotOpened returned.
    int OpenLink(const char* address, int show);

    // Resizes the window to its caption in the link font, keeping the edge
    // or centre that the alignment styles name.
    void FitToText();

    const std::string& LinkUrl() const { return linkUrl; }
    bool IsHovering() const { return hovering; }
    unsigned long LinkColour() const { return linkColour; }

protected:
    void PreSubclassWindow() override;
    bool PreTranslateMessage(const window::Message& message) override;
    bool OnReflectedCommand(int code) override;
    bool OnReflectedCtlColor(window::ControlColours& colours) override;
    void OnMouseMove(window::Point point) override;

private:
    bool hovering = false;
    unsigned long linkColour = window::Rgb(0, 0, 224);
    std::string linkUrl;
    window::Font linkFont;
    window::ToolTip toolTip;
};
