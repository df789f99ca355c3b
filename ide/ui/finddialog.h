// The find/replace bar: the docking pane "查找/替换" (149) hosting the find
// dialog. It searches the current document, every open document, the
// current project, the solution or a folder, optionally replacing, through
// each document's IComDocFindReplace; results of "find all" go to the find
// results page the dialog chose.
#pragma once

#include <QDockWidget>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CComQDocument;
class CComQDocViewer;
class CMainFrame;
class CMemBuffer;
class IComDocFindReplace;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CMFindDialog : public QWidget {
public:
    // Control ids of the dialog.
    enum : int {
        IDC_FIND_TEXT = 1013,
        IDC_REPLACE_TEXT = 1014,
        IDC_MATCH_CASE = 1015,
        IDC_WHOLE_WORD = 1016,
        IDC_RESULT1 = 1017,
        IDC_RESULT2 = 1018,
        IDC_SCOPE = 1019,
        IDC_PREVIOUS = 1020,
        IDC_NEXT = 1021,
        IDC_ALL = 1022,
        IDC_CLEAR_TEXTS = 1023,
        IDC_CLEAR_HISTORY = 1024,
        IDC_REPLACE_MODE = 1027,
        IDC_BROWSE = 1028,
        IDC_CONTENT_TYPE = 1031,
    };

    explicit CMFindDialog(CMainFrame* frame, QWidget* parent = nullptr);

    QComboBox* GetFindBox() const { return find_; }
    QComboBox* GetReplaceBox() const { return replace_; }
    QComboBox* GetScopeBox() const { return scope_; }
    QComboBox* GetContentTypeBox() const { return content_type_; }
    // The control of an id (for tests and the key handling), or null.
    QWidget* GetControl(int id) const;

    bool IsReplaceMode() const;
    // Checks or clears the replace mode and relabels the buttons.
    void SetReplaceMode(bool replace);
    // Sets the find text: an empty text keeps the current one (or takes the
    // newest history entry when the box is empty); the text is selected.
    void SetFindText(const char16_t* text);
    // Re-reads the content types of the active document.
    void FillContentTypes();
    // Tells the active document the current settings (mode 3).
    void UpdatePass();
    void ApplyDialogFont();
    // The bar in the IDE's text and background colours (settings
    // "color.text" and "color.back"): its background, labels, check and
    // radio boxes and combos; the buttons keep the look's colours.
    void ApplyColors();
    // Refills the three combos from the histories.
    void FillHistories();

    // Search modes.
    enum : int32_t { MODE_PREVIOUS = 0, MODE_NEXT = 1, MODE_ALL = 2, MODE_UPDATE = 3 };
    // Runs a search; `no_replace` searches without replacing even in
    // replace mode (F3).
    void Search(int32_t mode, bool no_replace);
    // Ends the current document's find session and gives its viewer the focus.
    void CancelFind();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void Relabel();
    void OnBrowse();
    void OnClearTexts();
    void OnClearHistories();
    void OnResultChoice(bool second);
    void PostUpdatePass();
    void AddHistory(CMemBuffer& history, const std::u16string& text);
    // One document of a project, solution or folder search; answers whether
    // it was searched.
    bool SearchFile(const std::u16string& path, int32_t mode, const std::u16string& text, const char16_t* replacement,
                    int32_t options, int32_t type, int32_t scope, int64_t& sum);
    void Report(int32_t mode, const std::u16string& text, bool replacing, int64_t sum, int64_t documents,
                bool edge_reached);

    CMainFrame* frame_;
    bool applying_colors_ = false;
    QComboBox* find_;
    QComboBox* replace_;
    QComboBox* scope_;
    QComboBox* content_type_;
    QCheckBox* replace_mode_;
    QCheckBox* match_case_;
    QCheckBox* whole_word_;
    QRadioButton* result1_;
    QRadioButton* result2_;
    QPushButton* browse_;
    QPushButton* clear_texts_;
    QPushButton* clear_history_;
    QPushButton* buttons_[3];  // previous, next, all
    bool update_posted_ = false;
};

class CTessorApp;
// The status-bar report of one find step: past the start or end (mode 0
// previous, else next), found, or not found (with a beep).
void gReportFindResult(CTessorApp& core, int32_t mode, const std::u16string& text, int64_t sum, bool edge_reached);

class CMDialogBar : public QDockWidget {
public:
    static constexpr int kPaneId = 149;

    explicit CMDialogBar(CMainFrame* frame);
    // The dialog is made when the bar first comes into view or is asked for
    // it: behind another pane's tab at start it costs nothing until then.
    CMFindDialog* GetDialog();
    bool HasDialog() const { return dialog_ != nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    CMainFrame* frame_;
    CMFindDialog* dialog_ = nullptr;
};
