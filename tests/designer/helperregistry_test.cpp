// The control-helper registry and its collection by the plug-in object.
#include <memory>
#include <string>
#include <vector>

#include "android/plugin/paplugin.h"
#include "android/designer/helperregistry.h"
#include "android/designer/widgethelpers.h"
#include "tests/android/fakeowner.h"
#include <gtest/gtest.h>

namespace {

// A helper known only by its name.
class NamedHelper : public CWCHelperBase {
public:
    // info_ points into name_, so it depends on name_ being declared first and therefore built
    // first.
    explicit NamedHelper(const char16_t* name) : name_(name), info_{name_.c_str(), 0, nullptr} {}
    const HELPER_INFO* GetHelperInfo() override { return &info_; }

private:
    // Holds its own copy of the text, so the caller's string may be temporary.
    std::u16string name_;
    HELPER_INFO info_;
};

// A helper's handle is its registry index plus one, shifted left by 16: index 1 gives 2 << 16. A
// name splits into a base and a trailing version number. A newer version of a base takes over that
// base's slot and handle. An older version, a name with no version, and a null pointer all change
// nothing, and such helpers keep handle 0.
TEST(HelperRegistryTest, NewerVersionsReplaceOlderOnes) {
    CControlHelperRegistry registry;
    NamedHelper view(u"layout_helper.View.1"), text1(u"layout_helper.TextView.1"), text2(u"layout_helper.TextView.2"),
        text1_late(u"layout_helper.TextView.1"), text3(u"layout_helper.TextView.3"), bare(u"layout_helper.TextView"),
        other(u"layout_helper.TextViewX.1");
    registry.RegisterControlHelper(&view);
    registry.RegisterControlHelper(&text1);
    ASSERT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(view.GetHelperId(), 1u << 16);
    EXPECT_EQ(text1.GetHelperId(), 2u << 16);

    // Version 2 of TextView replaces version 1 in place, so the count stays 2.
    registry.RegisterControlHelper(&text2);  // takes index 1 and its handle
    ASSERT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(registry.GetAt(1), &text2);
    EXPECT_EQ(text2.GetHelperId(), 2u << 16);

    registry.RegisterControlHelper(&text1_late);  // older: nothing changes
    EXPECT_EQ(registry.GetAt(1), &text2);
    EXPECT_EQ(text1_late.GetHelperId(), 0u);

    // Without a trailing number there is no version to compare, so the helper is not registered.
    registry.RegisterControlHelper(&bare);  // no version: ignored
    registry.RegisterControlHelper(nullptr);
    EXPECT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(bare.GetHelperId(), 0u);

    // TextViewX only shares a prefix with TextView, so the bases differ and it gets a new slot.
    // Because of this, TextView.3 still lands at index 1 and leaves TextViewX alone at index 2.
    registry.RegisterControlHelper(&other);  // another base name of a longer length
    EXPECT_EQ(registry.GetCount(), 3);
    EXPECT_EQ(other.GetHelperId(), 3u << 16);
    registry.RegisterControlHelper(&text3);
    EXPECT_EQ(registry.GetAt(1), &text3);
    EXPECT_EQ(registry.GetAt(2), &other);
}

// Once kMaxHelpers bases are held, a new base is refused with handle 0, but a newer version of a
// held base still replaces it. Here h5.2 takes index 5 and handle (5 + 1) << 16.
TEST(HelperRegistryTest, FullRegistryTakesNoNewNames) {
    CControlHelperRegistry registry;
    std::vector<std::unique_ptr<NamedHelper>> helpers(size_t(CControlHelperRegistry::kMaxHelpers));
    for (int i = 0; i < CControlHelperRegistry::kMaxHelpers; ++i) {
        // Names run h0.1, h1.1 and so on, giving each its own base at version 1.
        std::string n = "h" + std::to_string(i) + ".1";
        // Widens the ASCII name character by character; the temporary's text is copied into the
        // helper's own string.
        helpers[size_t(i)] = std::make_unique<NamedHelper>(std::u16string(n.begin(), n.end()).c_str());
        registry.RegisterControlHelper(helpers[size_t(i)].get());
    }
    ASSERT_EQ(registry.GetCount(), CControlHelperRegistry::kMaxHelpers);
    EXPECT_EQ(helpers.back()->GetHelperId(), uint32_t(CControlHelperRegistry::kMaxHelpers) << 16);
    NamedHelper extra(u"extra.1"), newer(u"h5.2");
    registry.RegisterControlHelper(&extra);
    EXPECT_EQ(registry.GetCount(), CControlHelperRegistry::kMaxHelpers);
    EXPECT_EQ(extra.GetHelperId(), 0u);
    registry.RegisterControlHelper(&newer);  // a newer version still replaces
    EXPECT_EQ(registry.GetAt(5), &newer);
    EXPECT_EQ(newer.GetHelperId(), 6u << 16);
}

// Another plug-in that offers one helper of its own.
class HelperPlugin : public CComObject {
public:
    // Answers a query for IComWinControlHelper with its one helper.
    explicit HelperPlugin(const char16_t* name = u"layout_helper.TextView.2") : helper(name) {}
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComWinControlHelper>(&helper, name);
    }
    NamedHelper helper;
};

// The plug-in is itself the helper group, offering its five helpers from view at index 0 to
// frame_layout at index 4. Once the owner lists it alongside the other plug-in and all plug-ins
// have loaded, the registry still holds five: the other plug-in's TextView.2 replaces the TextView
// at index 2 and takes its handle, 3 << 16. UnloadLib empties the registry.
TEST(HelperRegistryTest, PluginCollectsItsOwnAndOtherPluginsHelpers) {
    CPAComLibPlugin plugin;
    CComObject* object = &plugin;
    IComWinControlHelperGroup* group = gQueryInterface<IComWinControlHelperGroup>(object);
    ASSERT_EQ(group, static_cast<IComWinControlHelperGroup*>(&plugin));
    ASSERT_EQ(group->GetHelperCount(), 5);
    CWidgetHelperSet& own = plugin.GetWidgetHelpers();
    EXPECT_EQ(group->GetHelper(0), &own.view);
    EXPECT_EQ(group->GetHelper(4), &own.frame_layout);

    HelperPlugin other;
    CFakeOwner owner;
    // The plug-in appears in the owner's list under its own name as well.
    owner.plugins.push_back({u"zerin.plugin.mobile.android.1", object});
    owner.plugins.push_back({u"test.plugin.helpers.1", &other});
    plugin.Initialize(u"", &owner);
    plugin.OnAllPluginsLoaded();
    const CControlHelperRegistry& registry = plugin.GetControlHelperRegistry();
    ASSERT_EQ(registry.GetCount(), 5);
    EXPECT_EQ(registry.GetAt(0), &own.view);
    EXPECT_EQ(registry.GetAt(2), &other.helper);  // the newer TextView
    EXPECT_EQ(other.helper.GetHelperId(), 3u << 16);
    EXPECT_EQ(own.frame_layout.GetHelperId(), 5u << 16);
    plugin.UnloadLib();
    EXPECT_EQ(registry.GetCount(), 0);
}

// The build reads control definitions against the same helpers as the
// designer: a control another plug-in's helper serves designs and builds.
TEST(HelperRegistryTest, TheBuildAndTheDesignerShareTheHelpers) {
    // Gauge is a base none of the plug-in's own helpers use, so it adds a sixth entry instead of
    // replacing one.
    CPAComLibPlugin plugin;
    HelperPlugin other(u"layout_helper.Gauge.1");
    CFakeOwner owner;
    owner.plugins.push_back({u"zerin.plugin.mobile.android.1", static_cast<CComObject*>(&plugin)});
    owner.plugins.push_back({u"test.plugin.helpers.1", &other});
    plugin.Initialize(u"", &owner);
    int64_t count = 0;
    // Before OnAllPluginsLoaded, only the plug-in's own five helpers come back.
    IComWinControlHelper* const* helpers = plugin.GetControlHelpers(count);  // before the registry is filled
    ASSERT_EQ(count, 5);
    EXPECT_EQ(helpers[0], &plugin.GetWidgetHelpers().view);
    plugin.OnAllPluginsLoaded();
    helpers = plugin.GetControlHelpers(count);
    ASSERT_EQ(count, 6);
    // After loading, the build gets the registry's own array, so the build and the designer see
    // the same helpers in the same order.
    EXPECT_EQ(helpers, plugin.GetControlHelperRegistry().GetHelpers());
    EXPECT_EQ(helpers[5], &other.helper);
    plugin.UnloadLib();
}

// OnAllPluginsLoaded needs no Initialize to register the plug-in's own helpers: linear_layout sits
// at index 3 with handle 4 << 16.
TEST(HelperRegistryTest, PluginWithoutHostRegistersItsOwnHelpers) {
    CPAComLibPlugin plugin;
    plugin.OnAllPluginsLoaded();
    const CControlHelperRegistry& registry = plugin.GetControlHelperRegistry();
    ASSERT_EQ(registry.GetCount(), 5);
    EXPECT_EQ(registry.GetAt(3), &plugin.GetWidgetHelpers().linear_layout);
    EXPECT_EQ(plugin.GetWidgetHelpers().linear_layout.GetHelperId(), 4u << 16);
}

}  // namespace
