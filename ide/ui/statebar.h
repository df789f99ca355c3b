// The main window's status bar: the status text, the caret line and column
// of the active document, the input method in use, and a progress bar that
// the IDE and the plug-ins drive through IStateBar.
//
// A progress begun with a delay above 100 ms shows only when a position
// arrives after the delay, so short operations never flash a bar. While the
// bar shows, prompt texts (menu and tool-bar hints) leave the status text
// alone.
#pragma once

#include <QStatusBar>

#include <cstdint>
#include <string>
#include <vector>

#include "ide/core/hostinterfaces.h"

class QLabel;
class QProgressBar;

class CMStateBar : public QStatusBar, public IStateBar {
public:
    // Indicator ids of the panes, in order.
    static constexpr uint32_t kPaneText = 0;
    static constexpr uint32_t kPaneLine = 32811;
    static constexpr uint32_t kPaneColumn = 32812;
    static constexpr uint32_t kPaneInputMethod = 32813;
    static constexpr int32_t kImmediateDelayMs = 100;

    enum ProgressState { PROGRESS_IDLE = 0, PROGRESS_PENDING = 1, PROGRESS_SHOWING = 2 };

    explicit CMStateBar(QWidget* parent = nullptr);
    ~CMStateBar() override;

    // Measures the fixed panes: the line and column panes for large values,
    // the input-method pane for the widest of the default name and the
    // input-method plug-ins' names.
    void MeasurePanes(const std::vector<std::u16string>& input_method_names);
    // Text of pane 1..3 (by indicator id).
    void SetPaneText(uint32_t pane, const std::u16string& text);
    std::u16string GetPaneText(uint32_t pane) const;

    // A prompt or idle text for pane 0; ignored while a progress shows.
    void SetPromptText(const std::u16string& text);
    // A prompt's end that keeps the status text: the text last set as the
    // status comes back (ignored while a progress shows).
    void ShowStatusTextAgain();
    // ESC while a progress shows forgets the text saved at its start, so the
    // end restores an empty text; false when no progress shows.
    bool ForgetSavedText();

    // IStateBar
    void SetStatusText(const char16_t* text) override;
    const char16_t* GetStatusText(CMemBuffer* out) override;
    bool BeginProgress(const char16_t* text, int32_t delay_ms, bool wait_cursor) override;
    void StepProgress(int32_t position) override;
    void EndProgress() override;

    // Inspection (tests and the frame).
    ProgressState GetProgressState() const { return state_; }
    int GetProgressPos() const;
    bool IsProgressVisible() const;
    QProgressBar* GetProgressBar() const { return progress_; }
    std::u16string GetText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowProgress(const std::u16string& text);
    void PlaceProgress();
    void SetText(const std::u16string& text);
    QLabel* PaneLabel(uint32_t pane) const;
    void FitNumberPane(QLabel* label, int base_width);

    QLabel* text_;
    QLabel* line_;
    QLabel* column_;
    QLabel* input_method_;
    QProgressBar* progress_;
    int line_width_ = 0;    // the line and column panes' widths for large values
    int column_width_ = 0;
    ProgressState state_ = PROGRESS_IDLE;
    std::u16string saved_text_;
    std::u16string status_text_;  // the text last set as the status
    bool wait_cursor_ = false;
    bool cursor_begun_ = false;
    int64_t start_tick_ = 0;
    int32_t delay_ms_ = 0;
    std::u16string pending_text_;
};
