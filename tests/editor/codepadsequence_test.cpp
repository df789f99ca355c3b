// Random edit sequences on random program documents, through the program
// viewer's own entries (key events to its window, Ctrl with the arrow keys,
// mouse presses on fold marks and column borders, double clicks, window
// resizes, its commands, Insert and Ctrl+Insert as the IDE runs their hot
// keys, the clipboard with its own form or text of several lines from
// outside, find and replace, the value pickers and the value editor, the
// method adder, accepted completions, a switch to another document),
// with the document's rules checked after every step:
// - the document saves and reads back as the same tree;
// - no step gives child statements to a line that takes none, and every
//   parsed statement line prints as a line that parses to the same tree;
// - a refused step (a beep) changes nothing and leaves its reason in the
//   status bar; an edit key that changes nothing says why;
// - text typed or committed over a selection stands where the selection
//   was, or the step is refused;
// - text of several lines pasted at a comment or statement line (also
//   random text of block lines indented with TABs or blanks) stands as a
//   model of the text says, or is refused naming the line that cannot
//   stand; the plain text of a copy shows the copied lines with their
//   levels, and pasted back as another program's text gives them again;
// - text of several lines pasted into a table cell (its line ends CR LF,
//   a lone CR or LF) is a remark's or a value's lines, or is refused whole
//   by a cell of one line (a name, a type) with its reason; text of
//   thousands of lines pasted on a line stands as its model says;
// - Enter or Tab over a selection that starts on a header row (and takes
//   something) changes nothing, keeps the selection and says why;
// - the steps go on in another document now and then: the document left
//   is as it was (its tree, its rows, its selection) when they come back;
// - on a document made read-only no step changes it, and every editing
//   step says why;
// - at the end, undoing every step gives the first document back and
//   redoing them all the last;
// - no step costs more than 0.2 s of the test thread's processor time (the
//   editor's own work; the checks, a paste's trials on copies of the
//   document among them, are not counted). Processor time, not
//   the clock, so that a loaded machine does not fail a step; ten times as
//   much under the sanitizers, whose every call costs several times as
//   much. TESSOR_EDIT_STEP_BUDGET_MS=n sets the budget (0: none).
// Every fourth random sequence has a line of 10,000 to 20,000 characters
// (a comment line, a call with a long string, a line of words).
// Another fourth has a table-cell value of as many characters (a remark or
// an initial value), and about one step in eight of it pastes such a value
// at the caret.
// Each run replays 300 seeded sequences (20 under the sanitizers) after the
// scripted ones of known faults. TESSOR_EDIT_SEQUENCES=n runs n sequences,
// TESSOR_EDIT_SEQUENCE_SECONDS=s runs for s seconds, TESSOR_EDIT_SEQUENCE_SEED
// =s starts at seed s (alone with TESSOR_EDIT_SEQUENCES=1, printing each
// step). A failure names its seed and step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codepadfixture.h"
#include "editor/core/neclip.h"
#include "editor/core/nevaluepick.h"
#include "editor/nemethodadderdlg.h"
#include "editor/nerowpainter.h"
#include "progdoc/chunkrecord.h"
#include "editor/nevalueeditor.h"
#include "ide/core/documentcontract.h"
#include "ide/ui/pickerservice.h"
#include "foundation/stream.h"
#include "netreedump.h"
#include "platform/qt/qtkeymap.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/stmtparser.h"
#include "progdoc/vocabulary.h"
#include "recordingstatebar.h"
#include "tests/common/envnumber.h"

namespace {

// Sequences a run replays by default: fewer in the sanitizer build, whose
// every step (a document saved and read back) costs many times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kDefaultSequences = 20;
#else
constexpr int64_t kDefaultSequences = 300;
#endif

// --- the time a step may cost ---

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kStepBudgetScale = 10;
#else
constexpr int64_t kStepBudgetScale = 1;
#endif

// The processor time the calling thread has used, in seconds.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Over all runs: the sequences with a long line, and the most processor
// time one step cost.
int64_t g_long_line_sequences = 0;
// The sequences with a table-cell value of 10,000 characters or more.
int64_t g_long_cell_sequences = 0;
double g_most_step_seconds = 0;

// The budget of one step in seconds (0: none).
double StepBudgetSeconds() {
    static const double budget =
        double(tessor_test::EnvNumber("TESSOR_EDIT_STEP_BUDGET_MS", 200 * kStepBudgetScale)) / 1000.0;
    return budget;
}

// The host of the sequences: the status bar and pickers that answer with
// values of the sequence's choosing.
class CSequencePickers : public IComPickerService {
public:
    bool PickOpenFiles(QWidget*, const std::u16string&, const std::u16string&, const std::u16string&, bool,
                       std::vector<std::u16string>& paths) override {
        if (!ok) return false;
        paths = {u"/w/p/图" + std::u16string(1, char16_t(u'0' + value % 10)) + u".png"};
        return true;
    }
    bool PickFolder(QWidget*, const std::u16string&, std::u16string&) override { return false; }
    bool PickColor(QWidget*, uint32_t, uint32_t& out) override {
        out = value;
        return ok;
    }
    bool PickFont(QWidget*, const std::u16string& text, bool, std::u16string& chosen) override {
        chosen = value % 2 ? text : u"宋体, 12, 0, 1";
        return ok;
    }
    bool ok = true;
    uint32_t value = 0;
};

class CSequenceHost : public CStateBarHost {
public:
    void* QueryInterface(const HASHED_NAME& name) override {
        if (void* p = gAnswerInterface<IComPickerService>(&pickers, name)) return p;
        return CStateBarHost::QueryInterface(name);
    }
    CSequencePickers pickers;
};

// The method adder's answer during a sequence: an item picked by number
// (none: cancelled).
struct SequenceAdder {
    static inline uint32_t pick = 0;
    static bool Run(CMethodAdderDialog& dialog) {
        QTreeWidget* tree = dialog.GetTree();
        std::vector<QTreeWidgetItem*> items;
        for (int c = 0; c < tree->topLevelItemCount(); ++c) {
            items.push_back(tree->topLevelItem(c));
            for (int m = 0; m < tree->topLevelItem(c)->childCount(); ++m) items.push_back(tree->topLevelItem(c)->child(m));
        }
        if (items.empty() || pick % 4 == 0) return false;
        tree->setCurrentItem(items[pick % items.size()]);
        dialog.OnOk();
        return dialog.result() == QDialog::Accepted;
    }
};

// --- the rules ---

bool SameParseTree(const CPrgElement& a, const CPrgElement& b) {
    if (std::u16string(a.GetText()) != b.GetText() || a.GetSubkind() != b.GetSubkind()) return false;
    const int64_t count = a.GetChildCount(0);
    if (count != b.GetChildCount(0)) return false;
    for (int64_t i = 0; i < count; ++i)
        if (!SameParseTree(*a.GetChildGroup(0)->GetElementAt(i), *b.GetChildGroup(0)->GetElementAt(i)))
            return false;
    return true;
}

// Whether a statement line's text takes child statements: an empty or
// comment line (a plain block), or a built-in word that opens a block.
bool LineTakesBody(const std::u16string& line) {
    size_t start = 0;
    while (start < line.size() && line[start] == u' ') ++start;
    if (start == line.size() || line.compare(start, 2, u"//") == 0) return true;
    auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 127; };
    if (!letter(line[start])) return false;
    size_t end = start + 1;
    while (end < line.size() && (letter(line[end]) || (line[end] >= u'0' && line[end] <= u'9') || line[end] == u'_'))
        ++end;
    const BUILTIN_KEYWORD* word =
        gLookupBuiltinKeyword(line.c_str() + start, int64_t(end - start), 0, kBuiltinKeywordCount - 1);
    return word && (word->flags & kBuiltinOpensBlock) != 0;
}

// The statement lines of a group and below (arguments left out).
void CollectLines(const CPrgElementGroup* group, std::vector<const CPrgElement*>& out) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == PRG_STATEMENT && !e->IsStatementArgument()) out.push_back(e);
        if (e->GetType() != PRG_STATEMENT) CollectLines(e->GetChildGroup(0), out);
        CollectLines(e->GetChildGroup(1), out);
    }
}

struct LineState {
    std::u16string text;
    bool has_body = false;
};

// Every line by id, and where each element stands (its parent and group).
struct Shape {
    std::map<uint64_t, LineState> lines;
    std::string places;
};

void CollectPlaces(const CPrgElementGroup* group, const CPrgElement* parent, int index, std::string& out) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        if (e->IsStatementArgument()) continue;
        out += std::to_string(e->GetId()) + "<" + std::to_string(parent ? parent->GetId() : 0) + "." +
               std::to_string(index) + " ";
        CollectPlaces(e->GetChildGroup(0), e, 0, out);
        CollectPlaces(e->GetChildGroup(1), e, 1, out);
    }
}

Shape ShapeOf(const CPrgElementGroup& root) {
    Shape shape;
    std::vector<const CPrgElement*> lines;
    CollectLines(&root, lines);
    for (const CPrgElement* e : lines)
        shape.lines[e->GetId()] = {e->GetStatementLineText().GetText(), e->GetChildCount(1) > 0};
    CollectPlaces(&root, nullptr, 0, shape.places);
    return shape;
}

// A line that holds child statements under a text that takes none.
bool HasBodyItCannotTake(const LineState& line) { return line.has_body && !LineTakesBody(line.text); }

// --- text of several lines, as the user means it ---

// A text without its leading blanks and TABs.
std::u16string WithoutLeadingBlanks(const std::u16string& text) {
    size_t from = 0;
    while (from < text.size() && (text[from] == u' ' || text[from] == u'\t')) ++from;
    return text.substr(from);
}

// What pasted text of several lines stands for: its lines, each with its
// depth below the first line's level, or the line (counted from 1) that
// cannot stand where its indentation puts it. On statement lines a TAB
// indents to the next multiple of four columns; the first line's
// indentation is the caret's level; a line deeper than the line above it
// goes into that line's body (which it must take), a line at an earlier
// line's indentation beside that line. An empty line stands at the
// indentation of the next line with text (after the last one, at the first
// line's level), a line of blanks only at its own when it fits there. On
// comment lines the indentation stays in the text as blanks.
struct PastedModel {
    std::vector<std::pair<std::u16string, size_t>> lines;  // text and depth
    int64_t refused_line = 0;                              // 0: it goes in
    // The lines one each, after a TAB per level.
    std::u16string Rendered() const {
        std::u16string out;
        for (const auto& [text, depth] : lines) out += std::u16string(depth, u'\t') + text + u"\n";
        return out;
    }
};

// Pasted text with each of its line ends (CR LF, a lone CR, LF) one line
// feed, as whichever program wrote it means them.
std::u16string WithLineFeeds(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back(u'\n');
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    }
    return out;
}

// Pasted text as it means to go in: its line ends line feeds, TAB kept,
// every other control character dropped.
std::u16string WithoutControls(const std::u16string& pasted) {
    std::u16string text;
    for (char16_t c : WithLineFeeds(pasted))
        if (c >= 32 || c == u'\n' || c == u'\t') text.push_back(c);
    return text;
}

PastedModel ModelOfPastedText(const std::u16string& pasted, bool statements) {
    std::u16string text = WithoutControls(pasted);
    if (!text.empty() && text.back() == u'\n') text.pop_back();
    std::vector<std::u16string> raw;
    for (size_t start = 0;;) {
        const size_t end = text.find(u'\n', start);
        raw.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    PastedModel model;
    const size_t n = raw.size();
    std::vector<int64_t> indent(n, 0);
    for (size_t i = 0; i < n; ++i) {
        std::u16string line = statements ? WithoutLeadingBlanks(raw[i]) : raw[i];
        std::replace(line.begin(), line.end(), u'\t', u' ');
        model.lines.push_back({line, 0});
        for (char16_t c : raw[i]) {
            if (c == u' ') indent[i] += 1;
            else if (c == u'\t') indent[i] = indent[i] / 4 * 4 + 4;
            else break;
        }
    }
    if (!statements) return model;
    // The levels open so far: their indentation and last line.
    std::vector<std::pair<int64_t, size_t>> open;
    auto fits = [&](int64_t at) {
        if (at > open.back().first) return LineTakesBody(model.lines[open.back().second].first);
        return std::any_of(open.begin(), open.end(), [&](const auto& level) { return level.first == at; });
    };
    for (size_t i = 0; i < n; ++i) {
        size_t named = i;
        if (model.lines[i].first.empty() && !(!raw[i].empty() && (open.empty() || fits(indent[i])))) {
            size_t next = i + 1;
            while (next < n && model.lines[next].first.empty()) ++next;
            if (next < n) indent[i] = indent[next], named = next;
            else indent[i] = open.empty() ? 0 : open.front().first;
        }
        if (open.empty()) open.push_back({indent[i], i});
        if (indent[i] > open.back().first) {
            if (!LineTakesBody(model.lines[open.back().second].first)) {
                model.refused_line = int64_t(named) + 1;
                return model;
            }
            open.push_back({indent[i], i});
        } else {
            while (open.size() > 1 && open.back().first > indent[i]) open.pop_back();
            if (open.back().first != indent[i]) {
                model.refused_line = int64_t(named) + 1;
                return model;
            }
            open.back().second = i;
        }
        model.lines[i].second = open.size() - 1;
    }
    return model;
}

// `count` comment or statement lines of a group from `from` on, with the
// lines in their bodies, one line each after a TAB per level.
void RenderLines(const CPrgElementGroup* group, int64_t from, int64_t count, size_t depth, std::u16string& out) {
    for (int64_t i = std::max<int64_t>(from, 0); group && i < from + count && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        const std::u16string text =
            e->GetType() == PRG_COMMENT ? e->GetCommentLineText() : e->GetStatementLineText().GetText();
        out += std::u16string(depth, u'\t') + text + u"\n";
        RenderLines(e->GetChildGroup(1), 0, e->GetChildCount(1), depth + 1, out);
    }
}

// --- random documents ---

class CDocumentMaker {
public:
    CDocumentMaker(CNEPrgDocData& data, std::mt19937& random) : data_(data), random_(random) {}

    void Make() {
        CPrgElementGroup& root = data_.GetRootGroup();
        CPrgElement* cls = root.GetElementAt(1);
        cls->SetText(u"甲");
        FillClass(cls);
        if (Chance(40)) root.InsertNewElement(PRG_COMMENT, -1)->SetCommentLineText(u"// 说明");
        if (Chance(40)) {
            CPrgElement* other = root.InsertNewElement(PRG_CLASS, -1);
            other->SetText(u"乙");
            other->SetTypeText(u"甲");
            FillClass(other);
        }
    }

private:
    bool Chance(int percent) { return int(random_() % 100) < percent; }
    int Pick(int n) { return int(random_() % uint32_t(n)); }
    std::u16string Number() { return gUtf8ToUtf16(std::to_string(Pick(9))); }

    void Attributes(CPrgElement* e) {
        if (!Chance(35)) return;
        const int n = 1 + Pick(2);
        for (int i = 0; i < n; ++i) {
            e->InsertAttribute(e->GetAttributeCount());
            PRG_ELEMENT_ATTR* a = e->GetAttributeAt(e->GetAttributeCount() - 1);
            e->SetAttributeName(a, i == 0 ? u"@说明" : u"@值");
            e->SetAttributeValue(a, Number().c_str());
        }
        if (Chance(30)) e->SetViewFlags(e->GetViewFlags() | PRG_VIEW_ATTRS_COLLAPSED);
    }

    void FillClass(CPrgElement* cls) {
        if (Chance(30)) cls->SetCommentText(u"类的备注");
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        if (Chance(40)) {
            CPrgElement* c = members->InsertNewElement(PRG_CONSTANT, -1);
            c->SetText(u"常");
            c->SetTypeText(u"整数");
            c->SetRemarkText(u"1");
        }
        const int variables = Pick(3);
        for (int i = 0; i < variables; ++i) {
            CPrgElement* v = members->InsertNewElement(PRG_VARIABLE, -1);
            v->SetText(i == 0 ? u"成员" : u"数");
            v->SetTypeText(u"整数");
            if (Chance(30)) v->SetCommentText(u"第一行\r\n第二行");
            Attributes(v);
        }
        if (Chance(25)) members->InsertNewElement(PRG_COMMENT, -1)->SetCommentLineText(u"// 成员说明");
        const int methods = 1 + Pick(2);
        for (int i = 0; i < methods; ++i) {
            CPrgElement* m = members->InsertNewElement(PRG_METHOD, -1);
            m->SetText(i == 0 ? u"计算" : u"处理");
            if (Chance(50)) m->SetTypeText(u"整数");
            Attributes(m);
            if (Chance(20)) {
                // A virtual method, for the method adder of a class based on this one.
                m->InsertAttribute(m->GetAttributeCount());
                PRG_ELEMENT_ATTR* a = m->GetAttributeAt(m->GetAttributeCount() - 1);
                m->SetAttributeName(a, u"@虚拟方法");
                m->SetAttributeValue(a, u"真");
            }
            const int parameters = Pick(3);
            for (int p = 0; p < parameters; ++p) {
                CPrgElement* parameter = m->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
                parameter->SetText(p == 0 ? u"参" : u"值");
                parameter->SetTypeText(u"整数");
            }
            CPrgElementGroup* body = m->GetOrCreateChildGroup(1);
            if (Chance(40)) {
                CPrgElement* local = body->InsertNewElement(PRG_VARIABLE, -1);
                local->SetText(u"合计");
                local->SetTypeText(u"整数");
            }
            Body(m, 0);
        }
    }

    CPrgElement* Line(CPrgElement* parent, const std::u16string& text) {
        CPrgElement* line = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        line->SetText(text.c_str());
        if (!text.empty() && text.rfind(u"//", 0) != 0) data_.ReparseStatement(line);
        if (line->GetChildCount(0) > 0 && Chance(30)) line->SetViewFlags(line->GetViewFlags() & ~PRG_VIEW_FOLDED);
        return line;
    }

    void Body(CPrgElement* parent, int depth) {
        const int n = 1 + Pick(depth == 0 ? 5 : 3);
        for (int i = 0; i < n; ++i) {
            const int kind = Pick(depth < 3 ? 9 : 5);
            switch (kind) {
            case 0: Line(parent, u"合计 = 合计 + " + Number()); break;
            case 1: Line(parent, u"返回(" + Number() + u")"); break;
            case 2: Line(parent, u"成员.置文本(\"好\")"); break;
            case 3: Line(parent, u"// 说明"); break;
            case 4: Line(parent, u""); break;
            case 5: {
                Body(Line(parent, u"如果(合计 > " + Number() + u")"), depth + 1);
                if (Chance(60)) Body(Line(parent, u"另如(合计 < " + Number() + u")"), depth + 1);
                if (Chance(40)) Body(Line(parent, Chance(50) ? u"另如" : u"另如(真)"), depth + 1);
                break;
            }
            case 6: Body(Line(parent, u"循环(1, 3, 合计, 1)"), depth + 1); break;
            case 7: Body(Line(parent, u"判断循环(合计 > " + Number() + u")"), depth + 1); break;
            default: Body(Line(parent, u""), depth + 1); break;  // a plain block
            }
        }
    }

    CNEPrgDocData& data_;
    std::mt19937& random_;
};

// --- one sequence ---

// What the checks saw over all runs: deletions whose caret was checked,
// pastes over a selection and of control characters tried on a copy,
// documents opened again.
struct SequenceTally {
    int64_t deletions = 0, pastes_over_selections = 0, control_pastes = 0, reopened = 0;
    // Text typed or committed over a selection (in, or refused aloud);
    // steps on a read-only document.
    int64_t typed_over_selections = 0, typed_over_refused = 0, read_only_steps = 0;
    // Copies pasted back as text; pasted texts of several lines compared
    // with what they stand for (refused where a line cannot stand).
    int64_t copies_pasted_as_text = 0, pasted_texts_modelled = 0, pasted_texts_refused = 0;
    // Texts of several lines pasted into table cells (taken by a remark or
    // a value; refused by a cell of one line), pastes of 1,000 lines or
    // more, pastes with CR-only line ends, Enter or Tab over a selection
    // from a header row (refused), switches to another document.
    int64_t cell_pastes_taken = 0, cell_pastes_refused = 0, many_line_pastes = 0, cr_pastes = 0;
    int64_t header_selections_refused = 0, document_switches = 0;
};
SequenceTally g_sequence_tally;

// A document's text without its element ids (a copy numbers new elements
// its own way).
std::string WithoutIds(const std::string& dump) {
    std::string out;
    out.reserve(dump.size());
    for (size_t i = 0; i < dump.size(); ++i) {
        if (dump[i] == '#' && i > 0 && dump[i - 1] == ' ') {
            while (i + 1 < dump.size() && dump[i + 1] >= '0' && dump[i + 1] <= '9') ++i;
            continue;
        }
        out.push_back(dump[i]);
    }
    return out;
}

// What a viewer shows, row by row: each row's kind, element, line and the
// texts of its cells.
std::string ShownRows(CNEPrgDocData& data) {
    std::string out;
    RowInfo info;
    for (int64_t row = 0; data.GetRowInfo(row, info); ++row) {
        out += std::to_string(info.row_kind) + " #" + std::to_string(info.element->GetId()) + " " +
               std::to_string(info.line) + ":";
        RowCell cells[kNEMaxRowCells];
        const int n = gBuildRowCells(info, cells, false, -1, nullptr);
        for (int i = 0; i < n; ++i) out += " |" + std::to_string(cells[i].caption) + " " + gUtf16ToUtf8(cells[i].text);
        out += "\n";
    }
    return out;
}

// A document's saved form read into a document and a viewer of their own,
// for trying a step there first.
class CSequenceCopy {
public:
    CSequenceCopy(CNEComLibPlugin& plugin, QWidget* parent, CNEPrgDocData& from) {
        CMemBuffer bytes;
        {
            CMemoryOutputStream out(bytes);
            from.Save(out);
        }
        CComObject* created = nullptr;
        plugin.GetDocManager().CreateDocument(u"q", &created);
        doc_ = static_cast<CComNEDocument*>(created);
        CMemoryInputStream in(bytes.GetData(), bytes.GetLength());
        loaded_ = doc_->GetData().Load(in, nullptr);
        viewer_ = static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent, &owner_));
        if (viewer_) static_cast<QWidget*>(viewer_->GetWindowHandle())->resize(760, 560);
    }
    ~CSequenceCopy() {
        if (viewer_) viewer_->Close(0);
        doc_->Release();
    }
    CSequenceCopy(const CSequenceCopy&) = delete;
    CSequenceCopy& operator=(const CSequenceCopy&) = delete;
    CNEPrgDocData& Data() { return doc_->GetData(); }
    CComNEDocViewer* Viewer() { return viewer_; }
    // The selection of the original's viewer, when the copy shows the same
    // rows; false when it cannot be placed the same.
    bool Place(CNEPrgDocData& original, const NE_CARET& anchor, const NE_CARET& caret) {
        if (!loaded_ || !viewer_ || ShownRows(original) != ShownRows(Data())) return false;
        viewer_->SetCaret(anchor, false);
        viewer_->SetCaret(caret, true);
        return viewer_->GetAnchor() == anchor && viewer_->GetCaret() == caret;
    }
    std::string Tree() { return WithoutIds(gDumpNETree(Data().GetRootGroup(), false)); }

private:
    CFakeViewerOwner owner_;
    CComNEDocument* doc_ = nullptr;
    CComNEDocViewer* viewer_ = nullptr;
    bool loaded_ = false;
};

// STEP_SWITCH: the steps go on in another document.
enum StepKind { STEP_MOVE, STEP_EDIT_KEY, STEP_COMMAND, STEP_UNDO_REDO, STEP_CLIPBOARD, STEP_SWITCH };

class CSequenceRun {
public:
    CSequenceRun(CNEComLibPlugin& plugin, CSequenceHost& host, CFakeUiServices& ui, QWidget* parent, uint32_t seed,
                 bool verbose)
        : plugin_(plugin), host_(host), ui_(ui), parent_(parent), seed_(seed), verbose_(verbose), random_(seed) {
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        doc_ = static_cast<CComNEDocument*>(created);
        find_ = gQueryInterface<IComDocFindReplace>(doc_);
        // The value editor dialog answers with a text of the sequence's
        // choosing, or is cancelled.
        CValueEditorDialog::Runner() = [this](CValueEditorDialog& dialog) {
            static const char16_t* const kValues[] = {u"1", u"0xFF", u"abc\ndef", u"", u"\"引号\"", u"真", u"  2  "};
            if (Pick(4) == 0) {
                dialog.reject();
                return int(QDialog::Rejected);
            }
            dialog.GetEdit()->setPlainText(QString::fromStdU16String(kValues[Pick(int(std::size(kValues)))]));
            dialog.accept();
            return dialog.result();
        };
    }
    ~CSequenceRun() {
        CValueEditorDialog::Runner() = nullptr;
        if (viewer_) viewer_->Close(0);
        if (other_) other_->Close(0);
        doc_->Release();
        if (away_.viewer) away_.viewer->Close(0);
        if (away_.other) away_.other->Close(0);
        if (away_.doc) away_.doc->Release();
    }
    CNEPrgDocData& Data() { return doc_->GetData(); }
    CComNEDocViewer* Viewer() { return viewer_; }
    QWidget* Window() { return window_; }

    // After the document is filled: its viewer, and the first document.
    void Open() {
        Data().LayoutRows(true);
        viewer_ = static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent_, &owner_));
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        window_->resize(760, 560);
        // A second viewer of the same document, which the steps switch to
        // now and then.
        other_ = static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent_, &other_owner_));
        other_window_ = static_cast<QWidget*>(other_->GetWindowHandle());
        other_window_->resize(700, 420);
        first_ = gDumpNETree(Data().GetRootGroup(), false);
        ui_.clipboard.clear();
        ui_.clipboard_data.clear();
        ui_.clipboard_data_type.clear();
        CheckDocument("the random document");
    }
    void RandomDocument() {
        CDocumentMaker(Data(), random_).Make();
        Open();
    }

    // Runs one step and checks the rules; false once a rule failed.
    bool Step(StepKind kind, const std::string& what, const std::function<void()>& action) {
        if (failed_) return false;
        ++steps_;
        what_ = what;
        if (verbose_)
            std::printf("  step %d: %s (anchor %s, caret %s%s)\n", steps_, what.c_str(), Place(viewer_->GetAnchor()).c_str(),
                        Place(viewer_->GetCaret()).c_str(), viewer_->IsSelectionMarked() ? ", marked" : "");
        const std::string before = gDumpNETree(Data().GetRootGroup(), false);
        const Shape shape = ShapeOf(Data().GetRootGroup());
        const int64_t position = Data().GetUndoLog().GetPosition();
        const int bar_beeps = host_.bar.beeps;
        const size_t ui_beeps = ui_.beeps.size();
        host_.bar.shown = u"就绪";
        typed_.clear();
        const bool deleting = deleting_ && viewer_->HasSelection();
        deleting_ = false;
        const bool editing = editing_;
        editing_ = false;
        if (deleting) NoteDeletion();
        const double cpu_before = ThreadCpuSeconds();
        uncounted_seconds_ = 0;
        action();
        if (!CheckStepCost(ThreadCpuSeconds() - cpu_before - uncounted_seconds_)) return false;
        const std::string after = gDumpNETree(Data().GetRootGroup(), false);
        const bool beeped = host_.bar.beeps > bar_beeps || ui_.beeps.size() > ui_beeps;
        if (beeped && kind != STEP_UNDO_REDO) {
            // A refusal changes nothing and says why.
            if (after != before)
                return Fail("a refused step (\"" + gUtf16ToUtf8(host_.bar.shown) + "\") changed the document:\n" + Diff(before, after));
            if (Data().GetUndoLog().GetPosition() != position) return Fail("a refused step wrote an undo step");
            if (host_.bar.beeps == bar_beeps || host_.bar.shown.empty() || host_.bar.shown == u"就绪")
                return Fail("a refused step left no reason in the status bar");
        }
        if (!beeped && kind == STEP_EDIT_KEY && after == before && Data().GetUndoLog().GetPosition() == position &&
            !moved_)
            return Fail("an edit key did nothing and said nothing");
        // (After a switch the document is another one: its own checks ran.)
        if (kind == STEP_SWITCH) {
            moved_ = false;
            return !failed_ && CheckShown(viewer_) && CheckShown(other_) && CheckDocument(what);
        }
        if (read_only_ && !CheckReadOnlyStep(before, after, position, beeped, editing)) return false;
        moved_ = false;
        if (deleting && !beeped && Data().GetUndoLog().GetPosition() != position && !CheckDeletionCaret()) return false;
        if (!CheckShown(viewer_) || !CheckShown(other_)) return false;
        if (kind != STEP_UNDO_REDO && !CheckBodies(shape, typed_)) return false;
        // Diagnosis (TESSOR_EDIT_SEQUENCE_STEPWISE=1): each step undone and
        // redone at once.
        if (stepwise_ && kind != STEP_UNDO_REDO && Data().GetUndoLog().GetPosition() != position) {
            viewer_->RunCommand(kEditUndo, nullptr);
            const std::string undone = gDumpNETree(Data().GetRootGroup(), false);
            if (undone != before) return Fail("undoing the step does not give the document before it:\n" + Diff(before, undone));
            viewer_->RunCommand(kEditRedo, nullptr);
            const std::string redone = gDumpNETree(Data().GetRootGroup(), false);
            if (redone != after) return Fail("redoing the step does not give the document after it:\n" + Diff(after, redone));
        }
        return CheckDocument(what);
    }
    // The step's caret moved or the selection changed (an edit key that only
    // moves the caret is no silent refusal).
    void NoteMoved() { moved_ = true; }

    // --- long lines and the step budget ---

    // A step costs no more than its budget of processor time.
    bool CheckStepCost(double seconds) {
        const double budget = StepBudgetSeconds();
        g_most_step_seconds = std::max(g_most_step_seconds, seconds);
        if (budget <= 0 || seconds <= budget) return true;
        char text[160];
        std::snprintf(text, sizeof text, "the step cost %.3f s of processor time (the budget is %.3f s)", seconds,
                      budget);
        return Fail(text);
    }
    // A random document (as RandomDocument) with one line of 10,000 to
    // 20,000 characters among the first method's lines: a comment, a call
    // with a long string or a line of words, chosen from the seed without
    // drawing from the steps' numbers.
    void RandomDocumentWithLongLine() {
        CDocumentMaker(Data(), random_).Make();
        std::mt19937 pick(seed_ * 2654435761u + 17);
        const size_t length = 10000 + pick() % 10001;
        std::u16string text;
        switch (pick() % 3) {
        case 0: text = u"// " + std::u16string(length, u'甲'); break;
        case 1: text = u"输出(\"" + std::u16string(length, u'乙') + u"\")"; break;
        default:
            while (text.size() < length) text += u"合计 = 合计 + 1 ";
            text = u"// " + text;
            break;
        }
        CPrgElementGroup& root = Data().GetRootGroup();
        CPrgElement* method = nullptr;
        for (int64_t i = 0; i < root.GetCount() && !method; ++i)
            for (int64_t m = 0; root.GetElementAt(i)->GetChildGroup(1) && m < root.GetElementAt(i)->GetChildCount(1); ++m)
                if (root.GetElementAt(i)->GetChildGroup(1)->GetElementAt(m)->GetType() == PRG_METHOD) {
                    method = root.GetElementAt(i)->GetChildGroup(1)->GetElementAt(m);
                    break;
                }
        CPrgElement* line = nullptr;
        if (method) {
            CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
            line = body->InsertNewElement(PRG_STATEMENT, int64_t(pick() % uint32_t(body->GetCount() + 1)));
            line->SetText(text.c_str());
            if (text.rfind(u"//", 0) != 0) Data().ReparseStatement(line);
            ++g_long_line_sequences;
        }
        Open();
        // The steps start in the long line's middle.
        if (line) viewer_->SetCaret(NE_CARET{line->GetFirstRow(), 0, int64_t(length / 2)}, false);
    }

    // --- long table-cell values ---

    // A text of 10,000 to 20,000 characters for a table cell: one run of a
    // character or words with blanks.
    static std::u16string LongCellText(std::mt19937& pick) {
        const size_t length = 10000 + pick() % 10001;
        if (pick() % 2) return std::u16string(length, u'丙');
        std::u16string text;
        while (text.size() < length) text += u"说明 文字 ";
        return text;
    }
    // A random document (as RandomDocument) with a value of 10,000 to 20,000
    // characters in a table cell of class 甲: a method's remark, the class's
    // remark, or a member variable's initial value or remark, chosen from
    // the seed without drawing from the steps' numbers. The steps start in
    // that cell's middle.
    void RandomDocumentWithLongCellValue() {
        CDocumentMaker(Data(), random_).Make();
        std::mt19937 pick(seed_ * 2246822519u + 29);
        const std::u16string text = LongCellText(pick);
        CPrgElement* cls = Data().GetRootGroup().GetElementAt(1);
        std::vector<CPrgElement*> methods, variables;
        for (int64_t i = 0; cls->GetChildGroup(1) && i < cls->GetChildCount(1); ++i) {
            CPrgElement* e = cls->GetChildGroup(1)->GetElementAt(i);
            if (e->GetType() == PRG_METHOD) methods.push_back(e);
            if (e->GetType() == PRG_VARIABLE) variables.push_back(e);
        }
        CPrgElement* element = cls;
        int32_t row_kind = NE_ROW_CLASS, cell_kind = NE_CELL_REMARK;
        std::u16string shown = text;
        const uint32_t where = pick() % 4;
        if (where == 0 && !methods.empty()) {
            element = methods[pick() % methods.size()];
            row_kind = NE_ROW_METHOD;
        } else if (where >= 2 && !variables.empty()) {
            element = variables[pick() % variables.size()];
            row_kind = NE_ROW_MEMBER_VARIABLE;
            if (where == 3) {
                shown = u"\"" + text + u"\"";
                cell_kind = NE_CELL_INITIAL_VALUE;
            }
        }
        if (cell_kind == NE_CELL_INITIAL_VALUE) element->SetValueText(shown.c_str());
        else element->SetCommentText(shown.c_str());
        ++g_long_cell_sequences;
        Open();
        int64_t row = -1;
        RowInfo info;
        for (int64_t r = 0; row < 0 && Data().GetRowInfo(r, info); ++r)
            if (info.element == element && info.row_kind == row_kind && info.line == 0) row = r;
        const int cell = row >= 0 ? gRowCellOfKind(Data(), row, cell_kind) : -1;
        if (cell >= 0) viewer_->SetCaret(NE_CARET{row, cell, int64_t(shown.size() / 2)}, false);
    }
    // Random steps, about one in eight of them a value of 10,000 to 20,000
    // characters pasted (text from another program) at the caret, its
    // length and place drawn apart from the steps' numbers.
    void RandomStepsWithLongCellValues(int count) {
        std::mt19937 pick(seed_ * 3266489917u + 31);
        for (int i = 0; i < count && !failed_; ++i) {
            if (pick() % 8 == 0) PasteLongValue(LongCellText(pick));
            else RandomStep();
        }
    }
    void PasteLongValue(const std::u16string& text) {
        editing_ = true;
        Step(STEP_EDIT_KEY, "paste a text of " + std::to_string(text.size()) + " characters", [&] {
            typed_ = PastedText(text);
            ui_.SetClipboardText(text);
            const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
            viewer_->RunCommand(kEditPaste, nullptr);
            if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor)) NoteMoved();
        });
    }

    // Undo of every step gives the first document, redo of every step the
    // last; in the other document too, when the steps went there.
    bool UndoRedoAll() {
        if (!UndoRedoThisDocument()) return false;
        if (!away_.doc) return true;
        SwapDocuments();
        return UndoRedoThisDocument();
    }
    bool UndoRedoThisDocument() {
        if (failed_) return false;
        // Steps undone during the sequence are redone first: the last
        // document is the one at the log's end.
        while (Data().GetUndoLog().CanRedo()) viewer_->RunCommand(kEditRedo, nullptr);
        const std::string last = gDumpNETree(Data().GetRootGroup(), false);
        int undone = 0;
        while (Data().GetUndoLog().CanUndo() && undone < 10000) {
            viewer_->RunCommand(kEditUndo, nullptr);
            ++undone;
        }
        const std::string undone_tree = gDumpNETree(Data().GetRootGroup(), false);
        if (undone_tree != first_) return Fail("undoing every step does not give the first document:\n" + Diff(first_, undone_tree));
        if (!CheckDocument("after undoing all")) return false;
        int redone = 0;
        while (Data().GetUndoLog().CanRedo() && redone < 10000) {
            viewer_->RunCommand(kEditRedo, nullptr);
            ++redone;
        }
        const std::string redone_tree = gDumpNETree(Data().GetRootGroup(), false);
        if (redone_tree != last) return Fail("redoing every step does not give the last document:\n" + Diff(last, redone_tree));
        if (redone != undone) return Fail("redo ran another number of steps than undo");
        return CheckDocument("after redoing all") && CheckReopened();
    }

    // Random steps.
    void RandomSteps(int count) {
        for (int i = 0; i < count && !failed_; ++i) RandomStep();
    }

    bool Failed() const { return failed_; }
    const std::string& Failure() const { return failure_; }
    int Steps() const { return steps_; }

    // Puts the caret at a row, cell and character (clamped), as a click does.
    void Click(int64_t row, int32_t cell, int64_t character) {
        Step(STEP_MOVE, "click " + std::to_string(row) + "/" + std::to_string(cell) + "/" + std::to_string(character),
             [&] { viewer_->SetCaret(NE_CARET{row, cell, character}, false); });
    }
    void Key(int key, Qt::KeyboardModifiers mods, const QString& text, const std::string& what, StepKind kind) {
        deleting_ = mods == Qt::NoModifier && (key == Qt::Key_Delete || key == Qt::Key_Backspace);
        editing_ = kind == STEP_EDIT_KEY;
        Step(kind, what, [&] {
            const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
            const bool listed = viewer_->IsCompletionShown();
            gSendKey(window_, key, mods, text);
            // A key that went to the shown list (Tab moves into it; a
            // choice of the word already there closes it) did something
            // the user sees.
            if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor) ||
                (listed && (key == Qt::Key_Tab || !viewer_->IsCompletionShown())))
                NoteMoved();
        });
    }
    void Type(const std::u16string& text) {
        editing_ = true;
        Step(STEP_EDIT_KEY, "type " + gUtf16ToUtf8(text), [&] {
            typed_ = text;
            const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
            const bool over = !viewer_->CollectSelection().IsEmpty();
            const std::string before = gDumpNETree(Data().GetRootGroup(), false);
            const int64_t position = Data().GetUndoLog().GetPosition();
            const int bar_beeps = host_.bar.beeps;
            const size_t ui_beeps = ui_.beeps.size();
            if (text.size() == 1 && text[0] < 0x80) {
                gSendKey(window_, Qt::Key_A, Qt::NoModifier, QString(QChar(text[0])));
            } else {
                // As the input method commits it.
                QInputMethodEvent commit;
                commit.setCommitString(QString::fromStdU16String(text));
                QApplication::sendEvent(window_, &commit);
            }
            if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor)) NoteMoved();
            if (over)
                CheckTypedOver(text, before, position, host_.bar.beeps > bar_beeps || ui_.beeps.size() > ui_beeps);
        });
    }
    // A selection by the mouse (when there is none), then text typed or
    // committed over it.
    void TypeOverSelection(const std::u16string& text) {
        if (!viewer_->HasSelection()) MouseSelect(Pick(2) == 0);
        Type(text);
    }
    // Random steps, the middle ones on the document made read-only (as
    // 编辑 > 只读 makes it): none of them changes the document, and every
    // editing one beeps and says why.
    void RandomStepsWithReadOnly(int before, int during, int after) {
        RandomSteps(before);
        Step(STEP_MOVE, "read-only on", [&] { doc_->SetReadOnly(true); });
        read_only_ = true;
        RandomSteps(during);
        read_only_ = false;
        Step(STEP_MOVE, "read-only off", [&] { doc_->SetReadOnly(false); });
        RandomSteps(after);
    }
    // The sequence keeps the steps of the earlier rounds only (a seed
    // replays the sequence it gave then).
    void KeepEarlierSteps() { earlier_steps_ = true; }
    void Command(int64_t id, StepKind kind) {
        deleting_ = id == kEditCut || id == kEditDelete || id == 20;
        // What edits the document (not the folding, bracket and copy
        // commands, select all, go to definition).
        editing_ = id == kEditCut || id == kEditPaste || id == kEditDelete || id == kEditUndo || id == kEditRedo ||
                   (id > 0 && id != 4 && id != 5 && id != 9 && id != 10 && id != 21);
        Step(kind, "command " + std::to_string(id), [&] {
            const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
            if (id == kEditCopy || id == kEditCut) {
                ui_.clipboard_data_type.clear();
                copied_head_depth_ = HeadDepth();
            }
            if (id == kEditPaste) {
                // What goes in is the user's own text: the clipboard's, as
                // a paste takes it in.
                typed_ = PastedText(ui_.clipboard);
                PrepareTrials(nullptr);
            }
            viewer_->RunCommand(id, nullptr);
            if (id == kEditPaste) CheckTrials();
            if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor)) NoteMoved();
        });
        if ((id == kEditCopy || id == kEditCut) && !ui_.clipboard_data_type.empty()) CheckClipboard();
    }
    // Text as a paste puts it in: TAB a blank, every other control
    // character but the line feed dropped (a line pasted as "x<TAB>y" reads
    // "x y", not the text of a removed line that reads so).
    static std::u16string PastedText(const std::u16string& text) {
        std::u16string out = gCleanNEPastedText(text);
        std::replace(out.begin(), out.end(), u'\t', u' ');
        return out;
    }
    // Text from another program on the clipboard, pasted (Ctrl+V). Text of
    // several lines at a comment or statement line (no selection) is
    // compared with what it stands for (PastedModel): its lines where a
    // line break at the caret would put a new line -- before the caret's
    // line at its start, in its place when it is empty, else after it (into
    // its body when it has one or opens a block) -- or refused, naming the
    // line that cannot stand.
    void PasteText(const std::u16string& text) {
        editing_ = true;
        // (A long text is named by its start and length.)
        const std::string named = text.size() <= 200 ? gUtf16ToUtf8(text)
                                                      : gUtf16ToUtf8(text.substr(0, 60)) + "... (" +
                                                            std::to_string(text.size()) + " characters)";
        Step(STEP_EDIT_KEY, "paste text \"" + named + "\"", [&] {
            typed_ = PastedText(text);
            ui_.SetClipboardText(text);
            const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
            PrepareTrials(&text);
            const PasteExpectation expected = ExpectPasted(text);
            const CellPasteExpectation in_cell = ExpectCellPasted(text);
            const int bar_beeps = host_.bar.beeps;
            const size_t ui_beeps = ui_.beeps.size();
            viewer_->RunCommand(kEditPaste, nullptr);
            CheckTrials();
            CheckPasted(expected, bar_beeps, ui_beeps);
            CheckCellPasted(in_cell, bar_beeps, ui_beeps);
            g_sequence_tally.cr_pastes += text.find(u'\r') != std::u16string::npos;
            if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor)) NoteMoved();
        });
    }
    // Random text of several statement lines from another program: block
    // lines with bodies, indented with TABs, four or two blanks, all of it
    // now and then one or two levels in, blank lines, CRLF or CR-only line
    // ends, a final line end or none; now and then (with `faults`) a line
    // deeper than a line that takes no body, or at no earlier line's
    // indentation. `lines` lines (0: 2 to 7).
    std::u16string RandomIndentedText(int lines = 0, bool faults = true) {
        static const char16_t* const kOpening[] = {u"循环(1, 3, 合计, 1)", u"如果(合计 > 1)", u"另如",
                                                   u"判断循环(合计 > 2)", u"// 注"};
        static const char16_t* const kPlain[] = {u"合计 = 合计 + 1", u"返回(合计)", u"成员.置文本(\"好\")", u"x"};
        static const char16_t* const kUnits[] = {u"\t", u"    ", u"  "};
        const std::u16string unit = kUnits[Pick(3)];
        std::u16string base;
        if (Pick(4) == 0)
            for (int i = Pick(2); i >= 0; --i) base += unit;
        const int ending = Pick(4);
        const std::u16string end = ending == 0 ? u"\r\n" : ending == 1 ? u"\r" : u"\n";
        std::u16string out;
        int depth = 0;
        bool opening = false;
        const int n = lines > 0 ? lines : 2 + Pick(6);
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                depth = Pick(depth + (opening ? 2 : 1));
                if (faults && Pick(12) == 0) depth += 1;  // under a line that may take no body
            }
            std::u16string line = base;
            for (int d = 0; d < depth; ++d) line += unit;
            if (faults && i > 0 && Pick(15) == 0) line += u" ";  // at no level
            opening = Pick(2) == 0;
            if (i > 0 && Pick(10) == 0) {
                line = Pick(2) ? u"" : line;  // a blank line
                opening = false;
            } else {
                line += opening ? kOpening[Pick(int(std::size(kOpening)))] : kPlain[Pick(int(std::size(kPlain)))];
            }
            out += (i ? end : u"") + line;
        }
        if (Pick(2)) out += end;
        return out;
    }
    // Find and replace: every match, or the selected match and then the next.
    void Replace(const std::u16string& what, const std::u16string& with, bool all) {
        Step(STEP_COMMAND, std::string(all ? "replace all \"" : "replace next \"") + gUtf16ToUtf8(what) + "\" by \"" +
                               gUtf16ToUtf8(with) + "\"",
             [&] {
                 typed_ = with;
                 if (find_) find_->FindNext(what.c_str(), with.c_str(), all ? kFindModeAll : kFindModeNext, 0, -1, viewer_,
                                            nullptr);
             });
    }
    // A value picker (6 to 9 an attribute value, 10 to 13 an initial value)
    // of the element of a row.
    void PickValue(int64_t row, int32_t code, int64_t attribute) {
        RowInfo info;
        if (!Data().GetRowInfo(row, info)) return;
        const uint64_t id = info.element->GetId();
        host_.pickers.value = uint32_t(random_());
        host_.pickers.ok = Pick(4) != 0;
        Step(STEP_COMMAND, "picker " + std::to_string(code) + " of row " + std::to_string(row) + ", attribute " +
                               std::to_string(attribute),
             [&] {
                 typed_ = u"\"";
                 viewer_->OpenValuePicker(code, id, attribute, QRect(0, 0, 10, 10));
             });
    }
    // Accepting a completion at the caret.
    void Complete(const std::u16string& text) {
        Step(STEP_COMMAND, "completion " + gUtf16ToUtf8(text), [&] {
            typed_ = text;
            const NE_CARET caret = viewer_->GetCaret();
            viewer_->OnCompletionChosen(text.c_str(), caret.row, (int64_t(caret.cell) << 24) + caret.character);
        });
    }
    void Mouse(QEvent::Type type, int32_t x, int32_t y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, window_->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), mods);
        QApplication::sendEvent(window_, &event);
    }
    // A random point on a shown row of the window; false when none shows.
    bool RandomPoint(int32_t* x, int32_t* y) {
        const int64_t first = viewer_->GetTopRow();
        int32_t top = 0;
        for (int tries = 0; tries < 4; ++tries) {
            const int64_t row = first + Pick(24);
            if (!viewer_->GetRowTop(row, &top)) continue;
            *x = Pick(window_->width());
            *y = top + 2 + Pick(12);
            return true;
        }
        return false;
    }
    // A selection by the mouse: a press, a move with the button held and a
    // release (a drag), or a Shift+click.
    void MouseSelect(bool drag) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!RandomPoint(&x1, &y1) || !RandomPoint(&x2, &y2)) return;
        Step(STEP_MOVE,
             std::string(drag ? "drag from " : "shift+click at ") + (drag ? std::to_string(x1) + "," + std::to_string(y1) + " to " : "") +
                 std::to_string(x2) + "," + std::to_string(y2),
             [&] {
                 if (drag) {
                     Mouse(QEvent::MouseButtonPress, x1, y1);
                     Mouse(QEvent::MouseMove, (x1 + x2) / 2, (y1 + y2) / 2);
                     Mouse(QEvent::MouseMove, x2, y2);
                     Mouse(QEvent::MouseButtonRelease, x2, y2);
                 } else {
                     Mouse(QEvent::MouseButtonPress, x2, y2, Qt::ShiftModifier);
                     Mouse(QEvent::MouseButtonRelease, x2, y2, Qt::ShiftModifier);
                 }
             });
    }
    // The window resized as the window system does it (a hidden window gets
    // its resize event when it shows: here at once).
    void Resize(int32_t width, int32_t height) {
        Step(STEP_MOVE, "resize to " + std::to_string(width) + "x" + std::to_string(height), [&] {
            const QSize old = window_->size();
            window_->resize(width, height);
            if (!window_->isVisible()) {
                QResizeEvent event(window_->size(), old);
                QApplication::sendEvent(window_, &event);
            }
        });
    }
    // A double click on a random point of a shown row, as Qt delivers it:
    // press, release, double click, release.
    void DoubleClick() {
        int32_t x = 0, y = 0;
        if (!RandomPoint(&x, &y)) return;
        Step(STEP_MOVE, "double click at " + std::to_string(x) + "," + std::to_string(y), [&] {
            const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
            Mouse(QEvent::MouseButtonPress, x, y);
            Mouse(QEvent::MouseButtonRelease, x, y);
            Mouse(QEvent::MouseButtonDblClick, x, y);
            Mouse(QEvent::MouseButtonRelease, x, y);
            if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor)) NoteMoved();
        });
    }
    // A key of the editor's command table, run as the IDE's frame runs its
    // hot key (Insert, Ctrl+Insert...).
    void HotKey(int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        const uint32_t code = gKeyCodeFromKeyEvent(&press);
        for (const FUNCTION_ENTRY* f = gGetNEFunctions(); f->id; ++f)
            if (uint32_t(f->hot_key) == code) {
                Command(f->id, STEP_EDIT_KEY);
                return;
            }
        Fail("no command of the editor has the hot key " + std::to_string(code));
    }
    // Rows selected from the caret's row start with Shift+Down (to the end
    // of the last one with Shift+End), then copied.
    void CopyRows(int rows, bool to_end) {
        Key(Qt::Key_Home, Qt::NoModifier, QString(), "Home", STEP_MOVE);
        for (int i = 1; i < rows; ++i) Key(Qt::Key_Down, Qt::ShiftModifier, QString(), "shift+Down", STEP_MOVE);
        if (to_end) Key(Qt::Key_End, Qt::ShiftModifier, QString(), "shift+End", STEP_MOVE);
        Command(kEditCopy, STEP_CLIPBOARD);
    }

    // The steps go on in the document's other viewer (its own caret and
    // selection).
    void SwitchViewer() {
        Step(STEP_MOVE, "switch to the other viewer", [&] {
            std::swap(viewer_, other_);
            std::swap(window_, other_window_);
        });
    }
    // The steps go on in another document (a random one, made at the first
    // switch, with two viewers of its own). The document left stays as it
    // was while they run there: its tree, the rows it shows and its
    // viewer's caret and selection are checked when the steps come back.
    // (Not while the document is read-only: the steps turn that off there.)
    void SwitchDocument() {
        if (read_only_) return;
        Step(STEP_SWITCH, "switch to another document", [&] {
            ++g_sequence_tally.document_switches;
            if (!away_.doc) MakeOtherDocument();
            const Left leaving{gDumpNETree(Data().GetRootGroup(), false), ShownRows(Data()), viewer_->GetAnchor(),
                               viewer_->GetCaret(), viewer_->IsSelectionMarked()};
            SwapDocuments();
            const Left& back = away_left_;
            if (!back.tree.empty()) {
                if (gDumpNETree(Data().GetRootGroup(), false) != back.tree)
                    Fail("the document came back changed:\n" + Diff(back.tree, gDumpNETree(Data().GetRootGroup(), false)));
                else if (ShownRows(Data()) != back.rows)
                    Fail("the document came back showing other rows:\n" + Diff(back.rows, ShownRows(Data())));
                else if (!(viewer_->GetAnchor() == back.anchor) || !(viewer_->GetCaret() == back.caret) ||
                         viewer_->IsSelectionMarked() != back.marked)
                    Fail("the document came back with its selection moved from " + Place(back.anchor) + "-" +
                         Place(back.caret) + " to " + Place(viewer_->GetAnchor()) + "-" + Place(viewer_->GetCaret()));
            }
            away_left_ = leaving;
        });
    }
    // Text of several lines pasted into a cell of a random table row, at a
    // random place in it (see ExpectCellPasted).
    void PasteLinesIntoCell() {
        static const std::u16string kLines[] = {u"x = 1\ny = 2", u"1\r2", u"甲\r\n乙\r\n", u"a\tb\rc", u"说明\r\r文字",
                                                u"\n\x01z"};
        std::vector<int64_t> rows;
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if (info.row_kind >= NE_ROW_RETURN && info.row_kind <= NE_ROW_LOCAL_VARIABLE) rows.push_back(row);
        if (rows.empty()) return;
        Click(rows[size_t(Pick(int(rows.size())))], Pick(kNEMaxRowCells), Pick(4) == 0 ? 2147483647 : Pick(4));
        PasteText(kLines[Pick(int(std::size(kLines)))]);
    }
    // A text of 1,000 to 3,000 statement lines from another program, pasted
    // on a random comment or statement line (compared with its model). (A
    // remark of thousands of lines costs every step more than its budget:
    // each of its rows counts the remark's lines when it is looked up.)
    void PasteManyLines() {
        std::vector<int64_t> rows;
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if ((info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) &&
                !info.element->IsStatementArgument())
                rows.push_back(row);
        if (rows.empty()) return;
        Click(rows[size_t(Pick(int(rows.size())))], 0, Pick(3) == 0 ? 2147483647 : Pick(4));
        ++g_sequence_tally.many_line_pastes;
        PasteText(RandomIndentedText(1000 + Pick(2001), false));
    }
    // A selection from a random header row (its start) down to a row below,
    // then Enter or Tab over it. Where the selection takes something,
    // nothing takes its place: the document, the selection and the caret
    // stay, and the status bar says why (Tab puts blanks only where the
    // caret is on a text line; elsewhere it moves to the next cell).
    void OverHeaderSelection(bool enter) {
        std::vector<int64_t> headers;
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if (info.row_kind < NE_ROW_RETURN) headers.push_back(row);
        if (headers.empty()) return;
        const int64_t from = headers[size_t(Pick(int(headers.size())))];
        const NE_CARET to{std::min(Data().GetRowCount() - 1, from + 1 + Pick(12)), Pick(3),
                          Pick(3) == 0 ? 2147483647 : Pick(5)};
        Step(STEP_MOVE, "select from the header row " + std::to_string(from) + " to " + Place(to), [&] {
            viewer_->SetCaret(NE_CARET{from, 0, 0}, false);
            viewer_->SetCaret(to, true);
        });
        const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor();
        const bool marked = viewer_->IsSelectionMarked();
        const bool text_row = Data().GetRowInfo(caret.row, info) &&
                              (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT);
        const bool from_header = Data().GetRowInfo(gOrderNECarets(anchor, caret).first.row, info) &&
                                 info.row_kind < NE_ROW_RETURN;
        const bool refused = from_header && !viewer_->CollectSelection().IsEmpty() && !Data().IsReadOnly() &&
                             (enter || text_row);
        editing_ = enter || text_row;
        const int bar_beeps = host_.bar.beeps;
        const size_t ui_beeps = ui_.beeps.size();
        Step(enter || text_row ? STEP_EDIT_KEY : STEP_MOVE,
             std::string(enter ? "Enter" : "Tab") + " over a selection from a header row", [&] {
                 if (enter) gSendKey(window_, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                 else gSendKey(window_, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                 if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor)) NoteMoved();
                 if (!refused) return;
                 ++g_sequence_tally.header_selections_refused;
                 const bool beeped = host_.bar.beeps > bar_beeps || ui_.beeps.size() > ui_beeps;
                 if (!beeped || host_.bar.shown != u"表头行不能输入文字,请把光标移到下面的行")
                     Fail("a key over a selection that starts on a header row was not refused so (the status bar: \"" +
                          gUtf16ToUtf8(host_.bar.shown) + "\")");
                 else if (!(viewer_->GetCaret() == caret) || !(viewer_->GetAnchor() == anchor) ||
                          viewer_->IsSelectionMarked() != marked)
                     Fail("a refused key over a selection moved it to " + Place(viewer_->GetAnchor()) + "-" +
                          Place(viewer_->GetCaret()));
             });
    }

    // A point of a shown row where the hit test finds a kind (and the cell
    // for a column border); false when there is none.
    bool FindHit(int64_t row, int32_t kind, int32_t x, int32_t* y, int cell = -1) {
        int32_t top = 0;
        if (!viewer_->GetRowTop(row, &top)) return false;
        for (int32_t at = top; at < top + 40 && at < window_->height(); at += 2) {
            NE_HIT hit;
            if (viewer_->HitTestKind(x, at, &hit) == kind && hit.caret.row == row && (cell < 0 || hit.caret.cell == cell)) {
                *y = at;
                return true;
            }
        }
        return false;
    }
    // A click on the fold mark of a shown row that has one.
    void ClickFoldMark() {
        const int32_t x = Data().GetSettings()->GetLineNumberWidth(&Data()) + kNEFoldMarkOffset + kNEFoldMarkSize / 2;
        std::vector<int64_t> marked;
        RowInfo info;
        int32_t top = 0;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if (gHasNEFoldMark(info, viewer_->GetCaret().row, nullptr) && viewer_->GetRowTop(row, &top))
                marked.push_back(row);
        int32_t y = 0;
        if (marked.empty()) return;
        const int64_t row = marked[size_t(Pick(int(marked.size())))];
        if (!FindHit(row, NE_HIT_FOLD_MARK, x, &y)) return;
        Step(STEP_COMMAND, "fold mark of row " + std::to_string(row), [&] {
            Mouse(QEvent::MouseButtonPress, x, y);
            Mouse(QEvent::MouseButtonRelease, x, y);
        });
    }
    // A drag of a column border of a table row (cancelled with Esc).
    void DragColumn(int64_t row, int32_t dx, bool cancel) {
        RowInfo info;
        if (!Data().GetRowInfo(row, info) || info.row_kind < NE_ROW_RETURN || info.row_kind > NE_ROW_LOCAL_VARIABLE) return;
        for (int cell = 0; cell < kNEMaxRowCells; ++cell) {
            int32_t divider = 0, left = 0, y = 0;
            if (!viewer_->GetColumnDivider(row, cell, &divider, &left) || !FindHit(row, NE_HIT_COLUMN_BORDER, divider, &y, cell))
                continue;
            Step(STEP_COMMAND, "column drag on row " + std::to_string(row) + ", cell " + std::to_string(cell) + " by " +
                                   std::to_string(dx) + (cancel ? ", cancelled" : ""),
                 [&] {
                     Mouse(QEvent::MouseButtonPress, divider, y);
                     Mouse(QEvent::MouseMove, divider + dx, y);
                     if (cancel) gSendKey(window_, Qt::Key_Escape);
                     Mouse(QEvent::MouseButtonRelease, divider + dx, y);
                 });
            return;
        }
    }

private:
    // --- the checks of what a step shows and where it leaves the caret ---

    // The rows the painter draws selected are the rows the selection takes:
    // a row with content whole when its element is taken, in part when the
    // partial piece lies in it; a header row past the selection's ends only
    // when its element is taken.
    bool CheckShown(CComNEDocViewer* viewer) {
        if (!viewer || failed_) return !failed_;
        const std::vector<int32_t> shown = viewer->GetRowsSelectionShown();
        const NE_SELECTION_PIECES pieces = viewer->CollectSelection();
        const auto [lo, hi] = gOrderNECarets(viewer->GetAnchor(), viewer->GetCaret());
        const bool active = viewer->HasSelection();
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row) {
            if (size_t(row) >= shown.size()) return Fail("the painter answers for fewer rows than there are");
            const int32_t drawn = shown[size_t(row)];
            const std::string which = std::string(viewer == viewer_ ? "" : "the other viewer's ") + "row " +
                                      std::to_string(row) + " of kind " + std::to_string(info.row_kind);
            if (info.row_kind < NE_ROW_RETURN) {
                if (drawn != NE_SHOWN_NONE && active && (row < lo.row || row > hi.row) && !pieces.Covers(info.element))
                    return Fail(which + " is drawn selected past the selection's ends, its element not taken");
                continue;
            }
            int32_t taken = NE_SHOWN_NONE;
            if (active && pieces.Covers(info.element)) {
                taken = NE_SHOWN_WHOLE;
            } else if (active && pieces.element == info.element && pieces.row_kind == info.row_kind) {
                if (pieces.partial_kind == NE_CLIP_PARTIAL_ATTRIBUTES && info.line >= pieces.from && info.line < pieces.to)
                    taken = NE_SHOWN_PART;
                std::u16string text;
                if (pieces.partial_kind == NE_CLIP_PARTIAL_TEXT && pieces.line == info.line &&
                    gGetNECellText(info, pieces.cell_kind, text) &&
                    std::min<int64_t>(pieces.from, int64_t(text.size())) < std::min<int64_t>(pieces.to, int64_t(text.size())))
                    taken = NE_SHOWN_PART;
            }
            if (drawn != taken)
                return Fail(which + " is drawn " + std::to_string(drawn) + " (0 none, 1 part, 2 whole), the selection takes " +
                            std::to_string(taken));
        }
        return true;
    }

    // Before a deletion of the selection: where it starts, what it takes in
    // part, and the rows from its start on.
    void NoteDeletion() {
        deletion_ = Deletion{};
        const NE_SELECTION_PIECES pieces = viewer_->CollectSelection();
        deletion_.lo = gOrderNECarets(viewer_->GetAnchor(), viewer_->GetCaret()).first;
        Data().RowToElementPosition(deletion_.lo.row, deletion_.lo.cell, deletion_.lo.character, deletion_.noted);
        deletion_.partial_kind = pieces.partial_kind;
        if (pieces.element && pieces.partial_kind != NE_CLIP_PARTIAL_NONE) {
            deletion_.partial.element_id = int64_t(pieces.element->GetId());
            deletion_.partial.row_kind = pieces.row_kind;
            deletion_.partial.line = pieces.partial_kind == NE_CLIP_PARTIAL_ATTRIBUTES ? pieces.from : pieces.line;
            deletion_.partial.cell = pieces.cell;
            deletion_.partial.character = pieces.partial_kind == NE_CLIP_PARTIAL_ATTRIBUTES ? 0 : pieces.from;
        }
        RowInfo info;
        for (int64_t row = std::max<int64_t>(deletion_.lo.row, 0); Data().GetRowInfo(row, info); ++row)
            if (info.row_kind >= NE_ROW_RETURN)
                deletion_.later.push_back(ElementPosition{int64_t(info.element->GetId()), info.row_kind, info.line, 0, 0});
    }
    // A place clamped to the rows, cells and texts, as the viewer clamps its caret.
    NE_CARET Clamped(NE_CARET c) {
        const int64_t rows = Data().GetRowCount();
        if (rows <= 0) return NE_CARET{};
        c.row = std::clamp<int64_t>(c.row, 0, rows - 1);
        RowInfo info;
        if (!Data().GetRowInfo(c.row, info)) return c;
        RowCell cells[kNEMaxRowCells];
        const int n = gBuildRowCells(info, cells, false, -1, nullptr);
        c.cell = std::clamp(c.cell, 0, std::max(n - 1, 0));
        const int64_t length = n > 0 && cells[c.cell].caption < 0 ? int64_t(cells[c.cell].text.size()) : 0;
        c.character = std::clamp<int64_t>(c.character, 0, length);
        if (c.character > 0 && c.character < length) {
            const std::u16string& text = cells[c.cell].text;
            if (text[size_t(c.character)] >= 0xDC00 && text[size_t(c.character)] <= 0xDFFF &&
                text[size_t(c.character - 1)] >= 0xD800 && text[size_t(c.character - 1)] <= 0xDBFF)
                --c.character;
        }
        return c;
    }
    bool Converted(const ElementPosition& position, NE_CARET& out) {
        int cell = 0;
        if (!Data().ElementPositionToRow(position, &out.row, &cell, &out.character)) return false;
        out.cell = cell;
        out = Clamped(out);
        return true;
    }
    // After a deletion: the caret at the cut of the part it took of a cell
    // (the first removed attribute line), else where the selection started
    // when that is still there, else at the start of what follows what was
    // deleted there (the last row when nothing does).
    bool CheckDeletionCaret() {
        ++g_sequence_tally.deletions;
        NE_CARET expected{Data().GetRowCount() - 1, 0, 0};
        const ElementPosition& partial = deletion_.partial;
        if (partial.element_id > 0 && Data().FindElementById(uint64_t(partial.element_id))) {
            if (!Converted(partial, expected)) return Fail("the partial piece's place does not convert");
        } else if (deletion_.noted.element_id > 0 && Data().FindElementById(uint64_t(deletion_.noted.element_id))) {
            if (!Converted(deletion_.noted, expected)) return Fail("the selection's start does not convert");
        } else {
            for (const ElementPosition& later : deletion_.later)
                if (Data().FindElementById(uint64_t(later.element_id))) {
                    Converted(later, expected);
                    break;
                }
            expected = Clamped(expected);
        }
        const NE_CARET caret = viewer_->GetCaret();
        if (!(caret == expected))
            return Fail("after the deletion the caret is at " + Place(caret) + ", not at " + Place(expected) +
                        " (the selection started at " + Place(deletion_.lo) + ")");
        return true;
    }

    // At the end: the document saved to a file and opened in a new viewer
    // shows what this viewer shows. (A document is read with the attributes
    // of an element that holds fewer than two shown: so are they here first.)
    bool CheckReopened() {
        if (failed_) return false;
        ShowFewAttributes(&Data().GetRootGroup());
        Data().LayoutRows(true);
        static QTemporaryDir folder;
        const std::u16string path = folder.path().toStdU16String() + u"/序列.q";
        if (!doc_->SaveDocument(path.c_str())) return Fail("the document does not save to a file");
        ++g_sequence_tally.reopened;
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        auto* reopened = static_cast<CComNEDocument*>(created);
        bool ok = reopened->LoadDocument(path.c_str());
        CFakeViewerOwner owner;
        auto* viewer = ok ? static_cast<CComNEDocViewer*>(reopened->CreateViewer(parent_, &owner)) : nullptr;
        std::string shown, tree;
        if (viewer) {
            static_cast<QWidget*>(viewer->GetWindowHandle())->resize(760, 560);
            shown = ShownRows(reopened->GetData());
            tree = gDumpNETree(reopened->GetData().GetRootGroup(), true);
            viewer->Close(0);
        }
        reopened->Release();
        if (!ok || !viewer) return Fail("the saved document does not open again");
        const std::string mine = ShownRows(Data());
        if (shown != mine)
            return Fail("the document opened again shows other rows:\n" + Diff(mine, shown) + "--- its elements\n" +
                        Diff(gDumpNETree(Data().GetRootGroup(), true), tree));
        return true;
    }

    static void ShowFewAttributes(CPrgElementGroup* group) {
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            CPrgElement* e = group->GetElementAt(i);
            if (e->GetAttributeCount() < 2) e->SetViewFlags(e->GetViewFlags() & ~PRG_VIEW_ATTRS_COLLAPSED);
            ShowFewAttributes(e->GetChildGroup(0));
            ShowFewAttributes(e->GetChildGroup(1));
        }
    }

    // What a paste of text of several lines should give (see PasteText):
    // checked only at a comment or statement line without a selection, on
    // a document that takes edits.
    struct PasteExpectation {
        bool checked = false;
        PastedModel model;
        uint64_t element = 0;  // the caret's line
        enum { FILLED, BEFORE, INTO_BODY, AFTER } place = AFTER;
    };
    PasteExpectation ExpectPasted(const std::u16string& text) {
        PasteExpectation out;
        RowInfo info;
        std::u16string cell;
        const NE_CARET caret = viewer_->GetCaret();
        if (Data().IsReadOnly() || viewer_->HasSelection() || viewer_->IsSelectionMarked() ||
            WithLineFeeds(text).find(u'\n') == std::u16string::npos || !Data().GetRowInfo(caret.row, info) ||
            (info.row_kind != NE_ROW_STATEMENT && info.row_kind != NE_ROW_COMMENT) ||
            info.element->IsStatementArgument() || !gGetNECellText(info, NE_CELL_TEXT, cell))
            return out;
        const CPrgElement* e = info.element;
        const bool statement = e->GetType() == PRG_STATEMENT;
        out.model = ModelOfPastedText(text, statement);
        const int64_t at = std::min<int64_t>(caret.character, int64_t(cell.size()));
        const bool body = statement && e->GetChildCount(1) > 0;
        const bool opens = !cell.empty() && cell[0] != u' ' && cell.compare(0, 2, u"//") != 0 && LineTakesBody(cell);
        if (cell.empty() && !body && !out.model.lines[0].first.empty()) out.place = PasteExpectation::FILLED;
        else if (at == 0 && !cell.empty()) out.place = PasteExpectation::BEFORE;
        else if (statement && (body || opens)) out.place = PasteExpectation::INTO_BODY;
        out.element = e->GetId();
        out.checked = true;
        ++g_sequence_tally.pasted_texts_modelled;
        return out;
    }
    void CheckPasted(const PasteExpectation& expected, int bar_beeps, size_t ui_beeps) {
        if (!expected.checked || failed_) return;
        const bool refused = host_.bar.beeps > bar_beeps || ui_.beeps.size() > ui_beeps;
        const PastedModel& model = expected.model;
        if (model.refused_line > 0) {
            ++g_sequence_tally.pasted_texts_refused;
            const std::u16string reason =
                u"粘贴的文字没有放进去:第" + gUtf8ToUtf16(std::to_string(model.refused_line)) + u"行";
            if (!refused || host_.bar.shown.rfind(reason, 0) != 0)
                Fail("the pasted text's line " + std::to_string(model.refused_line) +
                     " cannot stand where its indentation puts it, but the paste was not refused so (the status bar: \"" +
                     gUtf16ToUtf8(host_.bar.shown) + "\")");
            return;
        }
        if (refused) {
            Fail("pasted text of several lines was refused: \"" + gUtf16ToUtf8(host_.bar.shown) + "\"");
            return;
        }
        const CPrgElement* e = Data().FindElementById(expected.element);
        if (!e) {
            Fail("the caret's line went with a paste of lines");
            return;
        }
        int64_t roots = 0;
        for (const auto& line : model.lines) roots += line.second == 0;
        const bool body = expected.place == PasteExpectation::INTO_BODY;
        const CPrgElementGroup* group = body ? e->GetChildGroup(1) : e->GetParentGroup();
        const int64_t index = group ? group->IndexOfElement(e) : -1;
        const int64_t from = body ? 0
                             : expected.place == PasteExpectation::BEFORE ? index - roots
                             : expected.place == PasteExpectation::FILLED ? index
                                                                          : index + 1;
        std::u16string pasted;
        RenderLines(group, from, roots, 0, pasted);
        if (pasted != model.Rendered())
            Fail("the pasted lines stand as\n" + gUtf16ToUtf8(pasted) + "--- not as their indentation shows\n" +
                 gUtf16ToUtf8(model.Rendered()));
    }

    // What a paste of several lines into a table cell should give: checked
    // without a selection, on a document that takes edits, where the caret's
    // cell takes text. A remark takes the lines as its lines, a value as
    // its line breaks (each line end of the text one; a TAB a blank, other
    // control characters dropped); every other cell (a name, a type...)
    // takes one line only and refuses the paste whole, saying why.
    struct CellPasteExpectation {
        bool checked = false;
        bool refused = false;
        uint64_t element = 0;
        int32_t cell_kind = -1;
        int64_t line = 0;
        std::vector<std::u16string> lines;  // the remark's lines, or the value's text alone
    };
    static std::vector<std::u16string> LinesOf(const std::u16string& text) {
        std::vector<std::u16string> out(1);
        for (char16_t c : text) {
            if (c == u'\n') out.emplace_back();
            else out.back().push_back(c);
        }
        for (std::u16string& line : out)
            if (!line.empty() && line.back() == u'\r') line.pop_back();
        return out;
    }
    CellPasteExpectation ExpectCellPasted(const std::u16string& text) {
        CellPasteExpectation out;
        std::u16string pasted = WithoutControls(text);
        std::replace(pasted.begin(), pasted.end(), u'\t', u' ');
        const size_t feed = pasted.find(u'\n');
        const NE_CARET caret = viewer_->GetCaret();
        RowInfo info;
        std::u16string cell;
        if (Data().IsReadOnly() || viewer_->HasSelection() || feed == std::u16string::npos ||
            feed + 1 >= pasted.size() || !Data().GetCellAt(caret.row, caret.cell, &info, &out.cell_kind) ||
            info.row_kind < NE_ROW_RETURN || info.row_kind > NE_ROW_LOCAL_VARIABLE || viewer_->WhyCaretTakesNoText() ||
            !gGetNECellText(info, out.cell_kind, cell))
            return out;
        out.checked = true;
        out.element = info.element->GetId();
        out.line = info.line;
        const bool remark = out.cell_kind == NE_CELL_REMARK || out.cell_kind == NE_CELL_RETURN_REMARK;
        const bool value = out.cell_kind == NE_CELL_INITIAL_VALUE || out.cell_kind == NE_CELL_ATTR_VALUE;
        out.refused = !remark && !value;
        const size_t at = size_t(std::min<int64_t>(caret.character, int64_t(cell.size())));
        const std::u16string joined = cell.substr(0, at) + pasted + cell.substr(at);
        if (value) out.lines = {joined};
        if (!remark) return out;
        out.lines = LinesOf(out.cell_kind == NE_CELL_REMARK ? info.element->GetCommentText() : info.element->GetRemarkText());
        while (int64_t(out.lines.size()) <= info.line) out.lines.emplace_back();
        const std::vector<std::u16string> pieces = LinesOf(joined);
        out.lines.erase(out.lines.begin() + info.line);
        out.lines.insert(out.lines.begin() + info.line, pieces.begin(), pieces.end());
        return out;
    }
    void CheckCellPasted(const CellPasteExpectation& expected, int bar_beeps, size_t ui_beeps) {
        if (!expected.checked || failed_) return;
        const bool refused = host_.bar.beeps > bar_beeps || ui_.beeps.size() > ui_beeps;
        if (expected.refused) {
            ++g_sequence_tally.cell_pastes_refused;
            if (!refused || host_.bar.shown != u"粘贴的文字没有放进去:这一栏只能写一行,粘贴的文字有多行;请只复制一行再粘贴")
                Fail("text of several lines pasted into a cell of one line was not refused so (the status bar: \"" +
                     gUtf16ToUtf8(host_.bar.shown) + "\")");
            return;
        }
        ++g_sequence_tally.cell_pastes_taken;
        const CPrgElement* e = Data().FindElementById(expected.element);
        if (refused || !e) {
            Fail("text of several lines pasted into a remark or a value did not go in (the status bar: \"" +
                 gUtf16ToUtf8(host_.bar.shown) + "\")");
            return;
        }
        std::vector<std::u16string> now;
        switch (expected.cell_kind) {
        case NE_CELL_REMARK: now = LinesOf(e->GetCommentText()); break;
        case NE_CELL_RETURN_REMARK: now = LinesOf(e->GetRemarkText()); break;
        case NE_CELL_INITIAL_VALUE: now = {e->GetRemarkText()}; break;
        default:
            if (expected.line < e->GetAttributeCount()) now = {e->GetAttributeAt(expected.line)->GetValue()};
            break;
        }
        if (now != expected.lines) {
            std::string shown, wanted;
            for (const auto& line : now) shown += gUtf16ToUtf8(line) + "|\n";
            for (const auto& line : expected.lines) wanted += gUtf16ToUtf8(line) + "|\n";
            Fail("text of several lines pasted into a cell gives\n" + shown + "--- not\n" + wanted);
        }
    }

    // Before a paste: what Delete alone would make of the selection, and
    // what the text without its control characters (its line ends line
    // feeds) gives, each tried on a copy of the document.
    void PrepareTrials(const std::u16string* plain) {
        // The trials are checks: their time is no part of the step's cost.
        const double cpu_before = ThreadCpuSeconds();
        struct Uncounted {
            double& total;
            double from;
            ~Uncounted() { total += ThreadCpuSeconds() - from; }
        } uncounted{uncounted_seconds_, cpu_before};
        trial_delete_.clear();
        trial_clean_.clear();
        const int bar_beeps = host_.bar.beeps;
        const size_t ui_beeps = ui_.beeps.size();
        const std::u16string shown = host_.bar.shown;
        trial_before_ = WithoutIds(gDumpNETree(Data().GetRootGroup(), false));
        // A read-only document takes no paste: nothing to compare with.
        if (Data().IsReadOnly()) return;
        const NE_CARET anchor = viewer_->GetAnchor(), caret = viewer_->GetCaret();
        if (!viewer_->IsSelectionMarked() && !viewer_->CollectSelection().IsEmpty()) {
            CSequenceCopy copy(plugin_, parent_, Data());
            if (copy.Place(Data(), anchor, caret)) {
                copy.Viewer()->RunEditCommand(10, 1);
                trial_delete_ = copy.Tree();
            }
        }
        // (A carriage return too: it must end a line as a line feed does.)
        bool control = false;
        for (char16_t c : plain ? *plain : std::u16string()) control = control || (c < 32 && c != u'\n' && c != u'\t');
        if (control && !viewer_->IsSelectionMarked()) {
            const std::u16string clean = WithoutControls(*plain);
            CSequenceCopy copy(plugin_, parent_, Data());
            if (copy.Place(Data(), anchor, caret)) {
                if (!clean.empty()) {
                    ui_.SetClipboardText(clean);
                    copy.Viewer()->RunCommand(kEditPaste, nullptr);
                    ui_.SetClipboardText(*plain);
                }
                trial_clean_ = copy.Tree();
            }
        }
        // The trials' refusals are no part of the step.
        host_.bar.beeps = bar_beeps;
        ui_.beeps.resize(ui_beeps);
        host_.bar.shown = shown;
        trial_bar_beeps_ = bar_beeps;
        trial_ui_beeps_ = ui_beeps;
    }
    // After the paste: it put something in (or was refused aloud), and text
    // with control characters did what the text without them does.
    void CheckTrials() {
        const std::string after = WithoutIds(gDumpNETree(Data().GetRootGroup(), false));
        const bool refused = host_.bar.beeps > trial_bar_beeps_ || ui_.beeps.size() > trial_ui_beeps_;
        g_sequence_tally.pastes_over_selections += !trial_delete_.empty();
        g_sequence_tally.control_pastes += !trial_clean_.empty();
        if (!trial_delete_.empty() && !refused && after != trial_before_ && after == trial_delete_)
            Fail("a paste deleted the selection and put nothing in, without a sign");
        else if (!trial_clean_.empty() && after != trial_clean_)
            Fail("pasted control characters acted: the text without them gives another document:\n" +
                 Diff(trial_clean_, after));
    }

    // Text typed or committed over a selection that takes something: it is
    // in the document where the selection was (before the caret, which
    // stands after it; a check cell takes a key as a toggle), or the
    // document is as it was and a reason shows.
    void CheckTypedOver(const std::u16string& text, const std::string& before, int64_t position, bool beeped) {
        ++g_sequence_tally.typed_over_selections;
        const std::string after = gDumpNETree(Data().GetRootGroup(), false);
        // (Text typed over the same text changes no element, but is an edit.)
        if (beeped || (after == before && Data().GetUndoLog().GetPosition() == position)) {
            ++g_sequence_tally.typed_over_refused;
            if (after != before) Fail("text typed over a selection was refused, but the document changed");
            else if (!beeped || host_.bar.shown.empty() || host_.bar.shown == u"就绪")
                Fail("text typed over a selection went nowhere without a reason");
            return;
        }
        RowInfo info;
        int32_t cell_kind = -1;
        const NE_CARET caret = viewer_->GetCaret();
        if (!Data().GetCellAt(caret.row, caret.cell, &info, &cell_kind)) {
            Fail("after text typed over a selection the caret is on no cell");
            return;
        }
        if (text.size() == 1 && cell_kind >= NE_CELL_PUBLIC && cell_kind <= NE_CELL_REFERENCE) return;
        std::u16string cell;
        const bool has_text = gGetNECellText(info, cell_kind, cell);
        const int64_t end = std::min<int64_t>(caret.character, int64_t(cell.size()));
        const int64_t start = end - int64_t(text.size());
        if (!has_text || start < 0 || cell.compare(size_t(start), text.size(), text) != 0)
            Fail("text typed over a selection is not where the selection was: the caret's cell reads \"" +
                 gUtf16ToUtf8(cell) + "\" at " + std::to_string(caret.character) + "\n" + Diff(before, after));
    }
    // A step on a read-only document changes nothing of it; an editing one
    // beeps and says why.
    bool CheckReadOnlyStep(const std::string& before, const std::string& after, int64_t position, bool beeped,
                           bool editing) {
        ++g_sequence_tally.read_only_steps;
        if (after != before) return Fail("a step changed the read-only document:\n" + Diff(before, after));
        if (Data().GetUndoLog().GetPosition() != position) return Fail("a step wrote an undo step into the read-only document");
        if (editing && (!beeped || host_.bar.shown != u"文档是只读的,不能修改"))
            return Fail("an editing step on the read-only document did not say why (the status bar: \"" +
                        gUtf16ToUtf8(host_.bar.shown) + "\")");
        return true;
    }

    bool Fail(const std::string& why) {
        if (failed_) return false;  // the first failure is the one reported
        failed_ = true;
        RowInfo info;
        int32_t cell_kind = -1;
        const NE_CARET caret = viewer_ ? viewer_->GetCaret() : NE_CARET{};
        if (viewer_) Data().GetCellAt(caret.row, caret.cell, &info, &cell_kind);
        failure_ = "seed " + std::to_string(seed_) + ", step " + std::to_string(steps_) + " (" + what_ + "; caret on row " +
                   std::to_string(caret.row) + " of kind " + std::to_string(info.row_kind) + ", cell kind " +
                   std::to_string(cell_kind) + ", anchor " + Place(viewer_ ? viewer_->GetAnchor() : NE_CARET{}) +
                   ", caret " + Place(caret) + (viewer_ && viewer_->IsSelectionMarked() ? ", marked" : "") + "): " + why;
        return false;
    }

    static std::string Place(const NE_CARET& c) {
        return std::to_string(c.row) + "/" + std::to_string(c.cell) + "/" + std::to_string(c.character);
    }
    static std::string Diff(const std::string& a, const std::string& b) {
        return "--- before\n" + a + "--- after\n" + b;
    }

    // No step gives child statements to a line that takes none: a line that
    // holds them under such a text after the step held them before (its own
    // text was edited: typing, a split, a cut; the build reports it), and
    // took no other line's text that the step removed (a join; text the
    // step typed or pasted in is the user's own; a text already seen
    // holding such lines only moved), or it is a copy of such a line that was there
    // earlier in the sequence (copied, then cut or deleted).
    bool CheckBodies(const Shape& before, const std::u16string& typed) {
        std::set<std::u16string>& held_before = held_;
        for (const auto& [id, line] : before.lines)
            if (HasBodyItCannotTake(line)) held_before.insert(line.text);
        const Shape after = ShapeOf(Data().GetRootGroup());
        for (const auto& [id, line] : after.lines) {
            if (!HasBodyItCannotTake(line)) continue;
            auto was = before.lines.find(id);
            bool given = false;
            if (was == before.lines.end() || !was->second.has_body) {
                given = !held_before.count(line.text);
            } else if (!held_before.count(line.text)) {
                for (const auto& [other, removed] : before.lines)
                    if (!after.lines.count(other) && !removed.text.empty() &&
                        line.text.find(removed.text) != std::u16string::npos &&
                        was->second.text.find(removed.text) == std::u16string::npos &&
                        typed.find(removed.text) == std::u16string::npos)
                        given = true;
            }
            if (given)
                return Fail("a step gave child statements to the line \"" + gUtf16ToUtf8(line.text) + "\"\n" +
                            Diff(before.places, after.places));
        }
        return true;
    }

    // The private form holds what the plain text holds: where it holds
    // only comment and statement lines, their texts and its text piece, in
    // order, are the plain text's lines, each after a TAB for every copied
    // line that holds it, without its own leading blanks (every line one TAB
    // further in when an empty line of the outermost level holds lines, and
    // a line feed after an empty last line there).
    static bool TextLinesOf(const CPrgElementGroup* group, std::vector<std::pair<std::u16string, size_t>>& out,
                            size_t depth = 0) {
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            const CPrgElement* e = group->GetElementAt(i);
            std::u16string text;
            if (e->GetType() == PRG_STATEMENT) text = e->GetStatementLineText().GetText();
            else if (e->GetType() == PRG_COMMENT) text = e->GetCommentLineText();
            else return false;
            out.push_back({WithoutLeadingBlanks(text), depth});
            if (!TextLinesOf(e->GetChildGroup(1), out, depth + 1)) return false;
        }
        return true;
    }
    // Before a copy: how many copied lines hold the line whose head the
    // selection takes last (it stands in the body of the one above it).
    size_t HeadDepth() {
        size_t depth = 0;
        const NE_SELECTION_PIECES pieces = viewer_->CollectSelection();
        if (pieces.element)
            for (const CPrgElement* up = pieces.element->GetParentElement(); up && pieces.Holds(up);
                 up = up->GetParentElement())
                ++depth;
        return depth;
    }
    bool CheckClipboard() {
        if (failed_) return false;
        CNEClipContent content;
        if (!gReadNEClipForm(ui_.clipboard_data, content)) return Fail("the copied form does not read back");
        std::vector<std::pair<std::u16string, size_t>> lines;
        if (content.has_attributes || !TextLinesOf(&content.GetElements(), lines)) return true;
        if (content.has_text && !content.text.empty()) {
            if (content.GetElements().IsEmpty()) return true;  // a part of one cell (a table cell's text too)
            const std::pair<std::u16string, size_t> piece{WithoutLeadingBlanks(content.text),
                                                          content.partial_first ? 0 : copied_head_depth_};
            if (content.partial_first) lines.insert(lines.begin(), piece);
            else lines.push_back(piece);
        }
        bool empty_holds = false;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            empty_holds = empty_holds || (lines[i].second == 0 && lines[i].first.empty() && lines[i + 1].second == 1);
        std::u16string joined;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += (i ? u"\n" : u"") + std::u16string(lines[i].second + (empty_holds ? 1 : 0), u'\t') + lines[i].first;
        if (lines.size() > 1 && lines.back().first.empty() && lines.back().second == 0 && !empty_holds) joined += u"\n";
        if (joined != ui_.clipboard)
            return Fail("the copied form holds \"" + gUtf16ToUtf8(joined) + "\", the plain text \"" +
                        gUtf16ToUtf8(ui_.clipboard) + "\"");
        return CheckCopyAsText(content, lines);
    }

    // The copied lines as their text, pasted back as another program's text
    // (on a copy of the document, at the start of a statement line): the
    // same lines stand, each in the body it was copied in; when a copied
    // line holds lines under a text that takes none, the paste is refused.
    bool CheckCopyAsText(CNEClipContent& content, const std::vector<std::pair<std::u16string, size_t>>& expected) {
        if (content.has_text && content.text.find_first_of(u"\r\n") != std::u16string::npos) return true;
        // A copied line holding lines under a text that takes none comes
        // back refused (or, holding only empty lines, without them).
        for (size_t i = 0; i + 1 < expected.size(); ++i)
            if (expected[i + 1].second > expected[i].second && !LineTakesBody(expected[i].first)) return true;
        if (expected.size() < 2 || ui_.clipboard.find(u'\n') == std::u16string::npos) return true;
        PastedModel model;
        model.lines = expected;
        CSequenceCopy copy(plugin_, parent_, Data());
        if (!copy.Viewer()) return true;
        RowInfo info;
        int64_t row = 0;
        for (; copy.Data().GetRowInfo(row, info); ++row) {
            std::u16string text;
            if (info.row_kind == NE_ROW_STATEMENT && !info.element->IsStatementArgument() &&
                gGetNECellText(info, NE_CELL_TEXT, text) && !text.empty())
                break;
        }
        if (!copy.Data().GetRowInfo(row, info)) return true;
        ++g_sequence_tally.copies_pasted_as_text;
        const CPrgElement* target = info.element;
        const std::u16string clipboard = ui_.clipboard;
        const std::string data_type = ui_.clipboard_data_type, data = ui_.clipboard_data;
        const int bar_beeps = host_.bar.beeps;
        const size_t ui_beeps = ui_.beeps.size();
        const std::u16string shown = host_.bar.shown;
        copy.Viewer()->SetCaret(NE_CARET{row, 0, 0}, false);
        ui_.SetClipboardText(clipboard);
        copy.Viewer()->RunCommand(kEditPaste, nullptr);
        ui_.clipboard = clipboard;
        ui_.clipboard_data_type = data_type;
        ui_.clipboard_data = data;
        const bool refused = host_.bar.beeps > bar_beeps || ui_.beeps.size() > ui_beeps;
        host_.bar.beeps = bar_beeps;
        ui_.beeps.resize(ui_beeps);
        host_.bar.shown = shown;
        int64_t roots = 0;
        for (const auto& line : expected) roots += line.second == 0;
        const CPrgElementGroup* group = target->GetParentGroup();
        std::u16string pasted;
        RenderLines(group, group->IndexOfElement(target) - roots, roots, 0, pasted);
        if (refused || pasted != model.Rendered())
            return Fail("the copy as text \"" + gUtf16ToUtf8(clipboard) + "\" pasted back gives\n" +
                        gUtf16ToUtf8(pasted) + "--- not the copied lines\n" + gUtf16ToUtf8(model.Rendered()));
        return true;
    }

    // Saved and read back: the same tree; every parsed line reads back.
    bool CheckDocument(const std::string& what) {
        CMemBuffer bytes;
        {
            CMemoryOutputStream out(bytes);
            if (!Data().Save(out)) return Fail("the document does not save");
        }
        CPrgDocData* copy = new CPrgDocData;
        CMemoryInputStream in(bytes.GetData(), bytes.GetLength());
        const bool loaded = copy->Load(in, nullptr);
        const std::string mine = gDumpNETree(Data().GetRootGroup(), false);
        const std::string read = loaded ? gDumpNETree(copy->GetRootGroup(), false) : std::string();
        copy->Release();
        if (!loaded) return Fail("the saved document does not read back");
        if (read != mine) return Fail("the saved document reads back as another tree:\n" + Diff(mine, read));
        std::vector<const CPrgElement*> lines;
        CollectLines(&Data().GetRootGroup(), lines);
        for (const CPrgElement* e : lines) {
            if (e->NeedsReparse() || e->IsTextEmptyOrComment()) continue;
            const std::u16string printed = e->GetStatementLineText().GetText();
            // A line read back once is not parsed again while it prints the same.
            auto& known = read_back_[e->GetId()];
            if (known == printed) continue;
            known = printed;
            CPrgElementGroup* group = new CPrgElementGroup(nullptr, nullptr);
            CPrgElement* again = group->InsertNewElement(PRG_STATEMENT, 0);
            const bool parsed = gParseStatementInto(*again, printed.c_str(), false) == 0;
            const bool same = parsed && SameParseTree(*e, *again);
            group->Release();
            if (!same) return Fail("the line \"" + gUtf16ToUtf8(printed) + "\" does not read back");
        }
        (void)what;
        return true;
    }

    int Pick(int n) { return int(random_() % uint32_t(n)); }

    void RandomStep() {
        const int64_t rows = Data().GetRowCount();
        static const std::u16string kTexts[] = {u"x", u"1", u" ", u"(", u")", u"\"", u"如果(合计 > 1)", u"另如", u"合计 = 2",
                                                u"循环", u"成员.置文本(\"好\")", u"// 注", u"@", u"甲"};
        static const int64_t kCommands[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        static const int kMoves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
        static const std::u16string kPasted[] = {u"p\nq", u"合计 = 1\n返回(合计)", u"如果(合计 > 1)\n合计 = 2\n", u"\n",
                                                 u"// 注\r\n成员.置文本(\"好\")", u"x\n\ny", u"甲\n乙\n丙", u"另如\n",
                                                 // control characters: text, never keys
                                                 u"\b\nc", u"\x01\nc", u"a\n\x02\nc", u"\x03", u"\r\n\x04x",
                                                 u"x\ty\x1b\n\x0d"};
        static const std::u16string kFound[][2] = {{u"合计", u"总数"}, {u"1", u"2"}, {u"说明", u"注释"}, {u"置文本", u"置标题"},
                                                   {u"计算", u"算"}, {u"(", u"("}, {u"成员", u""}, {u"数", u"数 + 1"}};
        static const std::u16string kCompleted[] = {u"合计", u"成员", u"置文本", u"返回", u"如果", u"真"};
        // Text typed or committed over a selection (a step of this round).
        if (!earlier_steps_ && Pick(12) == 0) {
            TypeOverSelection(kTexts[Pick(int(std::size(kTexts)))]);
            return;
        }
        // This round's steps.
        if (!earlier_steps_ && Pick(5) == 0) {
            NewerStep();
            return;
        }
        if (!earlier_steps_ && Pick(8) == 0) {
            LatestStep();
            return;
        }
        switch (Pick(38)) {
        case 0:
        case 1:
        case 2:
            Click(Pick(int(std::max<int64_t>(rows, 1))), Pick(8), Pick(3) == 0 ? 2147483647 : Pick(12));
            break;
        case 3:
        case 4: {
            const int key = kMoves[Pick(6)];
            Key(key, Qt::NoModifier, QString(), "move " + std::to_string(key), STEP_MOVE);
            break;
        }
        case 5:
        case 6: {
            const int key = kMoves[Pick(6)];
            Key(key, Qt::ShiftModifier, QString(), "shift+move " + std::to_string(key), STEP_MOVE);
            break;
        }
        case 7:
        case 8:
        case 9:
            Type(kTexts[Pick(int(std::size(kTexts)))]);
            break;
        case 10:
            Key(Qt::Key_Return, Qt::NoModifier, "\r", "Enter", STEP_EDIT_KEY);
            break;
        case 11:
        case 12:
            Key(Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace", STEP_EDIT_KEY);
            break;
        case 13:
            Key(Qt::Key_Delete, Qt::NoModifier, QString(), "Delete", STEP_EDIT_KEY);
            break;
        case 14:
            Command(20, STEP_EDIT_KEY);  // F10, as its hot key runs it
            break;
        case 15:
            Command(kCommands[Pick(int(std::size(kCommands)))], STEP_COMMAND);
            break;
        case 16: {
            const int64_t id = Pick(2) == 0 ? kEditCopy : kEditCut;
            Command(id, STEP_CLIPBOARD);
            break;
        }
        case 17:
            Command(kEditPaste, STEP_CLIPBOARD);
            break;
        case 18:
            if (Data().GetUndoLog().CanUndo()) Command(kEditUndo, STEP_UNDO_REDO);
            break;
        case 19:
            if (Data().GetUndoLog().CanRedo()) Command(kEditRedo, STEP_UNDO_REDO);
            else Command(kEditSelectAll, STEP_MOVE);
            break;
        case 20:
            if (Pick(2)) {
                // Blanks in a text line; the next cell in a table row.
                RowInfo info;
                const bool text_row = Data().GetRowInfo(viewer_->GetCaret().row, info) &&
                                      (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT);
                Key(Qt::Key_Tab, Qt::NoModifier, "\t", "Tab", text_row ? STEP_EDIT_KEY : STEP_MOVE);
            }
            else Key(Qt::Key_Backtab, Qt::ShiftModifier, QString(), "Shift+Tab", STEP_MOVE);
            break;
        case 21:
            Key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), "Esc", STEP_MOVE);
            break;
        case 22: {
            const bool up = Pick(2);
            const bool shift = Pick(2);
            Key(up ? Qt::Key_PageUp : Qt::Key_PageDown, shift ? Qt::ShiftModifier : Qt::NoModifier, QString(),
                std::string(shift ? "shift+" : "") + (up ? "PgUp" : "PgDn"), STEP_MOVE);
            break;
        }
        case 23: {
            const bool home = Pick(2);
            const bool shift = Pick(2);
            Key(home ? Qt::Key_Home : Qt::Key_End, shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier,
                QString(), std::string(shift ? "ctrl+shift+" : "ctrl+") + (home ? "Home" : "End"), STEP_MOVE);
            break;
        }
        case 24:
        case 25:
            PasteText(kPasted[Pick(int(std::size(kPasted)))]);
            break;
        case 26: {
            const auto& pair = kFound[Pick(int(std::size(kFound)))];
            Replace(pair[0], pair[1], Pick(3) != 0);
            break;
        }
        case 27: {
            RowInfo info;
            const int64_t row = Pick(int(std::max<int64_t>(rows, 1)));
            if (!Data().GetRowInfo(row, info)) break;
            const bool initial = Pick(2);
            const int32_t code = (initial ? kNEPickerInitialValue : kNEPickerAttribute) + 1 + Pick(3);
            PickValue(row, code, initial ? -1 : Pick(int(info.element->GetAttributeCount()) + 1));
            break;
        }
        case 28:
            Command(8, STEP_COMMAND);  // the value editor on the caret's value cell
            break;
        case 29:
            SequenceAdder::pick = uint32_t(random_());
            Command(Pick(2) ? 22 : 23, STEP_COMMAND);
            break;
        case 30:
            Complete(kCompleted[Pick(int(std::size(kCompleted)))]);
            break;
        case 31:
            ClickFoldMark();
            break;
        case 32: {
            static const int32_t kDx[] = {-40, -10, 3, 25, 80};
            DragColumn(Pick(int(std::max<int64_t>(rows, 1))), kDx[Pick(5)], Pick(5) == 0);
            break;
        }
        case 34:
            MouseSelect(true);
            break;
        case 35:
            if (Pick(3) == 0) SwitchViewer();
            else MouseSelect(false);
            break;
        case 36:
            // The clipboard (the own form after a copy) over a selection.
            if (!viewer_->HasSelection()) MouseSelect(Pick(2) == 0);
            Command(kEditPaste, STEP_CLIPBOARD);
            break;
        default:
            Command(Pick(2) ? 1 : 2, STEP_EDIT_KEY);  // indent and outdent, as Ctrl+. and Ctrl+, run them
            break;
        }
    }

    // Text of several lines with block lines and indentation, lines copied
    // as text, window sizes, Ctrl with the arrow keys, double clicks,
    // Insert and Ctrl+Insert.
    void NewerStep() {
        static const QSize kSizes[] = {{760, 560}, {240, 180}, {1400, 300}, {90, 700}, {420, 60}, {600, 900}};
        static const int kArrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        switch (Pick(9)) {
        case 0:
        case 1:
            PasteText(RandomIndentedText());
            break;
        case 2:
            CopyRows(1 + Pick(5), Pick(2) == 0);
            break;
        case 3: {
            const QSize size = kSizes[Pick(int(std::size(kSizes)))];
            Resize(size.width(), size.height());
            break;
        }
        case 4:
        case 5: {
            const int key = kArrows[Pick(4)];
            const bool shift = Pick(3) == 0;
            Key(key, shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, QString(),
                std::string(shift ? "ctrl+shift+" : "ctrl+") + std::to_string(key), STEP_MOVE);
            break;
        }
        case 6:
            DoubleClick();
            break;
        case 7:
            HotKey(Qt::Key_Insert, Qt::NoModifier);
            break;
        default:
            HotKey(Qt::Key_Insert, Qt::ControlModifier);
            break;
        }
    }

    // Pastes with CR-only line ends, text of several lines into a table
    // cell, now and then thousands of lines, Enter or Tab over a selection
    // from a header row, a switch to another document.
    void LatestStep() {
        static const std::u16string kCrOnly[] = {u"p\rq", u"合计 = 1\r返回(合计)\r", u"如果(合计 > 1)\r\t合计 = 2\r",
                                                 u"// 注\r成员.置文本(\"好\")\r\n", u"甲\r\r乙", u"\r"};
        switch (Pick(8)) {
        case 0:
            PasteText(kCrOnly[Pick(int(std::size(kCrOnly)))]);
            break;
        case 1:
        case 2:
            PasteLinesIntoCell();
            break;
        case 3:
            if (Pick(3) == 0) PasteManyLines();
            else PasteText(RandomIndentedText());
            break;
        case 4:
        case 5:
            OverHeaderSelection(Pick(2) == 0);
            break;
        default:
            SwitchDocument();
            break;
        }
    }

    CNEComLibPlugin& plugin_;
    CSequenceHost& host_;
    CFakeUiServices& ui_;
    QWidget* parent_;
    uint32_t seed_;
    bool verbose_;
    std::mt19937 random_;
    CFakeViewerOwner owner_;
    CComNEDocument* doc_ = nullptr;
    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    IComDocFindReplace* find_ = nullptr;
    std::string first_;
    std::string what_;
    std::string failure_;
    bool failed_ = false;
    bool moved_ = false;
    // The text the step typed or pasted in.
    std::u16string typed_;
    // The printed text each line was last read back from.
    std::map<uint64_t, std::u16string> read_back_;
    // The texts of lines seen holding child statements they cannot take.
    std::set<std::u16string> held_;
    bool stepwise_ = tessor_test::EnvNumber("TESSOR_EDIT_SEQUENCE_STEPWISE", 0) != 0;
    // The steps run on the document made read-only; the next step edits
    // (it must say why there); only the earlier rounds' steps.
    bool read_only_ = false;
    bool editing_ = false;
    bool earlier_steps_ = false;
    int steps_ = 0;
    // The other document of SwitchDocument, when the steps went there: what
    // swaps with this one's, and what the one left was when left.
    struct DocumentSlot {
        CComNEDocument* doc = nullptr;
        IComDocFindReplace* find = nullptr;
        CComNEDocViewer* viewer = nullptr;
        CComNEDocViewer* other = nullptr;
        QWidget* window = nullptr;
        QWidget* other_window = nullptr;
        std::string first;
        std::map<uint64_t, std::u16string> read_back;
        std::set<std::u16string> held;
    } away_;
    CFakeViewerOwner away_owner_, away_other_owner_;
    struct Left {
        std::string tree, rows;
        NE_CARET anchor, caret;
        bool marked = false;
    } away_left_;
    void MakeOtherDocument() {
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        away_.doc = static_cast<CComNEDocument*>(created);
        away_.find = gQueryInterface<IComDocFindReplace>(away_.doc);
        CNEPrgDocData& data = away_.doc->GetData();
        CDocumentMaker(data, random_).Make();
        data.LayoutRows(true);
        away_.viewer = static_cast<CComNEDocViewer*>(away_.doc->CreateViewer(parent_, &away_owner_));
        away_.window = static_cast<QWidget*>(away_.viewer->GetWindowHandle());
        away_.window->resize(760, 560);
        away_.other = static_cast<CComNEDocViewer*>(away_.doc->CreateViewer(parent_, &away_other_owner_));
        away_.other_window = static_cast<QWidget*>(away_.other->GetWindowHandle());
        away_.other_window->resize(700, 420);
        away_.first = gDumpNETree(data.GetRootGroup(), false);
    }
    void SwapDocuments() {
        std::swap(doc_, away_.doc);
        std::swap(find_, away_.find);
        std::swap(viewer_, away_.viewer);
        std::swap(other_, away_.other);
        std::swap(window_, away_.window);
        std::swap(other_window_, away_.other_window);
        std::swap(first_, away_.first);
        std::swap(read_back_, away_.read_back);
        std::swap(held_, away_.held);
    }
    // The second viewer of the document (the steps switch between the two).
    CFakeViewerOwner other_owner_;
    CComNEDocViewer* other_ = nullptr;
    QWidget* other_window_ = nullptr;
    // The next step deletes the selection (Delete, Backspace, Cut, F10),
    // and what was noted before it.
    bool deleting_ = false;
    struct Deletion {
        NE_CARET lo;
        ElementPosition noted;
        uint32_t partial_kind = 0;
        ElementPosition partial;
        std::vector<ElementPosition> later;
    } deletion_;
    // The depth of the last copied line's head (HeadDepth).
    size_t copied_head_depth_ = 0;
    // The processor time of the checks that ran inside the step's action
    // (a paste's trials), which the step's cost leaves out.
    double uncounted_seconds_ = 0;
    // A paste's trials on copies of the document (empty: none made).
    std::string trial_before_, trial_delete_, trial_clean_;
    int trial_bar_beeps_ = 0;
    size_t trial_ui_beeps_ = 0;
};

class CodepadSequenceTest : public ::testing::Test {
protected:
    CodepadSequenceTest() {
        App();
        plugin_.Initialize(u"/", nullptr);
        plugin_.LoadLib(&host_);
        parent_ = new QWidget;
        parent_->resize(800, 600);
        gSetNEMethodAdderRunner(&SequenceAdder::Run);
    }
    ~CodepadSequenceTest() override {
        gSetNEMethodAdderRunner(nullptr);
        plugin_.UnloadLib();
        delete parent_;
    }

    CSequenceHost host_;
    CFakeUiServices ui_;
    CNEComLibPlugin plugin_;
    QWidget* parent_ = nullptr;
};

// The row of an element's first row of a kind (-1 when none).
int64_t RowOfKind(CNEPrgDocData& data, const CPrgElement* e, int32_t row_kind) {
    RowInfo info;
    for (int64_t row = 0; data.GetRowInfo(row, info); ++row)
        if (info.element == e && (row_kind == NE_ROW_NONE || info.row_kind == row_kind)) return row;
    return -1;
}

CPrgElement* BodyLine(CPrgElement* parent, const std::u16string& text, CNEPrgDocData& data) {
    CPrgElement* line = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    line->SetText(text.c_str());
    if (!text.empty()) data.ReparseStatement(line);
    return line;
}

// The sequences of faults found before, as a user met them.
TEST_F(CodepadSequenceTest, KnownFaultSequencesKeepTheRules) {
    // The "另如" line emptied key by key, then Backspace; Delete at the end
    // of the call above it; F10 on header rows.
    {
        CSequenceRun run(plugin_, host_, ui_, parent_, 1, false);
        CPrgElement* method = gAddTestMethod(run.Data(), {});
        method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1)->SetText(u"合计");
        CPrgElement* branch = BodyLine(method, u"如果(合计 > 1)", run.Data());
        CPrgElement* big = BodyLine(branch, u"确定.置文本(\"大\")", run.Data());
        CPrgElement* other = BodyLine(method, u"另如(真)", run.Data());
        BodyLine(other, u"确定.置文本(\"小\")", run.Data());
        run.Open();
        run.Click(RowOfKind(run.Data(), other, NE_ROW_STATEMENT), 0, 2147483647);
        for (int i = 0; i < 6; ++i) run.Key(Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace", STEP_EDIT_KEY);
        run.Key(Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace on the empty line", STEP_EDIT_KEY);
        run.Click(RowOfKind(run.Data(), big, NE_ROW_STATEMENT), 0, 2147483647);
        run.Key(Qt::Key_Delete, Qt::NoModifier, QString(), "Delete at the end of the call", STEP_EDIT_KEY);
        run.Click(RowOfKind(run.Data(), method, NE_ROW_METHOD_HEADER), 0, 0);
        run.Command(20, STEP_EDIT_KEY);
        run.Click(RowOfKind(run.Data(), method, NE_ROW_RETURN), 0, 0);
        run.Command(20, STEP_EDIT_KEY);
        run.Type(u"另如(真)");
        run.UndoRedoAll();
        EXPECT_FALSE(run.Failed()) << run.Failure();
    }
    // A selection from a statement's line into its shown argument row,
    // copied and pasted at the start of another line.
    {
        CSequenceRun run(plugin_, host_, ui_, parent_, 2, false);
        CPrgElement* method = gAddTestMethod(run.Data(), {});
        CPrgElement* call = BodyLine(method, u"来源.置文本(\"好\")", run.Data());
        CPrgElement* back = BodyLine(method, u"返回(0)", run.Data());
        call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
        run.Open();
        const int64_t argument_row = RowOfKind(run.Data(), call->GetChildGroup(0)->GetElementAt(1), NE_ROW_NONE);
        run.Click(RowOfKind(run.Data(), call, NE_ROW_STATEMENT), 0, 0);
        run.Step(STEP_MOVE, "shift+click in the argument row",
                 [&] { run.Viewer()->SetCaret(NE_CARET{argument_row, 0, 2}, true); });
        run.Command(kEditCopy, STEP_CLIPBOARD);
        run.Click(RowOfKind(run.Data(), back, NE_ROW_STATEMENT), 0, 0);
        run.Command(kEditPaste, STEP_CLIPBOARD);
        EXPECT_EQ(std::u16string(back->GetStatementLineText().GetText()), u"返回(0)");
        // Text pasted onto a header row, Backspace in a name cell's start.
        run.Click(RowOfKind(run.Data(), method, NE_ROW_METHOD_HEADER), 0, 0);
        run.Step(STEP_CLIPBOARD, "text on the clipboard", [&] { ui_.SetClipboardText(u"文字"); });
        run.Command(kEditPaste, STEP_EDIT_KEY);
        run.Click(RowOfKind(run.Data(), method, NE_ROW_METHOD), 0, 0);
        run.Key(Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace at a name's start", STEP_EDIT_KEY);
        run.UndoRedoAll();
        EXPECT_FALSE(run.Failed()) << run.Failure();
    }
    // The earlier round's: keys on a shown argument row (a blank line
    // before it, F10, Enter, Backspace at its start) and Backspace after a
    // block, which joins with the block's last line.
    {
        CSequenceRun run(plugin_, host_, ui_, parent_, 3, false);
        CPrgElement* method = gAddTestMethod(run.Data(), {});
        CPrgElement* call = BodyLine(method, u"来源.置文本(\"好\")", run.Data());
        CPrgElement* branch = BodyLine(method, u"如果(来源 != 空对象)", run.Data());
        BodyLine(branch, u"返回(1)", run.Data());
        CPrgElement* after = BodyLine(method, u"返回(0)", run.Data());
        call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
        run.Open();
        const CPrgElement* argument = call->GetChildGroup(0)->GetElementAt(1);
        run.Click(RowOfKind(run.Data(), argument, NE_ROW_NONE), 0, 0);
        run.Command(13, STEP_COMMAND);
        run.Click(RowOfKind(run.Data(), argument, NE_ROW_NONE), 0, 0);
        run.Command(20, STEP_EDIT_KEY);
        run.Key(Qt::Key_Return, Qt::NoModifier, "\r", "Enter on the argument row", STEP_EDIT_KEY);
        run.Key(Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace at the argument row's start", STEP_EDIT_KEY);
        run.Click(RowOfKind(run.Data(), after, NE_ROW_STATEMENT), 0, 0);
        run.Key(Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace after the block", STEP_EDIT_KEY);
        run.UndoRedoAll();
        EXPECT_FALSE(run.Failed()) << run.Failure();
    }
    // What the sequences found: a line indented below a call, and copies
    // whose plain text differed from the private form (a selection from a
    // line's end into the next line; from inside a loop's line into its
    // body; from a table cell into the lines below).
    {
        CSequenceRun run(plugin_, host_, ui_, parent_, 4, false);
        CPrgElement* method = gAddTestMethod(run.Data(), {});
        method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1)->SetText(u"合计");
        CPrgElement* call = BodyLine(method, u"合计 = 合计 + 2", run.Data());
        CPrgElement* loop = BodyLine(method, u"循环(1, 3, 合计, 1)", run.Data());
        CPrgElement* inner = BodyLine(loop, u"// 说明", run.Data());
        CPrgElement* last = BodyLine(method, u"返回(合计)", run.Data());
        run.Open();
        auto select = [&](const CPrgElement* from, int64_t from_at, const CPrgElement* to, int64_t to_at) {
            run.Click(RowOfKind(run.Data(), from, NE_ROW_NONE), 0, from_at);
            run.Step(STEP_MOVE, "shift+click", [&] {
                run.Viewer()->SetCaret(NE_CARET{RowOfKind(run.Data(), to, NE_ROW_NONE), 0, to_at}, true);
            });
            run.Command(kEditCopy, STEP_CLIPBOARD);
        };
        select(call, 2147483647, loop, 2);
        select(loop, 3, inner, 2147483647);
        select(method, 1, call, 3);
        run.Click(RowOfKind(run.Data(), last, NE_ROW_STATEMENT), 0, 0);
        run.Command(1, STEP_COMMAND);  // indent: below the loop (it takes a body)
        run.Click(RowOfKind(run.Data(), loop, NE_ROW_STATEMENT), 0, 0);
        run.Command(1, STEP_COMMAND);  // indent: not below the assignment
        EXPECT_EQ(call->GetChildCount(1), 0);
        run.UndoRedoAll();
        EXPECT_FALSE(run.Failed()) << run.Failure();
    }
}

// The faults of the last round, as a user met them: a selection that only
// reaches into a method's (a class's) row took the whole method (class);
// several lines pasted into an argument row kept the first and dropped the
// rest without a sign; outdent on a line directly in the body said
// nothing; a selection from inside an argument row drew what it did not take.
TEST_F(CodepadSequenceTest, LastRoundsFaultSequencesKeepTheRules) {
    CSequenceRun run(plugin_, host_, ui_, parent_, 5, false);
    CPrgElement* cls = run.Data().GetRootGroup().GetElementAt(1);
    CPrgElement* method = gAddTestMethod(run.Data(), {});
    CPrgElement* member = cls->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    member->SetText(u"成员");
    member->SetTypeText(u"整数");
    CPrgElement* comment = cls->GetChildGroup(1)->InsertNewElement(PRG_COMMENT, 1);
    comment->SetCommentLineText(u"// 说明");
    method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1)->SetText(u"参");
    CPrgElement* call = BodyLine(method, u"成员.置文本(\"ab\", 12)", run.Data());
    CPrgElement* last = BodyLine(method, u"返回(0)", run.Data());
    call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
    run.Open();
    // Several lines pasted into the argument row: refused whole.
    int64_t argument_row = -1;
    RowInfo info;
    for (int64_t row = 0; run.Data().GetRowInfo(row, info); ++row) {
        std::u16string text;
        if (info.element->IsStatementArgument() && gGetNECellText(info, NE_CELL_TEXT, text) &&
            text.rfind(u"置文本", 0) == 0)
            argument_row = row;
    }
    ASSERT_GE(argument_row, 0);
    run.Click(argument_row, 0, 3);
    run.PasteText(u"p\nq");
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"成员.置文本(\"ab\", 12)");
    // From inside the argument row to the last line: copied.
    run.Click(argument_row, 0, 2);
    run.Step(STEP_MOVE, "shift+click on the last line",
             [&] { run.Viewer()->SetCaret(NE_CARET{RowOfKind(run.Data(), last, NE_ROW_STATEMENT), 0, 0}, true); });
    run.Command(kEditCopy, STEP_CLIPBOARD);
    // Outdent on a line directly in the body, as Ctrl+, runs it.
    run.Click(RowOfKind(run.Data(), last, NE_ROW_STATEMENT), 0, 1);
    run.Command(2, STEP_EDIT_KEY);
    // From the comment into the method's row (Shift+Down twice, Shift+Right), Delete.
    run.Click(RowOfKind(run.Data(), comment, NE_ROW_COMMENT), 0, 0);
    run.Key(Qt::Key_Down, Qt::ShiftModifier, QString(), "shift+Down", STEP_MOVE);
    run.Key(Qt::Key_Down, Qt::ShiftModifier, QString(), "shift+Down", STEP_MOVE);
    run.Key(Qt::Key_Right, Qt::ShiftModifier, QString(), "shift+Right", STEP_MOVE);
    run.Key(Qt::Key_Delete, Qt::NoModifier, QString(), "Delete", STEP_EDIT_KEY);
    ASSERT_GE(cls->GetChildGroup(1)->IndexOfElement(method), 0);
    EXPECT_EQ(method->GetChildCount(1), 2);
    // From the class header row to the class name's second character, x typed.
    run.Click(RowOfKind(run.Data(), cls, NE_ROW_CLASS_HEADER), 0, 0);
    run.Step(STEP_MOVE, "shift+click in the class name", [&] {
        const int64_t row = RowOfKind(run.Data(), cls, NE_ROW_CLASS);
        run.Viewer()->SetCaret(NE_CARET{row, gRowCellOfKind(run.Data(), row, NE_CELL_NAME), 1}, true);
    });
    run.Type(u"x");
    ASSERT_EQ(run.Data().GetRootGroup().IndexOfElement(cls), 1);
    EXPECT_GE(cls->GetChildGroup(1)->IndexOfElement(method), 0);
    run.UndoRedoAll();
    EXPECT_EQ(run.Steps(), 15);
    EXPECT_FALSE(run.Failed()) << run.Failure();
    // Text with a TAB pasted over a selection that takes a line reading as
    // the pasted text does ("x y"), up to the start of a loop with a body:
    // the text that went in is the pasted one, not the removed line's.
    {
        CSequenceRun paste(plugin_, host_, ui_, parent_, 6, false);
        CPrgElement* body = gAddTestMethod(paste.Data(), {});
        body->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1)->SetText(u"合计");
        CPrgElement* first = BodyLine(body, u"返回(7)", paste.Data());
        CPrgElement* loop = BodyLine(body, u"判断循环(合计 > 3)", paste.Data());
        BodyLine(loop, u"合计 = 合计 + 8", paste.Data());
        paste.Open();
        paste.Click(RowOfKind(paste.Data(), first, NE_ROW_STATEMENT), 0, 0);
        paste.PasteText(u"x\ty\n");
        // A line of its own before the caret's line (the caret at its start).
        ASSERT_EQ(std::u16string(body->GetChildGroup(1)->GetElementAt(0)->GetStatementLineText().GetText()), u"x y");
        ASSERT_EQ(std::u16string(first->GetStatementLineText().GetText()), u"返回(7)");
        paste.Click(RowOfKind(paste.Data(), first, NE_ROW_STATEMENT), 0, 0);
        paste.Step(STEP_MOVE, "shift+click at the loop's start", [&] {
            paste.Viewer()->SetCaret(NE_CARET{RowOfKind(paste.Data(), loop, NE_ROW_STATEMENT), 0, 0}, true);
        });
        paste.PasteText(u"x\ty\x1b\n\r");
        paste.UndoRedoAll();
        EXPECT_FALSE(paste.Failed()) << paste.Failure();
    }
    // Random sequences that failed in the long runs: the event method adder
    // on a member whose class is not found beeped without a reason; text
    // pasted over a selection that takes nothing (a marked, empty one) onto
    // a label went nowhere without a sign; a pasted "x<TAB>y" taken for a
    // removed line's text.
    for (const uint32_t seed : {202536u, 201549u, 504736u}) {
        CSequenceRun again(plugin_, host_, ui_, parent_, seed, false);
        again.KeepEarlierSteps();
        again.RandomDocument();
        again.RandomSteps(40);
        again.UndoRedoAll();
        EXPECT_FALSE(again.Failed()) << again.Failure();
    }
}

// This round's faults, as a user met them: the issue's program pasted from
// another program on the empty line after a call and at the call's end
// (its lines stand as their indentation shows), lines copied with Shift+Down
// and pasted back as text, a line that cannot stand where its indentation
// puts it; and the new steps: window sizes, Ctrl with the arrow keys, a
// double click, Insert and Ctrl+Insert.
TEST_F(CodepadSequenceTest, ThisRoundsFaultSequencesKeepTheRules) {
    const std::u16string program =
        u"串 = \"a\"\n循环(0, 200, 乙, 1)\n\t丙 = 丙 + 1\n如果(丙 == 128)\n\t串 = 串 + \"x\"\n"
        u"另如(丙 > 128)\n\t串 = 串 + \"y\"\n返回(丙)\n";
    CSequenceRun run(plugin_, host_, ui_, parent_, 7, false);
    CPrgElement* method = gAddTestMethod(run.Data(), {});
    CPrgElement* call = BodyLine(method, u"来源.置文本(\"好\")", run.Data());
    BodyLine(method, u"返回(0)", run.Data());
    run.Open();
    const int64_t call_row = RowOfKind(run.Data(), call, NE_ROW_STATEMENT);
    run.Click(call_row, 0, 2147483647);
    run.Key(Qt::Key_Return, Qt::NoModifier, "\r", "Enter", STEP_EDIT_KEY);
    run.PasteText(program);
    ASSERT_EQ(method->GetChildCount(1), 7);
    EXPECT_EQ(method->GetChildGroup(1)->GetElementAt(3)->GetChildCount(1), 1);  // the 如果 line's body
    run.Click(call_row, 0, 2147483647);
    run.PasteText(program);
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"来源.置文本(\"好\")");
    ASSERT_EQ(method->GetChildCount(1), 12);
    // The loop and its body, copied and pasted back as text at the end.
    run.Click(RowOfKind(run.Data(), method->GetChildGroup(1)->GetElementAt(2), NE_ROW_STATEMENT), 0, 0);
    run.CopyRows(2, true);
    EXPECT_EQ(ui_.clipboard, u"循环(0, 200, 乙, 1)\n\t丙 = 丙 + 1");
    run.Click(RowOfKind(run.Data(), method->GetChildGroup(1)->GetElementAt(11), NE_ROW_STATEMENT), 0, 0);
    run.PasteText(ui_.clipboard);
    // A line below an assignment: refused, named.
    run.PasteText(u"串 = \"a\"\n\t丙 = 1");
    EXPECT_EQ(host_.bar.shown.rfind(u"粘贴的文字没有放进去:第2行", 0), 0u);
    run.Resize(240, 180);
    run.Key(Qt::Key_Right, Qt::ControlModifier, QString(), "ctrl+Right", STEP_MOVE);
    run.Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, QString(), "ctrl+shift+Left", STEP_MOVE);
    run.Key(Qt::Key_Down, Qt::ControlModifier, QString(), "ctrl+Down", STEP_MOVE);
    run.Resize(1400, 300);
    run.DoubleClick();
    run.HotKey(Qt::Key_Insert, Qt::NoModifier);
    run.HotKey(Qt::Key_Insert, Qt::ControlModifier);
    run.UndoRedoAll();
    EXPECT_FALSE(run.Failed()) << run.Failure();
}

// A selection from a line's start up to an empty line's indentation (Tab
// on it, then Shift+Up and Shift+Home): the private form takes the empty line whole, and
// the plain text shows it too (the check after every copy compares them).
TEST_F(CodepadSequenceTest, ACopyEndingOnAnEmptyLineShowsItAsText) {
    CSequenceRun run(plugin_, host_, ui_, parent_, 7, false);
    CPrgElement* method = gAddTestMethod(run.Data(), {});
    BodyLine(method, u"合计 = 合计 + 4", run.Data());
    CPrgElement* last = BodyLine(method, u"返回(0)", run.Data());
    run.Open();
    run.Click(RowOfKind(run.Data(), last, NE_ROW_STATEMENT), 0, 0);
    run.Key(Qt::Key_Return, Qt::NoModifier, "\r", "Enter", STEP_EDIT_KEY);
    run.Key(Qt::Key_Up, Qt::NoModifier, QString(), "Up", STEP_MOVE);
    run.Key(Qt::Key_Tab, Qt::NoModifier, "\t", "Tab", STEP_EDIT_KEY);
    run.Key(Qt::Key_Up, Qt::ShiftModifier, QString(), "shift+Up", STEP_MOVE);
    run.Key(Qt::Key_Home, Qt::ShiftModifier, QString(), "shift+Home", STEP_MOVE);
    run.Command(kEditCopy, STEP_CLIPBOARD);
    EXPECT_FALSE(run.Failed()) << run.Failure();
    EXPECT_EQ(ui_.clipboard, u"合计 = 合计 + 4\n\n");
}

// This round's faults, as a user met them: Enter, Tab and Insert over the
// whole document selected from the class's name (the selection starts on
// the package's header row) change nothing and say why; lines ending in a
// lone CR pasted at the end of a call stand as lines after it; lines pasted
// into a parameter's name are refused whole, into an initial value they are
// its lines; the steps go on in another document and come back to this one
// as it was.
TEST_F(CodepadSequenceTest, ThisRoundsRoutesKeepTheRules) {
    CSequenceRun run(plugin_, host_, ui_, parent_, 8, false);
    CPrgElement* cls = run.Data().GetRootGroup().GetElementAt(1);
    CPrgElement* method = gAddTestMethod(run.Data(), {});
    CPrgElement* parameter = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
    parameter->SetText(u"来源");
    parameter->SetTypeText(u"按钮");
    CPrgElement* member = cls->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    member->SetText(u"成员");
    member->SetTypeText(u"整数");
    CPrgElement* call = BodyLine(method, u"来源.置文本(\"好\")", run.Data());
    BodyLine(method, u"返回(0)", run.Data());
    run.Open();
    const std::string first = gDumpNETree(run.Data().GetRootGroup(), false);
    const std::u16string header_reason = u"表头行不能输入文字,请把光标移到下面的行";
    run.Click(RowOfKind(run.Data(), cls, NE_ROW_CLASS), 0, 1);
    run.Command(kEditSelectAll, STEP_MOVE);
    run.Key(Qt::Key_Return, Qt::NoModifier, "\r", "Enter", STEP_EDIT_KEY);
    EXPECT_EQ(gDumpNETree(run.Data().GetRootGroup(), false), first);
    EXPECT_EQ(host_.bar.shown, header_reason);
    run.Key(Qt::Key_Tab, Qt::NoModifier, "\t", "Tab", STEP_EDIT_KEY);
    EXPECT_EQ(host_.bar.shown, header_reason);
    run.HotKey(Qt::Key_Insert, Qt::NoModifier);
    EXPECT_EQ(host_.bar.shown, header_reason);
    EXPECT_EQ(gDumpNETree(run.Data().GetRootGroup(), false), first);
    EXPECT_TRUE(run.Viewer()->HasSelection());
    // Lines ending in CR alone at the end of the call.
    run.Click(RowOfKind(run.Data(), call, NE_ROW_STATEMENT), 0, 2147483647);
    run.PasteText(u"p = 1\rq = 2\r");
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"来源.置文本(\"好\")");
    ASSERT_EQ(method->GetChildCount(1), 4);
    EXPECT_EQ(std::u16string(method->GetChildGroup(1)->GetElementAt(1)->GetStatementLineText().GetText()), u"p = 1");
    EXPECT_EQ(std::u16string(method->GetChildGroup(1)->GetElementAt(2)->GetStatementLineText().GetText()), u"q = 2");
    // Lines into the middle of the parameter's name, and into the member's
    // initial value.
    const int64_t parameter_row = RowOfKind(run.Data(), parameter, NE_ROW_PARAMETER);
    run.Click(parameter_row, gRowCellOfKind(run.Data(), parameter_row, NE_CELL_NAME), 1);
    run.PasteText(u"x = 1\ny = 2");
    EXPECT_EQ(std::u16string(parameter->GetText()), u"来源");
    EXPECT_EQ(host_.bar.shown, u"粘贴的文字没有放进去:这一栏只能写一行,粘贴的文字有多行;请只复制一行再粘贴");
    const int64_t member_row = RowOfKind(run.Data(), member, NE_ROW_MEMBER_VARIABLE);
    run.Click(member_row, gRowCellOfKind(run.Data(), member_row, NE_CELL_INITIAL_VALUE), 0);
    run.PasteText(u"1\r2");
    EXPECT_EQ(std::u16string(member->GetRemarkText()), u"1\n2");
    // Steps in another document, and back.
    const std::string here = gDumpNETree(run.Data().GetRootGroup(), false);
    run.SwitchDocument();
    EXPECT_NE(gDumpNETree(run.Data().GetRootGroup(), false), here);
    run.PasteText(u"甲\r乙");
    run.Type(u"x");
    run.SwitchDocument();
    EXPECT_EQ(gDumpNETree(run.Data().GetRootGroup(), false), here);
    run.UndoRedoAll();
    EXPECT_FALSE(run.Failed()) << run.Failure();
}

// A few hundred seeded random sequences (more by the environment).
TEST_F(CodepadSequenceTest, RandomEditSequencesKeepTheRules) {
    const int64_t count = tessor_test::EnvNumber("TESSOR_EDIT_SEQUENCES", kDefaultSequences);
    const int64_t seconds = tessor_test::EnvNumber("TESSOR_EDIT_SEQUENCE_SECONDS", 0);
    const uint32_t first_seed = uint32_t(tessor_test::EnvNumber("TESSOR_EDIT_SEQUENCE_SEED", 1000));
    const bool verbose = count == 1;
    const auto start = std::chrono::steady_clock::now();
    int64_t runs = 0, steps = 0, failures = 0;
    std::set<std::string> kinds;
    for (uint32_t seed = first_seed;; ++seed) {
        if (seconds > 0 ? std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds) : runs >= count)
            break;
        CSequenceRun run(plugin_, host_, ui_, parent_, seed, verbose);
        if (seed % 4 == 0) run.RandomDocumentWithLongLine();
        else if (seed % 4 == 2) run.RandomDocumentWithLongCellValue();
        else run.RandomDocument();
        // Every fifth sequence turns read-only for its middle steps.
        if (seed % 5 == 0) run.RandomStepsWithReadOnly(12, 20, 8);
        else if (seed % 4 == 2) run.RandomStepsWithLongCellValues(40);
        else run.RandomSteps(40);
        run.UndoRedoAll();
        ++runs;
        steps += run.Steps();
        if (run.Failed()) {
            ++failures;
            // One report per kind of failure (its text up to the first colon after the step).
            const std::string& text = run.Failure();
            const size_t cut = text.find("): ");
            // (the caret's place is left out of the kind)
            const std::string kind = cut == std::string::npos ? text : text.substr(cut + 3, 60);
            if (kinds.insert(kind).second) ADD_FAILURE() << text;
            if (failures > 50) break;
        }
    }
    std::printf("edit sequences: %lld run, %lld steps, %lld failed (seeds from %u); checked: %lld deletions' "
                "carets, %lld pastes over selections, %lld pastes of control characters, %lld documents opened again\n",
                (long long)runs, (long long)steps, (long long)failures, first_seed,
                (long long)g_sequence_tally.deletions, (long long)g_sequence_tally.pastes_over_selections,
                (long long)g_sequence_tally.control_pastes, (long long)g_sequence_tally.reopened);
    std::printf("edit sequences: %lld texts typed over selections (%lld refused with a reason), %lld steps on "
                "read-only documents\n",
                (long long)g_sequence_tally.typed_over_selections, (long long)g_sequence_tally.typed_over_refused,
                (long long)g_sequence_tally.read_only_steps);
    std::printf("edit sequences: %lld pasted texts of several lines compared with what their indentation shows "
                "(%lld refused, naming a line that cannot stand), %lld copies pasted back as text\n",
                (long long)g_sequence_tally.pasted_texts_modelled, (long long)g_sequence_tally.pasted_texts_refused,
                (long long)g_sequence_tally.copies_pasted_as_text);
    std::printf("edit sequences: %lld with a line of 10,000 characters or more; the costliest step took %.3f s of "
                "processor time (budget %.3f s)\n",
                (long long)g_long_line_sequences, g_most_step_seconds, StepBudgetSeconds());
    std::printf("edit sequences: %lld with a table-cell value of 10,000 characters or more\n",
                (long long)g_long_cell_sequences);
    std::printf("edit sequences: %lld pastes with CR line ends, %lld of 1,000 lines or more; texts of several lines "
                "pasted into table cells: %lld taken by a remark or value, %lld refused by a cell of one line\n",
                (long long)g_sequence_tally.cr_pastes, (long long)g_sequence_tally.many_line_pastes,
                (long long)g_sequence_tally.cell_pastes_taken, (long long)g_sequence_tally.cell_pastes_refused);
    std::printf("edit sequences: %lld keys over a selection from a header row refused, %lld switches to another "
                "document\n",
                (long long)g_sequence_tally.header_selections_refused, (long long)g_sequence_tally.document_switches);
}

}  // namespace
