// Find and replace over program elements: scopes, the match test, the walk
// from a place with its wrap, listing all matches and replacing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/nefind.h"
#include "testdoc.h"

namespace {

// Records what the service reports to the find results.
struct RecordingReporter : INEElementReporter {
    std::vector<std::pair<std::u16string, const CPrgElement*>> lines;
    void ReportElement(int32_t, const char16_t*, const CPrgElement*) override {}
    void ReportFindResult(const char16_t* text, const CPrgElement* element) override {
        lines.emplace_back(text, element);
    }
};

// The test document with a local variable named like the parameter, an
// attribute "@输出名" on the member variable, a comment line, a remark and a
// parsed statement with arguments.
struct FindDoc : NETestDoc {
    CPrgElement* local;
    CPrgElement* call;
    CPrgElement* draft;
    CPrgElement* comment;
    RecordingReporter reporter;
    CNEFindReplace find{*doc};

    FindDoc() {
        parameter->SetText(u"计数");
        local = method->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
        local->SetText(u"计数");
        local->SetTypeText(u"整数");
        PRG_ELEMENT_ATTR* a = variable->InsertAttribute(0);
        variable->SetAttributeName(a, u"@输出名");
        variable->SetAttributeValue(a, u"标签值");
        variable->SetCommentText(u"第一\r\n说明在此");
        call = method->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        EXPECT_EQ(call->ParseStatementText(u"返回 (常甲 + 参数值)"), 0);
        draft = method->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        draft->SetText(u"输出 (参数值)");
        draft->SetSubkind(PRG_SUBKIND_REPARSE);
        comment = doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
        comment->SetCommentLineText(u"结尾 Note");
        doc->SetReporter(&reporter);
        doc->LayoutRows(true);
    }

    std::vector<NE_FIND_HIT> All(const std::u16string& text, int32_t scope, int32_t options = 0) {
        std::vector<NE_FIND_HIT> hits;
        NE_FIND_QUERY query{text, options, scope};
        gNEForEachMatch(*doc, query, [&hits](const NE_FIND_HIT& hit) {
            hits.push_back(hit);
            return true;
        });
        return hits;
    }
};

TEST(NEFindTest, ScopesChooseElementsAndColumns) {
    FindDoc d;
    struct Case {
        const char16_t* text;
        int32_t scope;
        std::vector<int32_t> columns;  // of the hits, in order
        const char* what;
    };
    const Case cases[] = {
        {u"计数", 10, {NE_FIND_NAME}, "parameters only"},
        {u"计数", 13, {NE_FIND_NAME}, "local variables only"},
        {u"计数", 22, {NE_FIND_NAME}, "parameter names"},
        {u"计数", -1, {NE_FIND_NAME, NE_FIND_NAME}, "everything"},
        {u"计数", 40, {NE_FIND_NAME, NE_FIND_NAME}, "beyond the list: everything"},
        {u"@输出名", 26, {NE_FIND_ATTR_NAME}, "attribute names"},
        {u"@输出名", 30, {}, "attribute values do not hold the name"},
        {u"标签", 30, {NE_FIND_ATTR_VALUE}, "attribute values"},
        {u"标签", 26, {}, "attribute names do not hold the value"},
        {u"整数", 27, {NE_FIND_TYPE, NE_FIND_TYPE, NE_FIND_TYPE, NE_FIND_TYPE, NE_FIND_TYPE}, "data types"},
        {u"整数", 14, {}, "names"},
        {u"说明", 31, {NE_FIND_REMARK}, "remark columns"},
        {u"第二行", 31, {NE_FIND_RETURN_REMARK}, "a method's return remark"},
        {u"结尾", 32, {NE_FIND_LINE}, "comment lines"},
        {u"结尾", 33, {}, "statements are not comment lines"},
        {u"参数值", 33, {NE_FIND_LINE, NE_FIND_LINE}, "statement lines, a parsed one by its arguments"},
        {u"计数", 0, {NE_FIND_NAME}, "method bodies hold the local only"},
        {u"甲", 16, {NE_FIND_NAME}, "class names"},
        {u"\"乙\"", 29, {NE_FIND_INITIAL_VALUE}, "initial values"},
    };
    for (const Case& c : cases) {
        std::vector<NE_FIND_HIT> hits = d.All(c.text, c.scope);
        std::vector<int32_t> columns;
        for (const NE_FIND_HIT& h : hits) columns.push_back(h.slot.column);
        EXPECT_EQ(columns, c.columns) << c.what;
    }
    EXPECT_EQ(d.All(u"计数", 10).at(0).slot.element, d.parameter);
    EXPECT_EQ(d.All(u"计数", 13).at(0).slot.element, d.local);
}

TEST(NEFindTest, ArgumentsAreFoundThroughTheLineTextOnly) {
    FindDoc d;
    // The parsed statement's arguments are its parse tree: never searched
    // as elements of their own, but found in its line text, as in the
    // draft's.
    ASSERT_GT(d.call->GetChildCount(0), 0);
    std::vector<NE_FIND_HIT> hits = d.All(u"参数值", -1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].slot.element, d.call);
    EXPECT_EQ(hits[0].slot.column, NE_FIND_LINE);
    EXPECT_EQ(hits[0].start, 8);
    EXPECT_EQ(hits[1].slot.element, d.draft);
    EXPECT_EQ(hits[1].slot.column, NE_FIND_LINE);
    hits = d.All(u"常甲", -1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].slot.element, d.constant1);
    EXPECT_EQ(hits[1].slot.element, d.call);
    hits = d.All(u"返回", 33);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].slot.element, d.call);
}

TEST(NEFindTest, MatchOptions) {
    const std::u16string text = u"Note note_x NOTE";
    EXPECT_EQ(gNEFindInText(text, u"note", 0, 0, false), 0);
    EXPECT_EQ(gNEFindInText(text, u"note", kFindMatchCase, 0, false), 5);
    EXPECT_EQ(gNEFindInText(text, u"note", kFindWholeWord, 1, false), 12);
    EXPECT_EQ(gNEFindInText(text, u"note", 0, 16, true), 12);
    EXPECT_EQ(gNEFindInText(text, u"note", 0, 12, true), 5);
    EXPECT_EQ(gNEFindInText(text, u"", 0, 0, false), -1);
    EXPECT_EQ(gNEFindInText(u"ab", u"abc", 0, 0, false), -1);
}

TEST(NEFindTest, FindAllAndListing) {
    FindDoc d;
    EXPECT_FALSE(d.find.FindAll(u"", 0, -1));
    EXPECT_FALSE(d.find.FindAll(nullptr, 0, -1));
    EXPECT_TRUE(d.find.FindAll(u"计数", 0, 10));
    EXPECT_FALSE(d.find.FindAll(u"不存在", 0, -1));

    // Listing: one line per matching text, every occurrence counted.
    d.variable->SetText(u"整数整数");
    EXPECT_EQ(d.find.FindNext(u"整数", nullptr, kFindModeAll, 0, -1, nullptr, nullptr), 7);
    EXPECT_EQ(d.reporter.lines.size(), 6u);
    EXPECT_EQ(d.reporter.lines[1].first, u"整数整数");
    EXPECT_EQ(d.reporter.lines[1].second, d.variable);
    EXPECT_EQ(std::u16string(d.find.GetFindText()), u"整数");
    EXPECT_EQ(d.find.GetFindScope(), -1);
    // An empty text empties the stored one.
    EXPECT_EQ(d.find.FindNext(u"", nullptr, kFindModeAll, 0, 5, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(d.find.GetFindText()), u"");
    EXPECT_EQ(d.find.GetFindScope(), 5);
    // A replacement in a read-only document does nothing.
    d.doc->SetReadOnly(true);
    EXPECT_EQ(d.find.FindNext(u"整数", u"x", kFindModeAll, 0, -1, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(d.variable->GetText()), u"整数整数");
}

TEST(NEFindTest, StepsWrapAroundTheDocument) {
    FindDoc d;
    NE_FIND_QUERY query{u"计数", 0, -1};
    NE_FIND_HIT hit;
    bool wrapped = true;
    // From the document's start: the parameter comes first.
    ASSERT_TRUE(gNEFindFrom(*d.doc, query, NE_FIND_PLACE{}, false, hit, &wrapped));
    EXPECT_EQ(hit.slot.element, d.parameter);
    EXPECT_FALSE(wrapped);
    // Behind the parameter's match: the local.
    NE_FIND_PLACE place{d.parameter, 0, hit.slot.cell, hit.start + hit.length};
    ASSERT_TRUE(gNEFindFrom(*d.doc, query, place, false, hit, &wrapped));
    EXPECT_EQ(hit.slot.element, d.local);
    EXPECT_FALSE(wrapped);
    // Behind the local's: around the end back to the parameter.
    place = NE_FIND_PLACE{d.local, 0, hit.slot.cell, hit.start + hit.length};
    ASSERT_TRUE(gNEFindFrom(*d.doc, query, place, false, hit, &wrapped));
    EXPECT_EQ(hit.slot.element, d.parameter);
    EXPECT_TRUE(wrapped);
    // Backward from the parameter's start: around the start to the local.
    place = NE_FIND_PLACE{d.parameter, 0, hit.slot.cell, hit.start};
    ASSERT_TRUE(gNEFindFrom(*d.doc, query, place, true, hit, &wrapped));
    EXPECT_EQ(hit.slot.element, d.local);
    EXPECT_TRUE(wrapped);
    // A single match found again after a full turn.
    query.text = u"@输出名";
    ASSERT_TRUE(gNEFindFrom(*d.doc, query, NE_FIND_PLACE{}, false, hit, &wrapped));
    place = NE_FIND_PLACE{hit.slot.element, hit.slot.row_line, hit.slot.cell, hit.start + hit.length};
    ASSERT_TRUE(gNEFindFrom(*d.doc, query, place, false, hit, &wrapped));
    EXPECT_EQ(hit.slot.element, d.variable);
    EXPECT_TRUE(wrapped);
    query.text = u"不存在";
    EXPECT_FALSE(gNEFindFrom(*d.doc, query, place, false, hit, &wrapped));
    EXPECT_FALSE(wrapped);
}

TEST(NEFindTest, ReplaceAllWritesOneContentRecordPerChangedText) {
    FindDoc d;
    CUndoRecordLog& log = d.doc->GetUndoLog();
    const int64_t caret = 0;
    d.doc->SetPendingSnapshot(&caret, sizeof(caret));
    NE_FIND_QUERY query{u"计数", 0, -1};
    EXPECT_EQ(gNEReplaceAll(*d.doc, query, u"次数计数"), 2);
    ASSERT_TRUE(d.doc->CommitEdit(&caret, sizeof(caret), false));
    int contents = 0;
    UNDO_RECORD r;
    for (int64_t at = 0; log.ReadRecordAt(at, &r); at += kUndoRecordHeaderSize + r.length)
        if (r.kind == NE_UNDO_CONTENT) ++contents;
    EXPECT_EQ(contents, 2);
    EXPECT_EQ(std::u16string(d.parameter->GetText()), u"次数计数");
    EXPECT_EQ(std::u16string(d.local->GetText()), u"次数计数");
    EXPECT_EQ(d.reporter.lines.size(), 2u);

    // A statement line changes as its whole line (names inside its
    // arguments too) and is parsed again: it keeps a parse tree.
    d.doc->SetPendingSnapshot(&caret, sizeof(caret));
    query.text = u"参数值";
    EXPECT_EQ(gNEReplaceAll(*d.doc, query, u"参数"), 2);
    ASSERT_TRUE(d.doc->CommitEdit(&caret, sizeof(caret), false));
    EXPECT_FALSE(d.call->NeedsReparse());
    ASSERT_EQ(d.call->GetChildCount(0), 1);
    EXPECT_EQ(std::u16string(d.call->GetStatementLineText().GetText()), u"返回(常甲 + 参数)");
    const CPrgElement* sum = d.call->GetChildGroup(0)->GetElementAt(0);
    ASSERT_EQ(sum->GetChildCount(0), 2);
    EXPECT_EQ(std::u16string(sum->GetChildGroup(0)->GetElementAt(1)->GetText()), u"参数");
    // The draft is parsed too; it was only waiting for it.
    EXPECT_FALSE(d.draft->NeedsReparse());
    EXPECT_EQ(std::u16string(d.draft->GetStatementLineText().GetText()), u"输出(参数)");

    // A line that no longer parses keeps the replaced text as a draft.
    d.doc->SetPendingSnapshot(&caret, sizeof(caret));
    query.text = u"常甲 +";
    EXPECT_EQ(gNEReplaceAll(*d.doc, query, u"常甲 +)"), 1);
    ASSERT_TRUE(d.doc->CommitEdit(&caret, sizeof(caret), false));
    EXPECT_TRUE(d.call->NeedsReparse());
    EXPECT_EQ(std::u16string(d.call->GetStatementLineText().GetText()), u"返回(常甲 +) 参数)");

    // Undo brings every step back, each in one.
    CMemBuffer out;
    ASSERT_TRUE(d.doc->Undo(nullptr, out));
    EXPECT_FALSE(d.call->NeedsReparse());
    EXPECT_EQ(std::u16string(d.call->GetStatementLineText().GetText()), u"返回(常甲 + 参数)");
    ASSERT_TRUE(d.doc->Undo(nullptr, out));
    EXPECT_EQ(std::u16string(d.call->GetStatementLineText().GetText()), u"返回(常甲 + 参数值)");
    EXPECT_TRUE(d.draft->NeedsReparse());
    EXPECT_EQ(std::u16string(d.draft->GetStatementLineText().GetText()), u"输出 (参数值)");
    ASSERT_TRUE(d.doc->Undo(nullptr, out));
    EXPECT_EQ(std::u16string(d.parameter->GetText()), u"计数");
    EXPECT_EQ(std::u16string(d.local->GetText()), u"计数");
    EXPECT_FALSE(d.call->NeedsReparse());
    EXPECT_GT(d.call->GetChildCount(0), 0);
}

TEST(NEFindTest, ScopeNamesListEveryScope) {
    std::u16string names = gGetNEFindScopeNames();
    int bars = 0;
    for (char16_t c : names) bars += c == u'|';
    EXPECT_EQ(bars, kNEFindScopeCount - 1);
    EXPECT_EQ(names.substr(0, 10), u"类注释语句行及方法体");
    EXPECT_NE(names.find(u"|>>>> 局部变量名|"), std::u16string::npos);
}

}  // namespace
