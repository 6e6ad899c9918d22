/*
 * Turns a static control into a link: subclassing prepares address, font, size, tool tip and
 * cursor, and a reflected click passes the stored address to OpenLink. The address and the tip
 * text are separate, so SetTipText does not change what a click opens. Mouse moves drive a hover
 * state that is held together with the mouse capture.
 */
#include "installer/ui/LinkText.h"

#include "installer/resources/resource.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "window/Dialog.h"

namespace {
constexpr unsigned kLinkTool = 1;
}

// Before the window exists only the address is stored; PreSubclassWindow later gives it to the
// tool tip.
void CLinkText::SetLinkUrl(const char* address, bool updateTip) {
    linkUrl = address ? address : "";
    if (updateTip && Exists()) {
        FitToText();
        toolTip.UpdateTipText(*this, kLinkTool, linkUrl);
    }
}

void CLinkText::SetLinkUrl(const std::string& address, bool updateTip) {
    SetLinkUrl(address.c_str(), updateTip);
}

void CLinkText::SetLinkUrl(unsigned stringId, bool updateTip) {
    SetLinkUrl(platform::LoadText(stringId), updateTip);
}

void CLinkText::SetTipText(const char* text) {
    if (!Exists())
        return;
    FitToText();
    toolTip.UpdateTipText(*this, kLinkTool, text ? text : "");
}

void CLinkText::SetTipText(const std::string& text) {
    SetTipText(text.c_str());
}
void CLinkText::SetTipText(unsigned stringId) {
    SetTipText(platform::LoadText(stringId));
}

int CLinkText::OpenLink(const char* address, int show) {
    // A click passes linkUrl's own buffer, so the copy keeps the text valid should linkUrl change
    // while the message box is open.
    const std::string text = address ? address : "";
    int result = platform::OpenAddress(text, show);
    // The next mouse move therefore starts a new hover and takes the capture again.
    hovering = false;
    // An address that is not opened (not a web address, or no user to open
    // it as) is shown, so that it can still be read and copied.
    if (result == platform::kAddressNotOpened)
        window::MessageBox(this, text, platform::LoadText(IDS_MESSAGE_CAPTION), platform::kMbIconInformation);
    return result;
}

void CLinkText::FitToText() {
    if (!Exists())
        return;
    window::Rect r = GetRectInParent();
    window::Size text = linkFont.MeasureText(*this, GetWindowText());
    unsigned long style = GetStyle();
    if (style & window::kSsCenterImage) {
        // Trims both edges equally, rounding down: height 20 with text 13 gives d = 3 and a final
        // height of 14.
        int d = (r.Height() - text.cy) / 2;
        r.top += d;
        r.bottom -= d;
    } else {
        r.bottom = r.top + text.cy;
    }
    if (style & window::kSsCenter) {
        int d = (r.Width() - text.cx) / 2;
        r.left += d;
        r.right -= d;
    } else if (style & window::kSsRight) {
        r.left = r.right - text.cx;
    } else {
        r.right = r.left + text.cx;
    }
    MoveTo(r);
}

// The order matters: the address must be settled before the tool tip takes it, the font applied
// before the caption is measured, and the control fitted before its client rectangle becomes the
// tip's area.
void CLinkText::PreSubclassWindow() {
    // Without SS_NOTIFY a static control sends no click notification, and OnReflectedCommand would
    // not see clicks.
    SetStyle(GetStyle() | window::kSsNotify);
    if (linkUrl.empty())
        linkUrl = GetWindowText();
    if (linkFont.CreateUnderlinedFrom(*this))
        linkFont.ApplyTo(*this);
    FitToText();
    if (toolTip.Create(*this))
        toolTip.AddTool(*this, kLinkTool, GetClientRect(), linkUrl);
    window::SetClassCursor(*this, IDC_POINTING_HAND);
    StaticText::PreSubclassWindow();
}

bool CLinkText::PreTranslateMessage(const window::Message& message) {
    toolTip.RelayEvent(message);
    return StaticText::PreTranslateMessage(message);
}

bool CLinkText::OnReflectedCommand(int code) {
    if (code != window::kStnClicked)
        return false;
    OpenLink(linkUrl.c_str(), window::kSwShow);
    return true;
}

bool CLinkText::OnReflectedCtlColor(window::ControlColours& colours) {
    colours.textColour = linkColour;
    colours.transparent = true;
    return true;
}

void CLinkText::OnMouseMove(window::Point point) {
    if (!hovering) {
        hovering = true;
        Redraw();
        // With the capture, moves outside the control still arrive here, which is how the end of
        // the hover is noticed.
        SetCapture();
    } else if (!GetClientRect().Contains(point)) {
        hovering = false;
        ReleaseCapture();
        Redraw();
    }
}
