#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/rc4.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/elementgroupform.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdocfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveToBytes(IObjectSerialize& object) {
    CMemBuffer buffer(256 * 1024);  // large documents too grow in few steps
    CMemoryOutputStream out(buffer);
    EXPECT_TRUE(object.Save(out));
    EXPECT_TRUE(out.Flush());
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Loads into `doc`; answers the result and the stream's error code.
std::pair<bool, int32_t> LoadFromBytes(CPrgDocData* doc, const Bytes& bytes) {
    CMemoryInputStream in(bytes.data(), int64_t(bytes.size()));
    bool ok = doc->Load(in, nullptr);
    return {ok, in.GetError()};
}

// The body is enciphered byte for byte (the keystream skips between fields
// produce no bytes), so a plain value at a body offset changes from `from` to
// `to` by XORing the stored bytes with from ^ to.
void XorPatch(Bytes& file, size_t body_offset, uint64_t from, uint64_t to, int width) {
    uint64_t delta = from ^ to;
    for (int k = 0; k < width; ++k) file[PRG_DOC_HEADER_BYTES + body_offset + k] ^= uint8_t(delta >> (8 * k));
}

// The root group as written without a cipher: equal bytes mean equal content.
Bytes PlainGroup(CPrgDocData* doc) {
    CMemBuffer buffer(256 * 1024);
    CMemoryOutputStream out(buffer);
    EXPECT_TRUE(gWriteElementGroup(out, doc->GetRootGroup()));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A document file with one extension block of `kind` and `length` (holding
// `data`) in front of the body.
Bytes SaveWithExtension(CPrgDocData* doc, int32_t kind, int32_t length, const Bytes& data) {
    CMemBuffer buffer;
    CMemoryOutputStream out(buffer);
    RC4_STATE state;
    EXPECT_TRUE(gRc4NewRandomState(&state));
    out.WriteUInt32(PRG_DOC_MAGIC);
    out.WriteInt32(1);
    out.WriteInt32(0);
    out.WriteBytes(state.s, 256);
    int32_t zeros[4] = {};
    out.WriteBytes(zeros, 16);
    out.SetCipherState(&state);
    out.WriteInt32(kind);
    out.WriteInt32(length);
    out.WriteBytes(data.data(), int64_t(data.size()));
    out.WriteInt64(doc->GetNextId());
    EXPECT_TRUE(gWriteElementGroup(out, doc->GetRootGroup()));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

void Put32(Bytes& b, size_t offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); }

// Offsets in the plain body of a document: next id, then the group form.
constexpr size_t kBodyGroupCount = 8 + 16 + 24 + 4;  // the root list's count
constexpr size_t kBodyFirstType = kBodyGroupCount + 4;
constexpr size_t kFirstContent = kBodyFirstType + 4 + 8 + 24;  // first element's content section
constexpr size_t kEmptyElementBytes = 4 + 8 + 112;

void SetAttribute(CPrgElement* e, const char16_t* name, const char16_t* value) {
    PRG_ELEMENT_ATTR* a = e->InsertAttribute(-1);
    e->SetAttributeName(a, name);
    e->SetAttributeValue(a, value);
}

// A document with something in every field.
CPrgDocData* MakePopulatedDoc() {
    auto* doc = new CPrgDocData;
    CPrgElementGroup& root = doc->GetRootGroup();
    root.SetFlagWord(0x20);
    root.GetElementAt(0)->SetText(u"com.例子.程序");
    CPrgElement* cls = root.GetElementAt(1);
    cls->SetText(u"启动窗口");
    cls->SetDeclFlags(PRG_DECL_PUBLIC);
    cls->SetRemarkText(u"窗口");
    SetAttribute(cls, u"@输出名", u"\"MainWindow\"");
    SetAttribute(cls, u"@依赖类", u"工具");
    cls->SetViewFlags(PRG_VIEW_FOLDED | PRG_VIEW_ATTRS_COLLAPSED);
    CPrgElement* note = root.InsertNewElement(PRG_COMMENT, -1);
    note->SetCommentText(u"第一行\r\n第二行");
    CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
    CPrgElement* c = members->InsertNewElement(PRG_CONSTANT, -1);
    c->SetText(u"最大值");
    c->SetTypeText(u"整数");
    c->SetRemarkText(u"100");
    CPrgElement* v = members->InsertNewElement(PRG_VARIABLE, -1);
    v->SetText(u"计数");
    v->SetTypeText(u"长整数[]");
    v->SetDeclFlags(PRG_DECL_STATIC | PRG_DECL_REFERENCE);
    SetAttribute(v, u"@属性变量", u"真");
    v->SetCommentText(u"// 注释");
    uint8_t* view = v->GetViewBytes();
    for (int k = 0; k < 16; ++k) view[k] = uint8_t(k * 7 + 1);
    members->InsertNewElement(PRG_COMMENT, -1)->SetCommentText(u"@import java.util.List;");
    CPrgElement* m = members->InsertNewElement(PRG_METHOD, -1);
    m->SetText(u"计算");
    m->SetTypeText(u"文本型");
    m->SetSubkind(1);
    m->SetRemarkText(u"返回\n两行");
    CPrgElement* p = m->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
    p->SetText(u"参数");
    p->SetTypeText(u"整数");
    CPrgElementGroup* body = m->GetOrCreateChildGroup(1);
    CPrgElement* s = body->InsertNewElement(PRG_STATEMENT, -1);
    s->SetText(u"如果 (计数 > 1)");
    s->SetCommentText(u"判断");
    CPrgElement* call = s->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
    call->SetText(u">");
    CPrgElement* leaf = call->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
    leaf->SetText(u"计数");
    leaf->SetSubkind(PRG_SUBKIND_RAW);
    CPrgElement* inner = s->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    inner->SetText(u"返回 (\"好\")");
    inner->SetViewFlags(0);
    CPrgElement* raw = body->InsertNewElement(PRG_STATEMENT, -1);
    raw->SetRawText(u"System.out.println(1);");
    CPrgElement* local = body->InsertNewElement(PRG_VARIABLE, -1);
    local->SetText(u"临时");
    local->SetTypeText(u"小数");
    local->SetRemarkText(u"1.5");
    doc->NumberRows();
    return doc;
}

std::u16string Text(const CMemBuffer& b) { return std::u16string(b.GetText()); }

void ExpectSameElement(const CPrgElement* a, const CPrgElement* b);

void ExpectSameGroup(const CPrgElementGroup* a, const CPrgElementGroup* b) {
    int64_t na = a ? a->GetCount() : 0, nb = b ? b->GetCount() : 0;
    ASSERT_EQ(na, nb);
    for (int64_t i = 0; i < na; ++i) ExpectSameElement(a->GetElementAt(i), b->GetElementAt(i));
}

void ExpectSameElement(const CPrgElement* a, const CPrgElement* b) {
    SCOPED_TRACE(gUtf16ToUtf8(a->GetText()));
    EXPECT_EQ(a->GetType(), b->GetType());
    EXPECT_EQ(a->GetId(), b->GetId());
    EXPECT_EQ(a->GetViewFlags(), b->GetViewFlags());
    EXPECT_EQ(0, std::memcmp(a->GetViewBytes(), b->GetViewBytes(), 16));
    EXPECT_EQ(a->GetSubkind(), b->GetSubkind());
    EXPECT_EQ(a->GetDeclFlags(), b->GetDeclFlags());
    EXPECT_EQ(std::u16string(a->GetTypeText()), std::u16string(b->GetTypeText()));
    EXPECT_EQ(a->GetTypeTextHash(), b->GetTypeTextHash());
    EXPECT_EQ(std::u16string(a->GetText()), std::u16string(b->GetText()));
    EXPECT_EQ(a->GetTextHash(), b->GetTextHash());
    EXPECT_EQ(Text(a->GetRemark()), Text(b->GetRemark()));
    EXPECT_EQ(Text(a->GetComment()), Text(b->GetComment()));
    EXPECT_EQ(a->GetSerialNumber(), b->GetSerialNumber());
    EXPECT_EQ(a->GetFirstRow(), b->GetFirstRow());
    ASSERT_EQ(a->GetAttributeCount(), b->GetAttributeCount());
    for (int64_t i = 0; i < a->GetAttributeCount(); ++i) {
        EXPECT_EQ(std::u16string(a->GetAttributeAt(i)->GetName()), std::u16string(b->GetAttributeAt(i)->GetName()));
        EXPECT_EQ(a->GetAttributeAt(i)->name_hash, b->GetAttributeAt(i)->name_hash);
        EXPECT_EQ(std::u16string(a->GetAttributeAt(i)->GetValue()), std::u16string(b->GetAttributeAt(i)->GetValue()));
    }
    ExpectSameGroup(a->GetChildGroup(0), b->GetChildGroup(0));
    ExpectSameGroup(a->GetChildGroup(1), b->GetChildGroup(1));
}

void ExpectSameDoc(const CPrgDocData* a, const CPrgDocData* b) {
    EXPECT_EQ(a->GetNextId(), b->GetNextId());
    EXPECT_EQ(a->GetRowCount(), b->GetRowCount());
    EXPECT_EQ(a->GetIdMapCount(), b->GetIdMapCount());
    EXPECT_EQ(a->GetRootGroup().GetFlagWord(), b->GetRootGroup().GetFlagWord());
    ExpectSameGroup(&a->GetRootGroup(), &b->GetRootGroup());
}

struct DocFileTest : ::testing::Test {
    CPrgDocData* source = MakePopulatedDoc();
    CPrgDocData* target = new CPrgDocData;
    ~DocFileTest() override {
        source->Release();
        target->Release();
    }
    // The target is a fresh document; a failed load must leave it so.
    void ExpectTargetUntouched() {
        EXPECT_EQ(target->GetRootGroup().GetCount(), 2);
        EXPECT_EQ(target->GetNextId(), 2);
        EXPECT_EQ(target->FindElementById(2), target->GetRootGroup().GetElementAt(1));
        EXPECT_EQ(target->GetIdMapCount(), 2);
    }
    // Loads the file into the target: every element's serial number and first
    // row, and the row count, are those NumberRows gives.
    void ExpectRowsAsNumberRowsGives(const Bytes& file);
};

}  // namespace

// --- chunk record blocks ---

namespace {

struct RecordObject : IObjectSerialize {
    Bytes record;
    int32_t flags = 0;
    int32_t check_delta = 0;
    bool refuse_save = false;
    bool understand = false;
    int loaded = 0;
    bool SaveRecords(CBaseOutputStream& stream) override {
        if (refuse_save) return false;
        if (record.empty()) return true;
        CHUNK_RECORD_HEADER h = {7, 3, flags, int32_t(record.size()),
                                 gChunkCheckWord(record.data(), int64_t(record.size())) + check_delta};
        stream.WriteBytes(&h, sizeof h);
        return stream.WriteBytes(record.data(), int64_t(record.size()));
    }
    bool LoadRecord(int32_t id, int32_t version, const void* data, int64_t length, void*) override {
        ++loaded;
        return understand && id == 7 && version == 3 && length == int64_t(record.size()) &&
               std::memcmp(data, record.data(), record.size()) == 0;
    }
};

TEST(ChunkRecordTest, BlockForms) {
    RecordObject empty;
    Bytes bytes = SaveToBytes(empty);
    Bytes expected = {0xAB, 0x12, 0x2D, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
    expected.resize(24, 0);
    EXPECT_EQ(bytes, expected);

    // A 5-byte record: check = word 0 XOR (byte 4 in the low byte).
    uint8_t five[5] = {1, 2, 3, 4, 0x10};
    EXPECT_EQ(uint32_t(gChunkCheckWord(five, 5)), 0x04030201u ^ 0x10u);

    RecordObject writer;
    writer.record = {1, 2, 3, 4, 0x10};
    writer.understand = true;
    bytes = SaveToBytes(writer);
    EXPECT_EQ(bytes.size(), 24u + 20 + 5);
    CMemoryInputStream in(bytes.data(), int64_t(bytes.size()));
    EXPECT_TRUE(writer.Load(in, nullptr));
    EXPECT_EQ(writer.loaded, 1);

    struct Case {
        const char* name;
        int32_t flags;
        int32_t check_delta;
        bool understood;
        bool loads;
        bool skipped;
    } cases[] = {
        {"wrong check, skippable", 1, 1, true, true, true},
        {"wrong check, not skippable", 0, 1, true, false, false},
        {"not understood, skippable", 1, 0, false, true, true},
        {"not understood, not skippable", 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordObject object;
        object.record = {9, 8, 7};
        object.flags = c.flags;
        object.check_delta = c.check_delta;
        object.understand = c.understood;
        Bytes b = SaveToBytes(object);
        CMemoryInputStream s(b.data(), int64_t(b.size()));
        EXPECT_EQ(object.Load(s, nullptr), c.loads);
        EXPECT_EQ(s.HasSkippedMark(), c.skipped);
    }

    // The length is tested before the id: an end header with a negative length fails.
    Bytes bad = expected;
    Put32(bad, 16, -1);
    CMemoryInputStream s1(bad.data(), int64_t(bad.size()));
    EXPECT_FALSE(empty.Load(s1, nullptr));
    // A record longer than what is left fails without allocating for it.
    RecordObject big;
    big.record = {1, 2, 3, 4};
    Bytes b = SaveToBytes(big);
    Put32(b, 4 + 12, 0x7FFFFFF0);
    CMemoryInputStream s2(b.data(), int64_t(b.size()));
    EXPECT_FALSE(big.Load(s2, nullptr));
    EXPECT_EQ(s2.GetError(), STREAM_ERR_SHORT);

    // SaveRecords failing leaves the magic and no end record.
    RecordObject refusing;
    refusing.refuse_save = true;
    CMemBuffer out_buffer;
    CMemoryOutputStream out(out_buffer);
    EXPECT_FALSE(refusing.Save(out));
    EXPECT_EQ(out_buffer.GetLength(), 4);
}

// --- element group form ---

TEST(ElementGroupFormTest, EmptyGroupAndChildGroups) {
    CPrgElementGroup* group = new CPrgElementGroup(nullptr, nullptr);
    group->SetFlagWord(0x55);
    CMemBuffer buffer;
    CMemoryOutputStream out(buffer);
    ASSERT_TRUE(gWriteElementGroup(out, *group));
    ASSERT_EQ(buffer.GetLength(), 48);
    const uint8_t* p = buffer.GetData();
    int32_t words[4];
    std::memcpy(words, p, 16);
    EXPECT_EQ(uint32_t(words[0]), ELEMENT_GROUP_MAGIC);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 2);
    EXPECT_EQ(words[3], 2052);

    // A statement writes no group 0 presence word in its record; an empty
    // child group writes presence 0 and comes back absent.
    CPrgElement* method = group->InsertNewElement(PRG_METHOD, -1);
    method->GetOrCreateChildGroup(0);  // empty
    CPrgElement* statement = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    statement->GetOrCreateChildGroup(1);  // empty
    CMemBuffer b2;
    CMemoryOutputStream o2(b2);
    ASSERT_TRUE(gWriteElementRecord(o2, *statement));
    EXPECT_EQ(b2.GetLength(), 24 + (20 + 16 + 24 + 4) + 4 + 16 + 4);

    CMemBuffer b3;
    CMemoryOutputStream o3(b3);
    ASSERT_TRUE(gWriteElementGroup(o3, *group));
    CPrgDocData* doc = new CPrgDocData;
    doc->ResetContent();
    doc->SetNextId(40);
    CMemoryInputStream in(b3);
    ASSERT_TRUE(gReadElementGroup(in, doc->GetRootGroup(), nullptr));
    EXPECT_EQ(doc->GetRootGroup().GetFlagWord(), 0x55u);
    CPrgElement* m = doc->GetRootGroup().GetElementAt(0);
    EXPECT_EQ(m->GetChildGroup(0), nullptr);
    ASSERT_NE(m->GetChildGroup(1), nullptr);
    EXPECT_EQ(m->GetChildGroup(1)->GetElementAt(0)->GetChildGroup(1), nullptr);
    // Id 0 entries (a free group's elements) get fresh ids from the document.
    EXPECT_EQ(m->GetId(), 41u);
    EXPECT_EQ(m->GetChildGroup(1)->GetElementAt(0)->GetId(), 42u);
    EXPECT_EQ(doc->FindElementById(42), m->GetChildGroup(1)->GetElementAt(0));
    doc->Release();
    group->Release();
}

TEST(ElementGroupFormTest, ViewFlagsAreMendedOnRead) {
    CPrgElementGroup* group = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* cls = group->InsertNewElement(PRG_CLASS, -1);
    cls->SetViewFlags(PRG_VIEW_FOLDED | PRG_VIEW_ATTRS_COLLAPSED);
    cls->AppendAttributes(1);
    CMemBuffer buffer;
    CMemoryOutputStream out(buffer);
    ASSERT_TRUE(gWriteElementList(out, *group));
    CPrgElementGroup* copy = new CPrgElementGroup(nullptr, nullptr);
    CMemoryInputStream in(buffer);
    ASSERT_TRUE(gReadElementList(in, *copy, 0, nullptr));
    EXPECT_EQ(copy->GetElementAt(0)->GetViewFlags(), 0);
    copy->Release();
    group->Release();
}

TEST(ElementGroupFormTest, CopyFromCopiesContent) {
    CPrgDocData* doc = MakePopulatedDoc();
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetChildGroup(1)->GetElementAt(3);
    CPrgElement* copy = cls->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    ASSERT_TRUE(copy->CopyFrom(*method));
    EXPECT_EQ(std::u16string(copy->GetText()), u"计算");
    EXPECT_EQ(std::u16string(copy->GetTypeText()), u"文本型");
    EXPECT_EQ(copy->GetSubkind(), 1);
    EXPECT_EQ(copy->GetChildGroup(1), nullptr);  // content only
    EXPECT_FALSE(copy->CopyFrom(*cls));          // another type

    // A statement copied beside its original: the copied parse tree takes new
    // ids, and the original's stay mapped to the original.
    CPrgElement* statement = method->GetChildGroup(1)->GetElementAt(0);
    CPrgElement* call = statement->GetChildGroup(0)->GetElementAt(0);
    CPrgElement* twin = method->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    ASSERT_TRUE(twin->CopyFrom(*statement));
    ASSERT_EQ(twin->GetChildCount(0), 1);
    CPrgElement* twin_call = twin->GetChildGroup(0)->GetElementAt(0);
    EXPECT_EQ(std::u16string(twin_call->GetText()), u">");
    EXPECT_NE(twin_call->GetId(), call->GetId());
    EXPECT_EQ(doc->FindElementById(call->GetId()), call);
    EXPECT_EQ(doc->FindElementById(twin_call->GetId()), twin_call);
    twin->RemoveFromParent();
    EXPECT_EQ(doc->FindElementById(call->GetId()), call);
    doc->Release();
}

// --- document file form ---

TEST_F(DocFileTest, NewDocumentIs588BytesAndRoundTrips) {
    CPrgDocData* fresh = new CPrgDocData;
    Bytes first = SaveToBytes(*fresh);
    ASSERT_EQ(first.size(), 588u);
    uint32_t magic;
    std::memcpy(&magic, first.data(), 4);
    EXPECT_EQ(magic, PRG_DOC_MAGIC);
    auto [ok, error] = LoadFromBytes(target, first);
    ASSERT_TRUE(ok);
    EXPECT_EQ(error, 0);
    ExpectSameDoc(fresh, target);
    Bytes second = SaveToBytes(*target);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 12, second.begin()));
    EXPECT_NE(Bytes(first.begin() + 12, first.begin() + 268), Bytes(second.begin() + 12, second.begin() + 268));
    EXPECT_EQ(PlainGroup(fresh), PlainGroup(target));
    CPrgDocData* again = new CPrgDocData;
    ASSERT_TRUE(LoadFromBytes(again, second).first);
    ExpectSameDoc(fresh, again);
    EXPECT_EQ(PlainGroup(fresh), PlainGroup(again));
    again->Release();
    fresh->Release();
}

// A document saved by an earlier editor, its comment lines' texts in their
// main texts: they open in the comment field, where the editor and the
// compiler read them, and save from there.
TEST_F(DocFileTest, CommentLinesInTheMainTextOpenInTheCommentField) {
    CPrgDocData* old = new CPrgDocData;
    CPrgElement* top = old->GetRootGroup().InsertNewElement(PRG_COMMENT, 1);
    top->SetText(u"@import java.util.List;");
    CPrgElement* member = old->GetRootGroup().GetElementAt(2)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_COMMENT, 0);
    member->SetText(u"说明");
    CPrgElement* both = old->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    both->SetText(u"main");
    both->SetCommentText(u"comment");
    old->NumberRows();
    ASSERT_TRUE(LoadFromBytes(target, SaveToBytes(*old)).first);
    CPrgElement* line = target->FindElementById(top->GetId());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::u16string(line->GetCommentLineText()), u"@import java.util.List;");
    EXPECT_EQ(std::u16string(line->GetText()), u"");
    EXPECT_TRUE(line->IsRawTextLine());
    EXPECT_EQ(std::u16string(target->FindElementById(member->GetId())->GetCommentLineText()), u"说明");
    // A line that has a comment keeps both as they are.
    EXPECT_EQ(std::u16string(target->FindElementById(both->GetId())->GetCommentLineText()), u"comment");
    EXPECT_EQ(std::u16string(target->FindElementById(both->GetId())->GetText()), u"main");
    old->Release();
}

TEST_F(DocFileTest, PopulatedDocumentRoundTrips) {
    Bytes first = SaveToBytes(*source);
    Bytes second = SaveToBytes(*source);
    EXPECT_NE(first, second);  // a fresh cipher state each time
    ASSERT_TRUE(LoadFromBytes(target, first).first);
    ExpectSameDoc(source, target);
    EXPECT_EQ(PlainGroup(source), PlainGroup(target));
    CPrgDocData* other = new CPrgDocData;
    ASSERT_TRUE(LoadFromBytes(other, second).first);
    ExpectSameDoc(source, other);
    other->Release();
    // New elements get ids above every loaded id.
    CPrgElement* added = target->GetRootGroup().InsertNewElement(PRG_CLASS, -1);
    EXPECT_EQ(added->GetId(), uint64_t(source->GetNextId()) + 1);
}

// Documents saved with one shared keystream all carry its start state and
// each loads back whole; one saved alone with that state is byte for byte
// the same.
TEST_F(DocFileTest, DocumentsSavedWithASharedKeystreamLoadBack) {
    RC4_STATE state;
    ASSERT_TRUE(gRc4NewRandomState(&state));
    CRc4SharedKeystream shared(state);
    CPrgDocData* fresh = new CPrgDocData;
    auto save = [&](CPrgDocData& doc) {
        CMemBuffer buffer;
        CMemoryOutputStream out(buffer);
        EXPECT_TRUE(doc.SaveSharingKeystream(out, &shared));
        return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
    };
    const Bytes first = save(*source), second = save(*fresh), third = save(*source);
    EXPECT_EQ(first, third);
    EXPECT_TRUE(std::equal(first.begin() + 12, first.begin() + 268, second.begin() + 12));
    EXPECT_EQ(std::memcmp(first.data() + 12, state.s, 256), 0);
    for (const auto& [bytes, saved] : {std::pair{&first, source}, std::pair{&second, fresh}}) {
        CPrgDocData* loaded = new CPrgDocData;
        EXPECT_TRUE(LoadFromBytes(loaded, *bytes).first);
        ExpectSameDoc(saved, loaded);
        EXPECT_EQ(PlainGroup(saved), PlainGroup(loaded));
        loaded->Release();
    }
    fresh->Release();
    // without a shared keystream, a fresh state as Save makes
    CMemBuffer buffer;
    CMemoryOutputStream out(buffer);
    ASSERT_TRUE(source->SaveSharingKeystream(out, nullptr));
    EXPECT_NE(std::memcmp(buffer.GetData() + 12, state.s, 256), 0);
}

// Read within a keystream share, documents that start from one state share
// its keystream and load as they do alone; one of another state gets a
// keystream of its own; outside a share there is none, and an inner share
// leaves the outer one at work.
TEST_F(DocFileTest, DocumentsReadWithinAShareShareTheirKeystream) {
    RC4_STATE state;
    ASSERT_TRUE(gRc4NewRandomState(&state));
    CRc4SharedKeystream shared(state);
    CPrgDocData* fresh = new CPrgDocData;
    auto save = [&](CPrgDocData& doc, CRc4SharedKeystream* keys) {
        CMemBuffer buffer;
        CMemoryOutputStream out(buffer);
        EXPECT_TRUE(doc.SaveSharingKeystream(out, keys));
        return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
    };
    const Bytes first = save(*source, &shared), second = save(*fresh, &shared), alone = save(*source, nullptr);
    EXPECT_EQ(CPrgDocKeystreamShare::For(state), nullptr);
    {
        CPrgDocKeystreamShare share;
        CPrgDocKeystreamShare inner;
        // the larger one read after the smaller, so that the keystream is
        // made further while it is shared
        for (const auto& [bytes, saved] :
             {std::pair{&second, fresh}, std::pair{&first, source}, std::pair{&alone, source}}) {
            CPrgDocData* loaded = new CPrgDocData;
            EXPECT_TRUE(LoadFromBytes(loaded, *bytes).first);
            ExpectSameDoc(saved, loaded);
            EXPECT_EQ(PlainGroup(saved), PlainGroup(loaded));
            loaded->Release();
        }
        CRc4SharedKeystream* one = CPrgDocKeystreamShare::For(state);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(CPrgDocKeystreamShare::For(state), one);
        RC4_STATE other_state;
        std::memcpy(&other_state, alone.data() + 12, 256);
        other_state.i = state.i;
        other_state.j = state.j;
        EXPECT_NE(CPrgDocKeystreamShare::For(other_state), one);
    }
    EXPECT_EQ(CPrgDocKeystreamShare::For(state), nullptr);
    fresh->Release();
}

TEST_F(DocFileTest, RejectionTable) {
    Bytes good = SaveToBytes(*source);
    CPrgDocData* fresh = new CPrgDocData;
    Bytes fresh_file = SaveToBytes(*fresh);
    fresh->Release();

    // A document whose first root element is a class.
    CPrgDocData* no_package = new CPrgDocData;
    no_package->GetRootGroup().MoveElements(0, 1, &no_package->GetRootGroup(), 1);
    Bytes class_first = SaveToBytes(*no_package);
    no_package->Release();

    auto patch_header = [&](size_t offset, int32_t value) {
        Bytes b = good;
        Put32(b, offset, value);
        return b;
    };
    auto patch_body = [&](const Bytes& file, size_t offset, int64_t from, int64_t to, int width = 4) {
        Bytes b = file;
        XorPatch(b, offset, uint64_t(from), uint64_t(to), width);
        return b;
    };
    Bytes repeated_state = good;
    repeated_state[12] = repeated_state[13];
    // The package name's first unit: content, 5 words, empty type text,
    // empty remark, the name's length.
    Bytes flipped_text = patch_body(good, kFirstContent + 20 + 4 + 4 + 4, 0, 1, 1);

    struct Case {
        const char* name;
        Bytes bytes;
        int32_t error;  // expected stream error, or 1 for "any error"
    } cases[] = {
        {"wrong magic", patch_header(0, 0x00E6AC08), 0},
        {"negative extension count", patch_header(4, -1), 0},
        {"version 1", patch_header(8, 1), STREAM_ERR_BAD_DATA},
        {"version 2", patch_header(8, 2), 0},
        {"version -1", patch_header(8, -1), 0},
        {"repeated byte in the cipher state", repeated_state, STREAM_ERR_BAD_DATA},
        {"cipher i above 255", patch_header(268, 256), STREAM_ERR_BAD_DATA},
        {"cipher j negative", patch_header(276, -1), STREAM_ERR_BAD_DATA},
        {"first root element a class", class_first, 0},
        {"element type 7", patch_body(fresh_file, kBodyFirstType, PRG_PACKAGE, 7), 0},
        {"element type -1", patch_body(fresh_file, kBodyFirstType, PRG_PACKAGE, -1), 0},
        {"negative element count", patch_body(fresh_file, kBodyGroupCount, 2, -1), 0},
        {"element count beyond the data", patch_body(fresh_file, kBodyGroupCount, 2, 1000000), STREAM_ERR_SHORT},
        {"group magic", patch_body(fresh_file, 8, 0x01337B47, 0x01337B48), 0},
        {"group version 2", patch_body(fresh_file, 12, 1, 2), 0},
        {"group language", patch_body(fresh_file, 20, 2052, 1033), 0},
        {"subkind 5", patch_body(fresh_file, kFirstContent, -1, 5), 0},
        {"negative attribute count", patch_body(fresh_file, kFirstContent + 16, 0, -1), 0},
        {"odd text length", patch_body(fresh_file, kFirstContent + 20, 0, 3), STREAM_ERR_BAD_DATA},
        {"duplicate element id", patch_body(fresh_file, kBodyFirstType + kEmptyElementBytes + 4, 2, 1, 8),
         STREAM_ERR_BAD_DATA},
        {"stored name hash differs", patch_body(good, kFirstContent + 12, gPrgTextHash(u"com.例子.程序"), 12345), 1},
        {"scrambled text byte changed", flipped_text, STREAM_ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [ok, error] = LoadFromBytes(target, c.bytes);
        EXPECT_FALSE(ok);
        if (c.error != 1) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_NE(error, 0);
        }
        ExpectTargetUntouched();
    }
    // The untouched file still loads.
    EXPECT_TRUE(LoadFromBytes(target, good).first);
}

// The placement check rides on the numbering walk, which does not enter
// every group: a misplaced element is refused wherever it stands, in a group
// the numbering walks or in one it passes by (there its parent is refused).
TEST_F(DocFileTest, MisplacedElementsAreRefusedWhereverTheyStand) {
    struct Case {
        const char* name;
        void (*misplace)(CPrgElementGroup& root);
    } cases[] = {
        {"statement among a class's members",
         [](CPrgElementGroup& root) {
             root.GetElementAt(1)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
         }},
        {"variable in a class's first group",
         [](CPrgElementGroup& root) {
             root.GetElementAt(1)->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
         }},
        {"variable below a member variable",
         [](CPrgElementGroup& root) {
             CPrgElement* v = root.GetElementAt(1)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
             v->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
         }},
        {"class below the package",
         [](CPrgElementGroup& root) { root.GetElementAt(0)->GetOrCreateChildGroup(0)->InsertNewElement(PRG_CLASS, -1); }},
        {"method in a method body",
         [](CPrgElementGroup& root) {
             CPrgElement* m = root.GetElementAt(1)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
             m->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrgDocData* bad = new CPrgDocData;
        c.misplace(bad->GetRootGroup());
        Bytes file = SaveToBytes(*bad);
        bad->Release();
        auto [ok, error] = LoadFromBytes(target, file);
        EXPECT_FALSE(ok);
        // refused by the placement check (no stream error), not only by the id count
        EXPECT_EQ(error, 0);
        ExpectTargetUntouched();
    }
}

// Loading numbers the rows as the elements come in: the numbers are those
// NumberRows gives, whatever is folded (a folded class hides its members, a
// folded method its body, an unfolded statement shows its parse tree).
TEST_F(DocFileTest, LoadedRowsAreNumberedAsNumberRowsDoes) {
    CPrgElement* cls = source->GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetChildGroup(1)->GetElementAt(3);
    ASSERT_EQ(method->GetType(), PRG_METHOD);
    auto set_statements = [](CPrgElementGroup* group, int32_t view_flags, auto& self) -> void {
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            CPrgElement* e = group->GetElementAt(i);
            if (e->GetType() == PRG_STATEMENT) e->SetViewFlags(view_flags);
            for (int k = 0; k < 2; ++k) self(e->GetChildGroup(k), view_flags, self);
        }
    };
    const struct {
        const char* name;
        int32_t class_flags, method_flags, statement_flags;
    } cases[] = {
        {"class folded, attributes collapsed", PRG_VIEW_FOLDED | PRG_VIEW_ATTRS_COLLAPSED, 0, PRG_VIEW_FOLDED},
        {"class open, statements folded", 0, 0, PRG_VIEW_FOLDED},
        {"class open, statements open", 0, 0, 0},
        {"method folded", 0, PRG_VIEW_FOLDED, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cls->SetViewFlags(c.class_flags);
        method->SetViewFlags(c.method_flags);
        set_statements(method->GetChildGroup(1), c.statement_flags, set_statements);
        ExpectRowsAsNumberRowsGives(SaveToBytes(*source));
    }
}

void DocFileTest::ExpectRowsAsNumberRowsGives(const Bytes& file) {
    ASSERT_TRUE(LoadFromBytes(target, file).first);
    std::vector<std::pair<int64_t, int64_t>> loaded, renumbered;
    auto collect = [](CPrgElementGroup& root, std::vector<std::pair<int64_t, int64_t>>& out) {
        std::vector<CPrgElementGroup*> stack{&root};
        while (!stack.empty()) {
            CPrgElementGroup* g = stack.back();
            stack.pop_back();
            for (int64_t i = 0; i < g->GetCount(); ++i) {
                CPrgElement* e = g->GetElementAt(i);
                out.emplace_back(e->GetSerialNumber(), e->GetFirstRow());
                for (int k = 0; k < 2; ++k)
                    if (e->GetChildGroup(k)) stack.push_back(e->GetChildGroup(k));
            }
        }
    };
    collect(target->GetRootGroup(), loaded);
    const int64_t rows = target->GetRowCount();
    target->NumberRows();
    collect(target->GetRootGroup(), renumbered);
    EXPECT_GT(rows, 2);
    EXPECT_EQ(rows, target->GetRowCount());
    EXPECT_EQ(loaded, renumbered);
}

TEST_F(DocFileTest, NextIdIsRaisedAboveTheLargestId) {
    Bytes file = SaveToBytes(*source);
    XorPatch(file, 0, uint64_t(source->GetNextId()), 1, 8);  // the stored counter says 1
    ASSERT_TRUE(LoadFromBytes(target, file).first);
    EXPECT_EQ(target->GetNextId(), source->GetNextId());
    CPrgElement* added = target->GetRootGroup().InsertNewElement(PRG_CLASS, -1);
    EXPECT_EQ(target->FindElementById(added->GetId()), added);
    EXPECT_EQ(target->GetIdMapCount(), source->GetIdMapCount() + 1);
}

TEST_F(DocFileTest, ExtensionBlocksAreSkipped) {
    ASSERT_TRUE(LoadFromBytes(target, SaveWithExtension(source, 5, 3, {0xAA, 0xBB, 0xCC})).first);
    ExpectSameDoc(source, target);
    EXPECT_FALSE(LoadFromBytes(target, SaveWithExtension(source, -5, 3, {0xAA, 0xBB, 0xCC})).first);
    EXPECT_FALSE(LoadFromBytes(target, SaveWithExtension(source, 5, -3, {})).first);
    // A block longer than the file fails the skip.
    auto [ok, error] = LoadFromBytes(target, SaveWithExtension(source, 5, 1 << 30, {}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, STREAM_ERR_SKIP);
}

TEST_F(DocFileTest, TruncatedFilesNeverLoad) {
    Bytes good = SaveToBytes(*source);
    ASSERT_TRUE(LoadFromBytes(target, good).first);
    CPrgDocData* probe = new CPrgDocData;
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + n);
        auto [ok, error] = LoadFromBytes(probe, cut);
        ASSERT_FALSE(ok) << "cut at " << n;
        ASSERT_EQ(probe->GetRootGroup().GetCount(), 2) << "cut at " << n;
    }
    probe->Release();
}

// A failed load leaves the document exactly as it was: the same elements
// under the same ids, its next id, row count and read-only flag.
TEST_F(DocFileTest, AFailedLoadKeepsTheLoadedDocument) {
    Bytes good = SaveToBytes(*source);
    ASSERT_TRUE(LoadFromBytes(target, good).first);
    target->SetReadOnly(true);
    CPrgElement* first = target->GetRootGroup().GetElementAt(0);
    CPrgElement* last = target->GetRootGroup().GetElementAt(target->GetRootGroup().GetCount() - 1);
    const int64_t count = target->GetIdMapCount(), rows = target->GetRowCount(), next = target->GetNextId();
    const Bytes before = PlainGroup(target);
    Bytes cut(good.begin(), good.begin() + int64_t(good.size()) * 2 / 3);
    EXPECT_FALSE(LoadFromBytes(target, cut).first);
    EXPECT_EQ(target->GetRootGroup().GetElementAt(0), first);
    EXPECT_EQ(target->FindElementById(last->GetId()), last);
    EXPECT_EQ(last->GetDocument(), target);
    EXPECT_EQ(target->GetIdMapCount(), count);
    EXPECT_EQ(target->GetRowCount(), rows);
    EXPECT_EQ(target->GetNextId(), next);
    EXPECT_TRUE(target->IsReadOnly());
    EXPECT_EQ(PlainGroup(target), before);
    // A good load after it replaces everything.
    ASSERT_TRUE(LoadFromBytes(target, good).first);
    EXPECT_EQ(PlainGroup(target), before);
    EXPECT_FALSE(target->IsReadOnly());
}

// A document large enough that its keystream is made ahead on a helper
// thread loads exactly as a small one does, and a damage late in it (the
// helper still running) fails as cleanly.
TEST_F(DocFileTest, LargeDocumentsLoadAndFailAsSmallOnesDo) {
    CPrgElement* method = source->GetRootGroup().GetElementAt(1)->GetChildGroup(1)->GetElementAt(3);
    CPrgElementGroup* body = method->GetChildGroup(1);
    for (int k = 0; k < 4000; ++k) {
        CPrgElement* statement = body->InsertNewElement(PRG_STATEMENT, -1);
        statement->SetText((u"变量" + std::u16string(1, char16_t(u'甲' + k % 64)) + u" = 1").c_str());
        if (k % 3 == 0) statement->SetCommentText(u"说明");
    }
    source->NumberRows();
    Bytes good = SaveToBytes(*source);
    ASSERT_GT(good.size(), size_t(512 * 1024));
    ASSERT_TRUE(LoadFromBytes(target, good).first);
    ExpectSameDoc(source, target);
    EXPECT_EQ(PlainGroup(source), PlainGroup(target));
    EXPECT_EQ(target->GetRowCount(), source->GetRowCount());

    const Bytes before = PlainGroup(target);
    CPrgDocData* probe = new CPrgDocData;
    for (size_t cut : {good.size() / 3, good.size() - 9}) {
        EXPECT_FALSE(LoadFromBytes(target, Bytes(good.begin(), good.begin() + int64_t(cut))).first) << cut;
        EXPECT_EQ(PlainGroup(target), before) << cut;
    }
    // A flipped unit in the text of the last statement but one.
    Bytes flipped = good;
    flipped[good.size() - 200] ^= 0x40;
    EXPECT_FALSE(LoadFromBytes(probe, flipped).first && PlainGroup(probe) == before);
    probe->Release();
}

TEST_F(DocFileTest, FlippedBytesNeverCrash) {
    Bytes good = SaveToBytes(*source);
    CPrgDocData* probe = new CPrgDocData;
    int loaded = 0;
    for (size_t pos = 0; pos < good.size(); ++pos) {
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            Bytes b = good;
            b[pos] ^= mask;
            bool header_field = pos < PRG_DOC_HEADER_BYTES && !(pos >= 272 && pos < 276) && !(pos >= 280);
            auto [ok, error] = LoadFromBytes(probe, b);
            if (header_field) {
                // A damaged header never loads; a flip inside the permutation repeats a byte.
                EXPECT_FALSE(ok) << "flip at " << pos;
            }
            if (ok) {
                ++loaded;
                // Whatever loads is a sound document.
                for (int64_t i = 0; i < probe->GetRootGroup().GetCount(); ++i)
                    EXPECT_TRUE(gCheckElementTree(probe->GetRootGroup().GetElementAt(i), nullptr));
                EXPECT_EQ(probe->GetRootGroup().GetElementAt(0)->GetType(), PRG_PACKAGE);
            }
        }
    }
    // Fields without a check (reserved words, view bytes, ids, comments...)
    // may take a flip; a name never does (below).
    EXPECT_LT(loaded, 3 * int(good.size()));
    probe->Release();
}

TEST_F(DocFileTest, EveryFlipInAHashedNameIsRefused) {
    Bytes good = SaveToBytes(*source);
    const size_t name_offset = kFirstContent + 20 + 4 + 4 + 4;  // the package name's units
    const size_t name_bytes = 2 * std::u16string(u"com.例子.程序").size();
    for (size_t k = 0; k < name_bytes; ++k) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes b = good;
            b[PRG_DOC_HEADER_BYTES + name_offset + k] ^= uint8_t(1 << bit);
            auto [ok, error] = LoadFromBytes(target, b);
            ASSERT_FALSE(ok) << k << "/" << bit;
            ASSERT_EQ(error, STREAM_ERR_BAD_DATA) << k << "/" << bit;
        }
    }
    ExpectTargetUntouched();
}

TEST_F(DocFileTest, DeepTreesAreRefusedOnBothSides) {
    CPrgElement* method = source->GetRootGroup().GetElementAt(1)->GetChildGroup(1)->GetElementAt(3);
    CPrgElement* s = method->GetChildGroup(1)->GetElementAt(0);
    for (int depth = 0; depth < PRG_MAX_LIST_DEPTH + 5; ++depth)
        s = s->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    CMemBuffer buffer;
    CMemoryOutputStream out(buffer);
    EXPECT_FALSE(source->Save(out));
    EXPECT_EQ(out.GetError(), STREAM_ERR_BAD_DATA);
}

TEST_F(DocFileTest, FilesAreReplacedAtomically) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("prgdocfile_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::u16string path = gUtf8ToUtf16((dir / "程序.q").string());

    ASSERT_TRUE(gSaveObjectToFile(*source, path.c_str()));
    EXPECT_EQ(fs::file_size(gUtf16ToUtf8(path)), SaveToBytes(*source).size());
    ASSERT_TRUE(gLoadObjectFromFile(*target, path.c_str()));
    ExpectSameDoc(source, target);

    // A save that fails half-way leaves the old file whole.
    auto before = fs::file_size(gUtf16ToUtf8(path));
    CPrgElement* s = source->GetRootGroup().GetElementAt(1)->GetChildGroup(1)->GetElementAt(3);
    for (int depth = 0; depth < PRG_MAX_LIST_DEPTH + 5; ++depth)
        s = s->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    EXPECT_FALSE(gSaveObjectToFile(*source, path.c_str()));
    EXPECT_EQ(fs::file_size(gUtf16ToUtf8(path)), before);
    CPrgDocData* again = new CPrgDocData;
    EXPECT_TRUE(gLoadObjectFromFile(*again, path.c_str()));
    ExpectSameDoc(target, again);
    again->Release();
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    EXPECT_FALSE(gLoadObjectFromFile(*target, gUtf8ToUtf16((dir / "missing.q").string()).c_str()));
    EXPECT_FALSE(gSaveObjectToFile(*target, gUtf8ToUtf16((dir / "no/such/folder.q").string()).c_str()));
    fs::remove_all(dir);
}

// The load context is the file's folder with its separator.
TEST(ObjectFileTest, LoadContextIsTheFolder) {
    namespace fs = std::filesystem;
    struct ContextProbe : IObjectSerialize {
        std::u16string context;
        bool Load(CBaseInputStream& stream, void* ctx) override {
            context = static_cast<const char16_t*>(ctx);
            return IObjectSerialize::Load(stream, ctx);
        }
    } probe;
    fs::path dir = fs::temp_directory_path() / ("objfile_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::u16string path = gUtf8ToUtf16((dir / "x.bin").string());
    ASSERT_TRUE(gSaveObjectToFile(probe, path.c_str()));
    EXPECT_EQ(fs::file_size(gUtf16ToUtf8(path)), 24u);
    ASSERT_TRUE(gLoadObjectFromFile(probe, path.c_str()));
    EXPECT_EQ(probe.context, gUtf8ToUtf16(dir.string() + "/"));
    fs::remove_all(dir);
}

// A program document damaged in one byte anywhere after its header keeps
// its full length: the message never calls it cut off, and names a place
// in the file. A damaged unit of the package's name names where the
// package element begins (at the damage or before it), not where the
// reader stopped after the name; one element given another's id names
// both. A file cut in the middle of a field is still said to be cut off.
TEST_F(DocFileTest, ADamagedDocumentIsNamedNearTheDamageNeverCutOff) {
    const Bytes good = SaveToBytes(*source);
    char pattern[] = "/tmp/tessor-damage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/坏.q";
    const std::u16string path = gUtf8ToUtf16(file);
    CPrgDocData* scratch = new CPrgDocData;
    auto describe = [&](const Bytes& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return gDescribeLoadFailure(path.c_str(), *scratch, u"程序文档");
    };
    // the first number a message names
    auto named = [](const std::u16string& why) -> long {
        const std::string text = gUtf16ToUtf8(why);
        const size_t digits = text.find_first_of("0123456789");
        return digits == std::string::npos ? -1 : std::stol(text.substr(digits));
    };
    for (size_t pos = PRG_DOC_HEADER_BYTES; pos < good.size(); ++pos) {
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            Bytes b = good;
            b[pos] ^= mask;
            const std::u16string why = describe(b);
            if (why.empty()) continue;
            ASSERT_EQ(why.find(u"截断"), std::u16string::npos) << "flip " << int(mask) << " at " << pos << ": " << gUtf16ToUtf8(why);
            const long at = named(why);
            ASSERT_GE(at, 0) << gUtf16ToUtf8(why);
            ASSERT_LE(at, long(good.size())) << gUtf16ToUtf8(why);
        }
    }
    const size_t name_at = PRG_DOC_HEADER_BYTES + kFirstContent + 20 + 4 + 4 + 4;
    long package_at = -1;
    for (size_t k = 0; k < 2 * std::u16string(u"com.例子.程序").size(); ++k) {
        Bytes b = good;
        b[name_at + k] ^= 0x40;
        const std::u16string why = describe(b);
        const long at = named(why);
        if (package_at < 0) package_at = at;
        EXPECT_EQ(at, package_at) << k;
        EXPECT_LE(at, long(name_at)) << k;
        EXPECT_EQ(why, u"文件第" + gUtf8ToUtf16(std::to_string(at)) + u"字节附近的数据已损坏");
    }
    // The second element of the root given the package's id.
    Bytes twin = good;
    const size_t first_id = PRG_DOC_HEADER_BYTES + kBodyFirstType + 4;
    const size_t first_start = PRG_DOC_HEADER_BYTES + kBodyFirstType;
    EXPECT_EQ(long(first_start), package_at);
    ASSERT_GE(source->GetRootGroup().GetCount(), 2);
    std::u16string why_twin;
    {
        // find the second root element: its id follows its type
        const uint64_t id_a = source->GetRootGroup().GetElementAt(0)->GetId();
        const uint64_t id_b = source->GetRootGroup().GetElementAt(1)->GetId();
        // the stored bytes of the ids differ by id_a ^ id_b wherever the second one stands
        size_t second_id = 0;
        for (size_t p = first_id + 8; p + 8 <= good.size() && !second_id; ++p) {
            Bytes b = good;
            for (int k = 0; k < 8; ++k) b[p + k] ^= uint8_t((id_a ^ id_b) >> (8 * k));
            const std::u16string why = describe(b);
            if (why.find(u"编号相同") != std::u16string::npos) {
                second_id = p;
                why_twin = why;
            }
        }
        ASSERT_NE(second_id, 0u);
        EXPECT_EQ(why_twin, u"文件第" + gUtf8ToUtf16(std::to_string(first_start)) + u"字节与第" +
                                gUtf8ToUtf16(std::to_string(second_id - 4)) + u"字节处的两个元素编号相同,其中之一已损坏");
    }
    // Cut in the middle of its last field, it is cut off.
    const Bytes cut(good.begin(), good.end() - 3);
    EXPECT_EQ(describe(cut), u"文件在第" + gUtf8ToUtf16(std::to_string(cut.size())) + u"字节处被截断");
    scratch->Release();
    std::filesystem::remove_all(pattern);
}

}  // namespace
