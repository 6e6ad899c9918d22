#include "window/Dialog.h"

#include "platform/MessageBox.h"
#include "window/Native.h"

namespace window {

void DataExchange::Control(int id, Window& control) {
    if (!control.Exists())
        control.SubclassDlgItem(id, dialog);
}

void DataExchange::Text(int id, std::string& text) {
    WindowHandle item = dialog.GetDlgItem(id);
    if (!item)
        return;
    if (saving)
        text = native::GetText(item);
    else
        native::SetText(item, text);
}

Dialog::Dialog(unsigned templateId, Window* parent) : parent(parent), templateId(templateId) {}

Dialog::~Dialog() {
    DestroyWindow();
}

std::intptr_t Dialog::DoModal() {
    if (Exists())
        return -1;
    ending = false;
    modalResult = -1;
    return DialogSide::RunModal(*this);
}

bool Dialog::Create() {
    if (Exists())
        return false;
    ending = false;
    return DialogSide::CreateModeless(*this);
}

void Dialog::EndDialog(std::intptr_t result) {
    ending = true;
    modalResult = result;
    if (Exists())
        DialogSide::End(*this, result);
}

bool Dialog::DestroyWindow() {
    if (!Exists()) {
        handle = nullptr;
        return false;
    }
    return DialogSide::Destroy(*this);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange exchange(*this, saveAndValidate);
    DoDataExchange(exchange);
    return true;
}

int Dialog::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return DialogSide::ShowMessageBox(this, text, caption, flags);
}

WindowHandle Dialog::GetDlgItem(int id) const {
    return Exists() ? native::GetDlgItem(handle, id) : nullptr;
}

bool Dialog::HandleInitDialog() {
    return OnInitDialog();
}

bool Dialog::HandleCommand(WindowHandle from, int id, int code) {
    if (from) {
        Window* control = native::GetWrapper(from);
        if (control && control != this && control->OnReflectedCommand(code))
            return true;
    }
    return OnCommand(id, code);
}

bool Dialog::HandleItemChange(WindowHandle from, const ItemChange& change) {
    Window* control = from ? native::GetWrapper(from) : nullptr;
    return control && control != this && control->OnReflectedItemChange(change);
}

bool Dialog::HandleCtlColor(WindowHandle from, ControlColours& colours) {
    Window* control = from ? native::GetWrapper(from) : nullptr;
    return control && control != this && control->OnReflectedCtlColor(colours);
}

void Dialog::HandleShowWindow(bool show, unsigned status) {
    OnShowWindow(show, status);
}

bool Dialog::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                           std::intptr_t& result) {
    return OnMessage(message, wParam, lParam, result);
}

bool Dialog::WalkPreTranslate(const Message& message) {
    for (WindowHandle w = message.window; w; w = native::GetParent(w)) {
        Window* wrapper = native::GetWrapper(w);
        if (wrapper && wrapper->PreTranslateMessage(message))
            return true;
        if (w == handle)
            break;
    }
    return false;
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    UpdateData(true);
    EndDialog(platform::kIdOk);
}

void Dialog::OnCancel() {
    EndDialog(platform::kIdCancel);
}

bool Dialog::OnCommand(int id, int code) {
    if (code == kBnClicked)
        return OnButtonClicked(id);
    return false;
}

bool Dialog::OnButtonClicked(int id) {
    if (id == platform::kIdOk) {
        OnOK();
        return true;
    }
    if (id == platform::kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::OnShowWindow(bool, unsigned) {}

bool Dialog::OnMessage(unsigned, std::uintptr_t, std::intptr_t, std::intptr_t&) {
    return false;
}

void Dialog::DoDataExchange(DataExchange&) {}

void DialogSide::AttachDialog(Dialog& dialog, WindowHandle window) {
    dialog.Attach(window);
}
void DialogSide::DetachDialog(Dialog& dialog) {
    dialog.Detach();
}

int MessageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags) {
    return DialogSide::ShowMessageBox(owner, text, caption, flags);
}

} // namespace window
