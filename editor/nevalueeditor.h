// The value editor: an element's initial value or one of its "@" attribute
// values edited as free multi-line text in a resizable window that
// remembers its size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

class CPrgElement;
class CNEHistorySetting;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CValueEditorDialog : public QDialog {
public:
    // `attribute` -1 edits the initial value; `sizes` (may be null) keeps
    // the window size.
    CValueEditorDialog(const CPrgElement* element, int64_t attribute, CNEHistorySetting* sizes, QWidget* parent);

    // The text to store after OK.
    const std::u16string& GetResult() const { return result_; }
    QPlainTextEdit* GetEdit() const { return edit_; }
    bool IsPlainValue() const { return plain_; }

    // Copy all (button 3) and paste and replace (button 4).
    void CopyAll();
    void PasteReplace();

    void accept() override;
    void done(int result) override;

    // Runs the dialog modally; tests replace it (null: exec()).
    static std::function<int(CValueEditorDialog&)>& Runner();
    int Run();

private:
    void RememberSize();

    CNEHistorySetting* sizes_;
    QPlainTextEdit* edit_ = nullptr;
    bool plain_ = true;
    bool carriage_return_ = false;
    bool remembered_ = false;
    std::u16string result_;
};
