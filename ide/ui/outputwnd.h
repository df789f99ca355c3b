// The output pane: a docking pane with four fixed read-only pages ("通常",
// "调试", "查找结果 1", "查找结果 2") and the pages that plug-ins supply,
// shown as tabs at the bottom.
//
// It is the sink of the host's output composition: ordinary output goes to
// page 0, debug output to page 1 and find results to page 2 or 3, whichever
// result window the find dialog chose. A plug-in's page is the pane's once
// added (the plug-in contract's rule for handed-over windows): it goes with
// the pane.
#pragma once

#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "ide/core/hostoutput.h"
#include "ide/ui/outputedit.h"

class QTabWidget;
class IControlColorProvider;

class COutputWnd : public QDockWidget, public IOutputSink {
public:
    static constexpr int kPaneId = 132;
    static constexpr int kFixedPageCount = 4;
    static constexpr int kFirstPageControlId = 0xFF00;

    // (page index, record, line text) of a double-clicked line.
    using LineListener = std::function<void(int, const OUTPUT_LINE_RECORD&, const std::u16string&)>;
    // Whether find results go to the second result window.
    using ResultWindowChoice = std::function<bool()>;

    COutputWnd(IControlColorProvider* colors, QWidget* parent = nullptr);
    ~COutputWnd() override;

    void SetLineListener(LineListener listener);
    void SetResultWindowChoice(ResultWindowChoice choice) { result_wnd2_ = std::move(choice); }

    // Adds a plug-in's window as a page after the others; false for a null
    // window. The pane owns the page from then on and destroys it with
    // itself.
    bool AddOutputPage(QWidget* window, const std::u16string& caption);
    // The application font to every page.
    void ApplyFont();
    // Repaints every page (after a colour change).
    void Repaint();

    CTessorOuputEdit* GetPage(int index) const;
    QTabWidget* GetTabs() const { return tabs_; }
    void ActivatePage(int index);
    void ClearPage(int index);
    int GetPageCount() const;
    std::u16string GetPageCaption(int index) const;
    // The fixed page a host output page goes to.
    int GetTargetPage(int page) const;

    // IOutputSink
    void AppendOutputLine(int page, const char16_t* text, void* document, int64_t position, intptr_t extra) override;
    // The lines in one go: the page scrolls and repaints once, after the last.
    void AppendOutputLines(int page, const OUTPUT_SINK_LINE* lines, size_t count, intptr_t extra) override;
    void Beep() override;
    void UpdateOutputPage(int page) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QTabWidget* tabs_;
    CTessorOuputEdit* pages_[kFixedPageCount];
    std::vector<QPointer<QWidget>> plugin_pages_;
    ResultWindowChoice result_wnd2_;
};
