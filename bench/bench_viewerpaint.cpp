// One full repaint of a program viewer showing the middle of a document of
// about 10,000 rows (tables and statement lines), offscreen, with nothing or
// everything selected; one typed
// character (edit, layout, repaint) in documents of 10,000 to 100,000
// elements; typing, moving, pasting and saving on one line of 1,000 to
// 1,000,000 characters; a key in a table cell of 10,000 to 1,000,000
// characters; the idle pass's Paste state after another program's text of
// 50 MB took the clipboard.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QString>
#include <QWidget>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bigdocument.h"
#include "editor/core/rowlayout.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "platform/qt/qtuiservices.h"
#include "platform/uiservices.h"
#include "progdoc/prgelement.h"
#include "tests/editor/fakeviewerowner.h"
#include "tests/editor/keyevents.h"

namespace {

constexpr int kMethods = 100;
constexpr int kStatementsPerMethod = 94;

// A new, empty program document of the plug-in.
CComNEDocument* NewDocument(CNEComLibPlugin& plugin) {
    plugin.Initialize(u"/", nullptr);
    CComObject* created = nullptr;
    plugin.GetDocManager().CreateDocument(u"q", &created);
    return static_cast<CComNEDocument*>(created);
}

// A viewer of a document in a 1000 x 800 window; the viewer is closed and
// then the document released when it goes.
struct ShownViewer {
    CComNEDocument* doc;
    QWidget parent;
    CFakeViewerOwner owner;
    CComNEDocViewer* viewer = nullptr;
    QWidget* window = nullptr;

    explicit ShownViewer(CComNEDocument* document) : doc(document) {
        parent.resize(1000, 800);
        viewer = static_cast<CComNEDocViewer*>(doc->CreateViewer(&parent, &owner));
        window = static_cast<QWidget*>(viewer->GetWindowHandle());
        window->resize(1000, 800);
    }
    ~ShownViewer() {
        viewer->Close(0);
        doc->Release();
    }
    ShownViewer(const ShownViewer&) = delete;
    ShownViewer& operator=(const ShownViewer&) = delete;
    // The window painted into an image.
    void Render(QImage& image) {
        window->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
};

// A new document with one class of kMethods methods (each with a parameter
// when asked) of kStatementsPerMethod lines: line(m, s) gives each line.
template <typename LineText>
CComNEDocument* MakeDocument(CNEComLibPlugin& plugin, bool parameters, LineText line) {
    CComNEDocument* doc = NewDocument(plugin);
    CNEPrgDocData& data = doc->GetData();
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"主窗口");
    CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
    for (int m = 0; m < kMethods; ++m) {
        CPrgElement* method = members->InsertNewElement(PRG_METHOD, -1);
        method->SetText((u"计算" + std::u16string(1, char16_t(u'甲' + m))).c_str());
        if (parameters) {
            method->SetTypeText(u"整数");
            CPrgElement* parameter = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
            parameter->SetText(u"数目");
            parameter->SetTypeText(u"整数");
        }
        CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
        for (int s = 0; s < kStatementsPerMethod; ++s)
            body->InsertNewElement(PRG_STATEMENT, -1)->SetText(line(m, s).c_str());
    }
    data.LayoutRows(true);
    return doc;
}

void BM_PaintMiddleOfDocument(benchmark::State& state) {
    CNEComLibPlugin plugin;
    CComNEDocument* doc = MakeDocument(plugin, true, [](int, int s) {
        return std::u16string(s % 2 ? u"数目 = 数目 + 1" : u"如果 (数目 > 10)");
    });
    ShownViewer shown(doc);
    const int64_t rows = doc->GetData().GetRowCount();
    shown.viewer->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_THUMB_POSITION, int32_t(rows / 2));
    // Argument 1: everything selected (what the selection takes is drawn).
    if (state.range(0) == 1) shown.viewer->RunCommand(kEditSelectAll, nullptr);
    QImage image(shown.window->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        shown.window->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PaintMiddleOfDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A viewer taking note of a document change (after every edit): the row
// range and the widest row for the horizontal bar, over the same document.
void BM_ViewerDocumentUpdate(benchmark::State& state) {
    CNEComLibPlugin plugin;
    // Every line different, as in a real program.
    CComNEDocument* doc = MakeDocument(plugin, false, [](int m, int s) {
        return QString("n%1 = n%1 + %2").arg(m).arg(s).toStdU16String();
    });
    ShownViewer shown(doc);
    for (auto _ : state) shown.viewer->OnDocumentUpdated(false, false);
    state.counters["rows"] = double(doc->GetData().GetRowCount());
}
BENCHMARK(BM_ViewerDocumentUpdate)->Unit(benchmark::kMillisecond);

// One typed character in a viewer of a generated program of state.range(0)
// elements (classes with member tables, method tables with parameters,
// statement lines), the caret in the middle of the document: the key
// event (the edit, the rows laid out, the viewer told) and the repaint.
// Each iteration types a character or takes it back with Backspace, so
// that the document keeps its size. `row_kind`: the row typed into.
void TypeInTheMiddle(benchmark::State& state, int32_t row_kind) {
    CNEComLibPlugin plugin;
    CComNEDocument* doc = NewDocument(plugin);
    CNEPrgDocData& data = doc->GetData();
    const int classes = std::max(1, int(state.range(0) / bench::kElementsPerClass));
    bench::FillBigProgram(data.GetRootGroup(), {.statement_text = u"参数甲 = 12345"}, classes);
    data.LayoutRows(true);
    ShownViewer shown(doc);
    CComNEDocViewer* viewer = shown.viewer;
    QWidget* window = shown.window;
    window->setFocus();
    RowInfo info;
    int64_t row = data.GetRowCount() / 2;
    for (bool ok = data.GetRowInfo(row, info); ok && info.row_kind != row_kind; ok = data.NextRow(info)) {
    }
    if (info.row_kind != row_kind) {
        state.SkipWithError("no row of the kind");
        return;
    }
    row = info.row;
    viewer->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_THUMB_POSITION, int32_t(row > 10 ? row - 10 : 0));
    // The end of the row's first text cell (a statement's line, a member's name).
    viewer->SetCaret(NE_CARET{row, 0, 1 << 20}, false);
    QImage image(window->size(), QImage::Format_RGB32);
    int64_t keys = 0;
    for (auto _ : state) {
        if (keys++ % 2 == 0) gSendKey(window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        else gSendKey(window, Qt::Key_Backspace);
        window->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["elements"] = double(data.GetIdMapCount());
    state.counters["rows"] = double(data.GetRowCount());
}

void BM_TypeInStatement(benchmark::State& state) { TypeInTheMiddle(state, NE_ROW_STATEMENT); }
void BM_TypeInMemberTable(benchmark::State& state) { TypeInTheMiddle(state, NE_ROW_MEMBER_VARIABLE); }
BENCHMARK(BM_TypeInStatement)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInMemberTable)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// --- one long line ---

// A method of a few short lines and one long line of state.range(0)
// characters in a 1000 x 800 window: a comment line of 甲 (argument 1: 0) or
// a call with a string of 甲 (1). The caret stands in the long line's
// middle, its row at the top of the window.
struct LongLine {
    CNEComLibPlugin plugin;
    CComNEDocument* doc;
    ShownViewer* shown = nullptr;
    CPrgElement* line = nullptr;
    CPrgElement* empty = nullptr;
    std::u16string text;

    explicit LongLine(const benchmark::State& state) {
        doc = NewDocument(plugin);
        CNEPrgDocData& data = doc->GetData();
        CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
        cls->SetText(u"主窗口");
        CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        method->SetText(u"计算");
        CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
        const std::u16string many(size_t(state.range(0)), u'甲');
        text = state.range(1) == 0 ? u"// " + many : u"输出(\"" + many + u"\")";
        body->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"输出(\"前\")");
        line = body->InsertNewElement(PRG_STATEMENT, -1);
        line->SetText(text.c_str());
        if (state.range(1) != 0) data.ReparseStatement(line);
        empty = body->InsertNewElement(PRG_STATEMENT, -1);
        body->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"输出(\"后\")");
        data.LayoutRows(true);
        shown = new ShownViewer(doc);
        shown->window->setFocus();
        const int64_t row = line->GetFirstRow();
        shown->viewer->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_THUMB_POSITION, int32_t(row));
        shown->viewer->SetCaret(NE_CARET{row, 0, int64_t(text.size()) / 2}, false);
    }
    ~LongLine() { delete shown; }
    LongLine(const LongLine&) = delete;
    LongLine& operator=(const LongLine&) = delete;
};

void LongLineCounters(benchmark::State& state) {
    state.counters["characters"] = double(state.range(0));
    // The time per character, which stays flat where the cost grows linearly.
    state.counters["ns_per_character"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A character typed at the caret of a long text (a LongLine or a LongCell)
// or taken back with Backspace, then the repaint.
template <class LongText>
void TypeAndRepaint(benchmark::State& state) {
    LongText long_text(state);
    QImage image(long_text.shown->window->size(), QImage::Format_RGB32);
    int64_t keys = 0;
    for (auto _ : state) {
        if (keys++ % 2 == 0) gSendKey(long_text.shown->window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        else gSendKey(long_text.shown->window, Qt::Key_Backspace);
        long_text.shown->Render(image);
    }
    LongLineCounters(state);
}

// One caret move in a long text, the four keys in turn, then the repaint.
template <class LongText>
void MoveAndRepaint(benchmark::State& state, const int (&keys)[4]) {
    LongText long_text(state);
    QImage image(long_text.shown->window->size(), QImage::Format_RGB32);
    int64_t pressed = 0;
    for (auto _ : state) {
        gSendKey(long_text.shown->window, keys[pressed++ % 4]);
        long_text.shown->Render(image);
    }
    LongLineCounters(state);
}

// A character typed into the long line's middle or taken back with
// Backspace, then the repaint.
void BM_LongLineType(benchmark::State& state) { TypeAndRepaint<LongLine>(state); }

// One caret move in the long line (Right, Down, Left, Up in turn: along
// the line and between its wrapped lines), then the repaint.
void BM_LongLineMove(benchmark::State& state) {
    static const int kKeys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up};
    MoveAndRepaint<LongLine>(state, kKeys);
}

// The long line's text pasted from the clipboard (text from another
// program) onto an empty line, then the repaint; the paste is undone
// between the timed ones.
void BM_LongLinePaste(benchmark::State& state) {
    LongLine long_line(state);
    QImage image(long_line.shown->window->size(), QImage::Format_RGB32);
    CComNEDocViewer* viewer = long_line.shown->viewer;
    gGetUiServices()->SetClipboardText(long_line.text);
    const int64_t row = long_line.empty->GetFirstRow();
    for (auto _ : state) {
        state.PauseTiming();
        viewer->SetCaret(NE_CARET{row, 0, 0}, false);
        state.ResumeTiming();
        viewer->RunCommand(kEditPaste, nullptr);
        long_line.shown->Render(image);
        state.PauseTiming();
        viewer->RunCommand(kEditUndo, nullptr);
        state.ResumeTiming();
    }
    LongLineCounters(state);
}

// The document saved to a file, then the repaint.
void BM_LongLineSave(benchmark::State& state) {
    LongLine long_line(state);
    QImage image(long_line.shown->window->size(), QImage::Format_RGB32);
    const std::u16string path = (QDir::tempPath() + QStringLiteral("/tessor-bench-longline.q")).toStdU16String();
    for (auto _ : state) {
        if (!long_line.doc->SaveDocument(path.c_str())) state.SkipWithError("the save failed");
        long_line.shown->Render(image);
    }
    QFile::remove(QString::fromStdU16String(path));
    LongLineCounters(state);
}

void LongLineLengths(benchmark::internal::Benchmark* b) {
    for (int64_t length : {1000, 10000, 100000, 1000000}) b->Args({length, 0});
    b->Args({100000, 1});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LongLineType)->Apply(LongLineLengths);
BENCHMARK(BM_LongLineMove)->Apply(LongLineLengths);
BENCHMARK(BM_LongLinePaste)->Apply(LongLineLengths);
BENCHMARK(BM_LongLineSave)->Apply(LongLineLengths);

// --- one long table-cell value ---

// A method whose remark (argument 1: 0) or a member variable whose initial
// value (1) holds state.range(0) characters, with a method and a variable
// of short texts beside it, in a 1000 x 800 window; the caret in that cell's
// middle.
struct LongCell {
    CNEComLibPlugin plugin;
    CComNEDocument* doc;
    ShownViewer* shown = nullptr;
    CPrgElement* element = nullptr;

    explicit LongCell(const benchmark::State& state) {
        doc = NewDocument(plugin);
        CNEPrgDocData& data = doc->GetData();
        CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
        cls->SetText(u"主窗口");
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        const std::u16string many(size_t(state.range(0)), u'甲');
        CPrgElement* variable = members->InsertNewElement(PRG_VARIABLE, -1);
        variable->SetText(u"标题");
        variable->SetTypeText(u"文本");
        CPrgElement* other = members->InsertNewElement(PRG_VARIABLE, -1);
        other->SetText(u"次数");
        other->SetTypeText(u"整数");
        CPrgElement* method = members->InsertNewElement(PRG_METHOD, -1);
        method->SetText(u"按钮_被单击");
        method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"输出(\"好\")");
        members->InsertNewElement(PRG_METHOD, -1)->SetText(u"计算");
        int32_t kind = NE_CELL_REMARK;
        if (state.range(1) == 0) {
            element = method;
            method->SetCommentText(many.c_str());
        } else {
            element = variable;
            variable->SetValueText((u"\"" + many + u"\"").c_str());
            kind = NE_CELL_INITIAL_VALUE;
        }
        data.LayoutRows(true);
        shown = new ShownViewer(doc);
        shown->window->setFocus();
        const int64_t row = element->GetFirstRow() + 1;  // the entry row below the header
        RowInfo info;
        data.GetRowInfo(row, info);
        RowCell cells[kNEMaxRowCells];
        const int n = gBuildRowCells(info, cells, false, -1, nullptr);
        int cell = 0;
        for (int i = 0; i < n; ++i)
            if (cells[i].cell_kind == kind) cell = i;
        shown->viewer->SetCaret(NE_CARET{row, cell, int64_t(cells[cell].text.size()) / 2}, false);
    }
    ~LongCell() { delete shown; }
    LongCell(const LongCell&) = delete;
    LongCell& operator=(const LongCell&) = delete;
};

// A character typed into the cell's middle or taken back with Backspace,
// then the repaint.
void BM_LongCellType(benchmark::State& state) { TypeAndRepaint<LongCell>(state); }

// One caret move in the cell (Left, End, Right, Home in turn), then the
// repaint.
void BM_LongCellMove(benchmark::State& state) {
    static const int kKeys[] = {Qt::Key_Left, Qt::Key_End, Qt::Key_Right, Qt::Key_Home};
    MoveAndRepaint<LongCell>(state, kKeys);
}

// Ctrl+Z (the command its hot key runs) of a character typed into the
// cell, then the repaint; the typing is not timed.
void BM_LongCellUndo(benchmark::State& state) {
    LongCell cell(state);
    QImage image(cell.shown->window->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        gSendKey(cell.shown->window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        cell.shown->Render(image);
        state.ResumeTiming();
        if (!cell.shown->viewer->RunCommand(kEditUndo, nullptr)) state.SkipWithError("nothing to undo");
        cell.shown->Render(image);
    }
    LongLineCounters(state);
}

void LongCellLengths(benchmark::internal::Benchmark* b) {
    for (int64_t length : {10000, 100000, 1000000}) b->Args({length, 0});
    b->Args({100000, 1});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LongCellType)->Apply(LongCellLengths);
BENCHMARK(BM_LongCellMove)->Apply(LongCellLengths);
BENCHMARK(BM_LongCellUndo)->Apply(LongCellLengths);

// --- a large clipboard ---

// Text of state.range(0) MB (from another program, as the clipboard holds
// it) takes the clipboard while the editor is idle: the idle pass then asks
// for Paste's state once (a statement line at the caret), as it does after
// every change of the clipboard. The Qt clipboard of this process stands in
// for the other program's (under X11 a read of it asks that program for
// all its text).
void BM_ClipboardChangeIdle(benchmark::State& state) {
    CQtUiServices services;
    IUiServices* previous = gSetUiServices(&services);
    {
        CNEComLibPlugin plugin;
        ShownViewer shown(MakeDocument(plugin, false, [](int, int) { return std::u16string(u"输出(\"好\")"); }));
        CComNEDocViewer* viewer = shown.viewer;
        RowInfo info;
        int64_t row = 0;
        while (shown.doc->GetData().GetRowInfo(row, info) && info.row_kind != NE_ROW_STATEMENT) ++row;
        viewer->SetCaret(NE_CARET{row, 0, 0}, false);
        const QString texts[2] = {QString(qsizetype(state.range(0)) << 19, QChar(u'x')),
                                  QString(qsizetype(state.range(0)) << 19, QChar(u'y'))};
        QClipboard* clipboard = QGuiApplication::clipboard();
        int64_t changes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            clipboard->setText(texts[changes++ % 2]);
            state.ResumeTiming();
            FUNCTION_STATE paste{};
            viewer->RunCommand(kEditPaste, &paste);
            benchmark::DoNotOptimize(paste.flags);
        }
        clipboard->clear();
    }
    gSetUiServices(previous);
}
BENCHMARK(BM_ClipboardChangeIdle)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
