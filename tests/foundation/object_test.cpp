/*
 * Tests the name hash, hashed-name comparison, reference counting, class identity, interface
 * lookup by versioned id and a method-pointer event listener. The expected values give the hash
 * rule: each unit is added to five times the running value, narrow bytes count as signed and
 * UTF-16 units as unsigned. A non-empty result then gets its low bit set and its top bit cleared.
 * The globals g_destroyed and g_final count destructor and final-release calls, so the tests that
 * read them reset them first.
 */
#include <gtest/gtest.h>

#include "foundation/object.h"

namespace {

struct HashCase {
    const char* text;
    uint32_t hash;
};

// For example "AB" is 65 * 5 + 66 = 391, which is already odd; empty text stays 0 and gets no low
// bit.
TEST(NameHash, KnownValues) {
    const HashCase cases[] = {
        {"", 0},
        {"A", 65},
        {"AB", 391},
        {"Main", 0x318D},
    };
    for (const auto& c : cases) EXPECT_EQ(gNameHash(c.text), c.hash) << c.text;
}

TEST(NameHash, EightBitBytesCountAsSigned) {
    // 0xE4 as a signed char is -28: h = -28 -> (h | 1) & 0x7FFFFFFF
    const char name[] = "\xE4";
    uint32_t h = uint32_t(int32_t(-28));
    EXPECT_EQ(gNameHash(name), (h | 1u) & 0x7FFFFFFFu);
}

TEST(NameHash, Utf16UnitsCountUnsigned) {
    // 中 = U+4E2D, 文 = U+6587
    uint32_t h = 0x4E2Du * 5u + 0x6587u;
    EXPECT_EQ(gNameHash(u"中文"), (h | 1u) & 0x7FFFFFFFu);
    EXPECT_EQ(gNameHash(u"Main"), gNameHash("Main"));
    EXPECT_EQ(gNameHash(u""), 0u);
}

// Because hashes collide, gIsSameName must also compare length and text.
TEST(NameHash, EqualHashesAreToldApartByLengthAndText) {
    // "Ba" and "Af" collide: 66*5+97 = 427 = 65*5+102
    HASHED_NAME a = gMakeHashedName("Ba");
    HASHED_NAME b = gMakeHashedName("Af");
    ASSERT_EQ(a.hash, b.hash);
    EXPECT_FALSE(gIsSameName(a, b));
    HASHED_NAME c = gMakeHashedName("IComLibInfo.1");
    HASHED_NAME d = gMakeHashedName("IComLibInfo.2");
    // the versions differ only in the bit that the hash always sets
    EXPECT_EQ(c.hash, d.hash);
    EXPECT_FALSE(gIsSameName(c, d));
    HASHED_NAME e = gMakeHashedName("IComLibInfo.1");
    EXPECT_TRUE(gIsSameName(c, e));
}

// The aggregate order is text, length, hash; the same hash with different lengths never matches.
TEST(NameHash, SameHashDifferentLength) {
    HASHED_NAME a{"xy", 2, 12345};
    HASHED_NAME b{"xyz", 3, 12345};
    EXPECT_FALSE(gIsSameName(a, b));
}

// --- reference counting and class identity ---

int g_destroyed = 0;
int g_final = 0;

// The interface is found only by this exact versioned id.
struct IComTestThing {
    DECLARE_INTERFACE_ID("IComTestThing.1")
    virtual int Answer() = 0;
};

class CTestObject : public CComObject, public IComTestThing {
    DECLARE_CLASS_INFO(CTestObject, CComObject)
public:
    ~CTestObject() override { ++g_destroyed; }
    void OnFinalRelease() override { ++g_final; }
    int Answer() override { return 42; }
    // The own interface is tried first and any other name falls through to the base class; a
    // derived class needs this chain to answer its own interfaces.
    void* QueryInterface(const HASHED_NAME& name) override {
        if (void* p = gAnswerInterface<IComTestThing>(this, name)) return p;
        return CComObject::QueryInterface(name);
    }
};

class CDerivedObject : public CTestObject {
    DECLARE_CLASS_INFO(CDerivedObject, CTestObject)
};

// A new object starts with one reference, so AddRef makes 2. Release(1) returns 0 while references
// remain and 1 once the object is destroyed, and with that argument OnFinalRelease is called too.
TEST(ComObject, ReleaseDestroysAtZero) {
    g_destroyed = g_final = 0;
    auto* o = new CTestObject;
    o->AddRef();
    EXPECT_EQ(o->RefCount(), 2);
    EXPECT_EQ(o->Release(1), 0);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(o->Release(1), 1);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(g_final, 1);
}

// Plain Release destroys the object at the last reference but does not call OnFinalRelease.
TEST(ComObject, ReleaseWithoutFinalCall) {
    g_destroyed = g_final = 0;
    auto* o = new CTestObject;
    EXPECT_EQ(o->Release(), 1);
    EXPECT_EQ(g_final, 0);
    EXPECT_EQ(g_destroyed, 1);
}

// IsKindOf accepts every class named along the DECLARE_CLASS_INFO chain up to CComObject and
// nothing outside it.
TEST(ComObject, IsKindOfWalksTheChain) {
    auto* o = new CDerivedObject;
    EXPECT_TRUE(o->IsKindOf(gMakeHashedName("CComObject")));
    EXPECT_TRUE(o->IsKindOf(gMakeHashedName("CTestObject")));
    EXPECT_TRUE(o->IsKindOf(gMakeHashedName("CDerivedObject")));
    EXPECT_FALSE(o->IsKindOf(gMakeHashedName("CDiskFile")));
    EXPECT_STREQ(o->GetClassInfo().text, "CDerivedObject");
    EXPECT_EQ(o->ReservedSlot(), 2);
    o->Release();
}

// Only the exact versioned id answers: a later version or another interface gives null, and an
// answer adds no reference.
TEST(ComObject, QueryInterfaceByVersionedId) {
    auto* o = new CTestObject;
    IComTestThing* t = gQueryInterface<IComTestThing>(o);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Answer(), 42);
    EXPECT_EQ(o->QueryInterface(gMakeHashedName("IComTestThing.2")), nullptr);
    EXPECT_EQ(o->QueryInterface(gMakeHashedName("IComOther.1")), nullptr);
    EXPECT_EQ(o->RefCount(), 1);  // answers add no reference
    o->Release();
}

struct Counter {
    int total = 0;
    intptr_t OnEvent(int a, intptr_t user) {
        total += a * int(user);
        return total;
    }
    intptr_t OnOther(int a, intptr_t user) { return 0; }
};

TEST(EventListener, InvokePassesUserValueAndMatchesTarget) {
    Counter c, d;
    // The listener keeps the target, the method and the user value 10; Invoke(3) passes 3 and 10,
    // adding 30.
    CMethodEventListener1<Counter, int> l(&c, &Counter::OnEvent, 10);
    EXPECT_EQ(l.Invoke(3), 30);
    EXPECT_EQ(c.total, 30);
    // IsSame is true only when both the target object and the method match.
    EXPECT_TRUE(l.IsSame(&c, &Counter::OnEvent));
    EXPECT_FALSE(l.IsSame(&c, &Counter::OnOther));
    EXPECT_FALSE(l.IsSame(&d, &Counter::OnEvent));
}

}  // namespace
