/*
 * Forwards every UI-service call to whatever gGetUiServices returns at the moment of the call, so
 * code holding the forwarder follows any later gSetUiServices in this module.
 * gGetUiServicesForPlugins hands out one function-local static forwarder for the host's querier to
 * offer. gUseHostUiServices, run in a plug-in, queries the host for IComUIServices and installs
 * the result into the plug-in's own copy. It skips installing when the result is this module's own
 * forwarder.
 */
#include "foundation/hostuiservices.h"

namespace {

// Passes every call to the services installed in this module now.
class CForwardingUiServices final : public IComUIServices {
public:
    // The services are looked up again on each call rather than kept, so a swap made after a
    // plug-in installed the forwarder reaches that plug-in at once.
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override {
        return gGetUiServices()->ShowMessageBox(request);
    }
    void Beep(MessageBoxKind kind) override { gGetUiServices()->Beep(kind); }
    bool SetClipboardText(const std::u16string& text) override { return gGetUiServices()->SetClipboardText(text); }
    bool GetClipboardText(std::u16string& text) override { return gGetUiServices()->GetClipboardText(text); }
    bool GetMonitorRect(void* window, UI_RECT& rect) override { return gGetUiServices()->GetMonitorRect(window, rect); }
    UI_RECT GetPrimaryScreenRect() override { return gGetUiServices()->GetPrimaryScreenRect(); }
    void* GetParentWindow(void* window) override { return gGetUiServices()->GetParentWindow(window); }
    void MoveWindow(void* window, const UI_RECT& rect) override { gGetUiServices()->MoveWindow(window, rect); }
    bool IsKeyDown(int32_t virtual_key) override { return gGetUiServices()->IsKeyDown(virtual_key); }
    IOffscreenBuffer* CreateOffscreenBuffer() override { return gGetUiServices()->CreateOffscreenBuffer(); }
    bool SetClipboardData(const std::string& mime_type, const std::string& bytes,
                          const std::u16string& text) override {
        return gGetUiServices()->SetClipboardData(mime_type, bytes, text);
    }
    bool GetClipboardData(const std::string& mime_type, std::string& bytes) override {
        return gGetUiServices()->GetClipboardData(mime_type, bytes);
    }
    uint64_t GetClipboardSerial() override { return gGetUiServices()->GetClipboardSerial(); }
    bool HasClipboardText() override { return gGetUiServices()->HasClipboardText(); }
    bool HasClipboardData(const std::string& mime_type) override {
        return gGetUiServices()->HasClipboardData(mime_type);
    }
};

// A function-local static is built on first use and lives until the module unloads, so the address
// handed out stays the same and valid whatever services are installed later.
CForwardingUiServices& Forwarder() {
    static CForwardingUiServices forwarder;
    return forwarder;
}

}  // namespace

IComUIServices* gGetUiServicesForPlugins() { return &Forwarder(); }

bool gUseHostUiServices(IInterfaceQuerier* host) {
    IComUIServices* services = gQueryInterface<IComUIServices>(host);
    // A host whose querier answers nothing for "IComUIServices.1" leaves this module's services as
    // they were.
    if (!services) return false;
    // Installing this module's own forwarder would make it call itself.
    if (services != &Forwarder()) gSetUiServices(services);
    // True also when nothing was installed because the host handed back this module's own
    // forwarder.
    return true;
}
