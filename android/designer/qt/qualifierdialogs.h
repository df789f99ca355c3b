// The qualifier build dialog (one field per qualifier category, the
// normalised result, copy to the clipboard; a picker when the designer asks
// for a qualifier) and the chooser of the layout variant a preview shows.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "android/designer/qt/qualifierfields.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class CPrgElement;

class CAndroidQualifierBuildDialog : public QDialog {
public:
    // `text`: the qualifier to show; with `picker` OK hands back the built one.
    CAndroidQualifierBuildDialog(const std::u16string& text, bool picker, QWidget* parent = nullptr);
    const std::u16string& GetResult() const { return result_; }
    // The fields as the controls hold them, and back.
    QUALIFIER_FIELDS ReadFields() const;
    void ShowFields(const QUALIFIER_FIELDS& fields);
    // Button "生成安卓修饰符": false (after reporting) when a field is wrong.
    bool Build();
    void Clear();
    void Copy();
    std::u16string GetHelpText() const;
    void accept() override;

    QLineEdit* mcc_;
    QLineEdit* mnc_;
    QComboBox* language_;
    QLineEdit* region_;
    QLineEdit* smallest_width_;
    QLineEdit* width_;
    QLineEdit* height_;
    QComboBox* lists_[QUALIFIER_SLOT_COUNT] = {};
    QComboBox* api_level_;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowResult();
    void Focus(int32_t field);

    bool picker_;
    std::u16string result_;
    QPlainTextEdit* help_;
    QLineEdit* result_edit_;
    QPushButton* copy_;
};

// What the preview shows: the device's own choice, or one variant; kept
// while the plug-in is loaded.
struct PREVIEW_LAYOUT_CHOICE {
    bool automatic = false;
    std::u16string qualifier;
    bool initial_attributes = false;
};
PREVIEW_LAYOUT_CHOICE& gPreviewLayoutChoice();

class CChoosePreviewLayoutDialog : public QDialog {
public:
    // The qualifiers of the window class's variants ("" for the default one).
    CChoosePreviewLayoutDialog(std::vector<std::u16string> qualifiers, QWidget* parent = nullptr);
    // The variants of a window class element.
    static std::vector<std::u16string> CollectQualifiers(CPrgElement* window_class);
    QListWidget* GetList() const { return list_; }
    QPushButton* GetViewButton() const { return view_; }
    void accept() override;

private:
    std::vector<std::u16string> qualifiers_;
    QListWidget* list_;
    QCheckBox* initial_;
    QPushButton* view_;
};
