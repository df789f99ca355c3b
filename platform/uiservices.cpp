/*
 * Holds the process-wide services pointer and the headless services that answer while none is
 * installed. gGetUiServices reads the atomic pointer and falls back to a CHeadlessUiServices built
 * on first use, so callers never get null, and gSetUiServices swaps the pointer. The headless
 * services keep a clipboard inside the process under a mutex and paint into memory buffers. They
 * share the unattended writer to standard error with the Qt message boxes.
 */
#include "platform/uiservices.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wtext.h"

namespace {

// A surface of 32-bit pixels in memory.
class CMemoryOffscreenBuffer final : public IOffscreenBuffer {
public:
    void* EnsureSize(int32_t cx, int32_t cy) override {
        if (cx < 1 || cy < 1) return nullptr;
        // Each dimension grows to the larger of the old and the asked size, and the whole block is
        // zeroed, so painted pixels are lost: 100×50 then 80×70 gives 100×70. The product is taken
        // in size_t.
        if (cx > width_ || cy > height_ || pixels_.empty()) {
            width_ = std::max(cx, width_);
            height_ = std::max(cy, height_);
            pixels_.assign(size_t(width_) * size_t(height_), 0);
        }
        return pixels_.data();
    }
    void ReleaseBitmap() override {
        pixels_.clear();
        // shrink_to_fit gives the memory back; clear alone would keep the capacity.
        pixels_.shrink_to_fit();
        width_ = height_ = 0;
    }
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }

private:
    std::vector<uint32_t> pixels_;
    int32_t width_ = 0, height_ = 0;
};

// Without a user interface: a clipboard inside the process, no monitors,
// message boxes on standard error answered without waiting, no beep, no key
// held down.
class CHeadlessUiServices final : public IUiServices {
public:
    bool SetClipboardText(const std::u16string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        clipboard_ = text;
        // Setting text drops any bytes, so GetClipboardData then fails for every type.
        data_type_.clear();
        data_.clear();
        ++serial_;
        return true;
    }
    bool GetClipboardText(std::u16string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        text = clipboard_;
        return true;
    }
    bool SetClipboardData(const std::string& mime_type, const std::string& bytes,
                          const std::u16string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The given text replaces the old text even when it is empty, and an empty text then reads
        // as no text in HasClipboardText.
        clipboard_ = text;
        data_type_ = mime_type;
        data_ = bytes;
        ++serial_;
        return true;
    }
    bool GetClipboardData(const std::string& mime_type, std::string& bytes) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // An empty data_type_ means no bytes are held, so an empty mime_type never matches.
        if (data_type_.empty() || data_type_ != mime_type) return false;
        bytes = data_;
        return true;
    }
    uint64_t GetClipboardSerial() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return serial_;
    }
    bool HasClipboardText() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !clipboard_.empty();
    }
    bool HasClipboardData(const std::string& mime_type) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !data_type_.empty() && data_type_ == mime_type;
    }
    bool GetMonitorRect(void*, UI_RECT&) override { return false; }
    UI_RECT GetPrimaryScreenRect() override { return UI_RECT{}; }
    void* GetParentWindow(void*) override { return nullptr; }
    void MoveWindow(void*, const UI_RECT&) override {}
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override { return gShowMessageBoxUnattended(request); }
    void Beep(MessageBoxKind) override {}
    bool IsKeyDown(int32_t) override { return false; }
    IOffscreenBuffer* CreateOffscreenBuffer() override { return gCreateMemoryOffscreenBuffer(); }

private:
    std::mutex mutex_;
    uint64_t serial_ = 1;
    std::u16string clipboard_;
    std::string data_type_;  // empty: no bytes
    std::string data_;
};

CHeadlessUiServices& Headless() {
    // A function-local static, built on the first call; the language makes that first construction
    // happen once even across threads.
    static CHeadlessUiServices headless;
    return headless;
}

std::atomic<IUiServices*> g_services{nullptr};

}  // namespace

int gUnattendedMessageBoxAnswer(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::YesNo: return MESSAGE_BOX_NO;
    case MessageBoxButtons::YesNoCancel: return MESSAGE_BOX_CANCEL;
    default: return MESSAGE_BOX_OK;
    }
}

int gShowMessageBoxUnattended(const MESSAGE_BOX_REQUEST& request) {
    std::string caption = gUtf16ToUtf8(request.caption ? request.caption : u"");
    std::string text = gUtf16ToUtf8(request.text ? request.text : u"");
    // Captions such as "错误: " end in their own separator.
    const char* separator = caption.empty() || caption.back() == ' ' ? "" : " ";
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), separator, text.c_str());
    return gUnattendedMessageBoxAnswer(request.buttons);
}

IOffscreenBuffer* gCreateMemoryOffscreenBuffer() { return new CMemoryOffscreenBuffer; }

IUiServices* gGetUiServices() {
    IUiServices* s = g_services.load(std::memory_order_acquire);
    return s ? s : &Headless();
}

IUiServices* gSetUiServices(IUiServices* services) {
    IUiServices* old = g_services.exchange(services, std::memory_order_acq_rel);
    // Answering the headless services instead of null lets a caller put back whatever it replaced
    // by passing the answer to this function again.
    return old ? old : &Headless();
}
