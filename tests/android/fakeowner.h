// A host stand-in for the Android plug-in's tests: plug-in lookup from a
// list (or from a plug-in host), and the output lines it is given.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/wtext.h"
#include "tests/common/stubpluginowner.h"

// From foundation/textutil.h, whose name-character helpers clash with the
// program document's; declared here so that tests can include both this
// and the document model.
bool gVersionedNameSatisfies(const char16_t* offered, const char16_t* wanted);

class CFakeOwner : public CStubPluginOwner {
public:
    struct Line {
        int32_t kind;
        std::u16string text;
        std::u16string location;
        int64_t position = -1;
        int32_t page = 0;
    };

    CComObject* FindPluginById(const char16_t* id) override {
        if (find) return find(id);
        for (auto& [plugin_id, object] : plugins)
            if (gVersionedNameSatisfies(plugin_id.c_str(), id)) return object;
        return nullptr;
    }
    // Loads a plug-in module as the IDE does (it stays loaded: its object
    // outlives the plug-ins that use it) and offers its object under `id`;
    // false, with the reason in `error`, when it cannot be had.
    bool OfferModule(const std::string& module_path, const char16_t* id, std::string* error = nullptr) {
        void* module = dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        using GetObject = CComObject* (*)(int32_t*);
        auto get_object = module ? reinterpret_cast<GetObject>(dlsym(module, "GetComObject")) : nullptr;
        int32_t result = 0;
        CComObject* object = get_object ? get_object(&result) : nullptr;
        auto* lib = object ? gQueryInterface<IComLibLoadAndUnLoad>(object) : nullptr;
        if (!lib || !lib->LoadLib(nullptr)) {
            if (error) *error = module ? "the module's object did not load" : dlerror();
            return false;
        }
        plugins.emplace_back(id, object);
        return true;
    }
    int64_t GetPluginCount() override { return int64_t(plugins.size()); }
    CComObject* GetPlugin(int64_t index) override {
        return index >= 0 && index < GetPluginCount() ? plugins[size_t(index)].second : nullptr;
    }
    void OutputMessage(void*, const char16_t* location, int32_t page, int32_t kind, const char16_t* text,
                       int64_t position, intptr_t) override {
        lines.push_back({kind, text ? text : u"", location ? location : u"", position, page});
    }
    void UpdateOutputWindow(int32_t) override { ++updates; }
    uint32_t GetColor(int32_t) override { return 0; }
    uint32_t GetTipWindowMessage() override { return 0; }

    std::vector<std::pair<std::u16string, CComObject*>> plugins;
    std::function<CComObject*(const char16_t*)> find;  // replaces the list when set
    std::vector<Line> lines;
    int updates = 0;
};
