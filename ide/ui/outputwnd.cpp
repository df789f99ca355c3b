/*
 * Builds the output pane as a dock widget holding a bottom tab bar of four fixed output edits,
 * followed by any plug-in windows added later. As the host's IOutputSink, it maps each host page
 * number to a fixed page through GetTargetPage and appends lines there with a record built from
 * each line's document and position. Plug-in pages are held through QPointer, so font and repaint
 * passes skip any that were already destroyed, and the destructor deletes the rest.
 */
#include "ide/ui/outputwnd.h"

#include <QApplication>
#include <QEvent>
#include <QTabWidget>

#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/ui/qtext.h"

COutputWnd::COutputWnd(IControlColorProvider* colors, QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pane%1").arg(kPaneId));
    setWindowTitle(gToQString(gGetIdeMessage(6)));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("outputTabs"));
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(false);
    for (int i = 0; i < kFixedPageCount; ++i) {
        pages_[i] = new CTessorOuputEdit(colors, tabs_);
        // Each fixed page gets an object name from the first control id plus its index, written in
        // hexadecimal.
        pages_[i]->setObjectName(QStringLiteral("output%1").arg(kFirstPageControlId + i, 0, 16));
        tabs_->addTab(pages_[i], gToQString(gGetIdeMessage(9 + i)));
    }
    setWidget(tabs_);
    ApplyFont();
}

// The plug-ins' pages were handed over with the pane entries: they go with
// the pane, as the plug-ins' docking panes go with the main frame.
COutputWnd::~COutputWnd() {
    // A QPointer whose page was already destroyed yields null, and deleting null does nothing.
    for (QPointer<QWidget>& page : plugin_pages_) delete page.data();
}

void COutputWnd::SetLineListener(LineListener listener) {
    for (int i = 0; i < kFixedPageCount; ++i) {
        // An empty listener clears the listener of every fixed page rather than wrapping an empty
        // function.
        if (!listener) {
            pages_[i]->SetDoubleClickListener(nullptr);
            continue;
        }
        // i is captured by value, so each page reports its own index to the shared listener.
        pages_[i]->SetDoubleClickListener(
            [listener, i](const OUTPUT_LINE_RECORD& record, const std::u16string& text) { listener(i, record, text); });
    }
}

bool COutputWnd::AddOutputPage(QWidget* window, const std::u16string& caption) {
    if (!window) return false;
    plugin_pages_.emplace_back(window);
    // A plug-in page starts in the application font, as the fixed pages do in ApplyFont.
    window->setFont(QApplication::font());
    tabs_->addTab(window, gToQString(caption));
    window->show();
    return true;
}

void COutputWnd::ApplyFont() {
    QFont font = QApplication::font();
    for (CTessorOuputEdit* page : pages_) page->setFont(font);
    for (QPointer<QWidget>& page : plugin_pages_)
        if (page) page->setFont(font);
}

void COutputWnd::Repaint() {
    // Only the fixed pages read colours from a provider; plug-in pages are just asked to redraw.
    for (CTessorOuputEdit* page : pages_) page->RefreshColors();
    for (QPointer<QWidget>& page : plugin_pages_)
        if (page) page->update();
}

void COutputWnd::changeEvent(QEvent* event) {
    QDockWidget::changeEvent(event);
    // Pages keep the application font when it changes at run time.
    if (event->type() == QEvent::ApplicationFontChange) ApplyFont();
}

CTessorOuputEdit* COutputWnd::GetPage(int index) const {
    return index >= 0 && index < kFixedPageCount ? pages_[index] : nullptr;
}

void COutputWnd::ActivatePage(int index) {
    // Checked against the tab count rather than kFixedPageCount, so plug-in pages can be activated
    // too.
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void COutputWnd::ClearPage(int index) {
    if (CTessorOuputEdit* page = GetPage(index)) {
        page->GetLog().Clear();
        page->repaint();
    }
}

int COutputWnd::GetPageCount() const { return tabs_->count(); }

std::u16string COutputWnd::GetPageCaption(int index) const { return gFromQString(tabs_->tabText(index)); }

int COutputWnd::GetTargetPage(int page) const {
    if (page == OUTPUT_PAGE_DEBUG) return 1;
    // Page 3 only when a choice function is set and answers true; otherwise page 2.
    if (page == OUTPUT_PAGE_FIND_RESULTS) return result_wnd2_ && result_wnd2_() ? 3 : 2;
    return 0;
}

void COutputWnd::AppendOutputLine(int page, const char16_t* text, void* document, int64_t position, intptr_t extra) {
    const OUTPUT_SINK_LINE line{text, document, position};
    AppendOutputLines(page, &line, 1, extra);
}

void COutputWnd::AppendOutputLines(int page, const OUTPUT_SINK_LINE* lines, size_t count, intptr_t) {
    // Both vectors are sized once up front, so the record pointers stored in added never move
    // while AppendLines reads them.
    std::vector<OUTPUT_LINE_RECORD> records(count);
    std::vector<COutputLineLog::LINE> added(count);
    for (size_t i = 0; i < count; ++i) {
        records[i] = OUTPUT_LINE_RECORD{lines[i].position, lines[i].document};
        added[i] = COutputLineLog::LINE{&records[i], lines[i].text};
    }
    // GetTargetPage only answers 0 to 3, so the index is always within pages_.
    pages_[GetTargetPage(page)]->AppendLines(added.data(), count);
}

void COutputWnd::Beep() { gMessageBeep(MessageBoxKind::Information); }

void COutputWnd::UpdateOutputPage(int page) { pages_[GetTargetPage(page)]->repaint(); }
