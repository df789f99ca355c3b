// The qualifier build dialog's fields and checks, and the preview-layout
// chooser's choice.
#include "android/designer/qt/qualifierdialogs.h"
#include "android/designer/qt/designerrun.h"
#include "../android/progbuilder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "foundation/uiutil.h"
#include "platform/fakeuiservices.h"

namespace {

// Answers the row of a language code in the language table, or -1. QUALIFIER_FIELDS::language
// stores this row, not the code.
int64_t LanguageRow(const char16_t* code) {
    int64_t count = 0;
    const LANGUAGE_ENTRY* table = gGetLanguageTable(&count);
    for (int64_t i = 0; i < count; ++i)
        if (std::u16string(table[i].code) == code) return i;
    return -1;
}

TEST(QualifierFields, BuildChecksEachFieldAndNormalises) {
    struct Case {
        const char* what;
        QUALIFIER_FIELDS fields;
        // A null result means the build must refuse; a null error means the error text is not
        // compared.
        const char16_t* result;  // null: refused
        const char16_t* error;
        // QUALIFIER_FIELD_NONE for accepted cases; otherwise the field id the build reports for
        // focusing.
        int32_t field;
    };
    // Default-constructs a QUALIFIER_FIELDS and lets the lambda set only the fields a case needs.
    auto make = [](auto fill) {
        QUALIFIER_FIELDS f;
        fill(f);
        return f;
    };
    // "21 (5.0.1版)" gives v21, so only the leading number is read. Letters after digits, level 0,
    // and numbers above 65535 are refused. A 30-digit or 11-digit number is refused as a field
    // error. A region needs a language, and a network code needs a country code.
    const Case cases[] = {
        {"empty", QUALIFIER_FIELDS{}, u"", nullptr, QUALIFIER_FIELD_NONE},
        {"api level entry", make([](auto& f) { f.api_level = u"21 (5.0.1版)"; }), u"v21", nullptr, QUALIFIER_FIELD_NONE},
        {"api level typed", make([](auto& f) { f.api_level = u"23"; }), u"v23", nullptr, QUALIFIER_FIELD_NONE},
        {"api level 0", make([](auto& f) { f.api_level = u"0"; }), nullptr, u"所输入的安卓修饰符需求API级别\"0\"格式无效",
         QUALIFIER_PLATFORM_VERSION},
        {"api level with letter", make([](auto& f) { f.api_level = u"21a"; }), nullptr, nullptr, QUALIFIER_PLATFORM_VERSION},
        {"region without language", make([](auto& f) { f.region = u"CN"; }), nullptr,
         u"欲设置安卓修饰符的区域ID必须首先设置语言类型", QUALIFIER_FIELD_REGION},
        {"bad region", make([](auto& f) { f.language = LanguageRow(u"zh"); f.region = u"c1"; }), nullptr,
         u"安卓修饰符的区域ID必须为两个字母,所提供的区域ID\"c1\"无效.", QUALIFIER_FIELD_REGION},
        // aapt keeps widths and the API level in 16 bits
        {"widths at aapt's limit", make([](auto& f) {
             // 65535 in every slot is accepted, and "065535" loses its leading zero in the result.
             f.smallest_width = u"65535";
             f.width = u"065535";
             f.height = u"65535";
             f.api_level = u"65535";
         }),
         u"sw65535dp-w65535dp-h65535dp-v65535", nullptr, QUALIFIER_FIELD_NONE},
        {"smallest width beyond", make([](auto& f) { f.smallest_width = u"66136"; }), nullptr,
         u"所建立的安卓修饰符\"sw66136dp\"在\"sw66136dp\"处无效,请检查对应的设置项内容是否正确.",
         QUALIFIER_SMALLEST_WIDTH},
        {"width beyond", make([](auto& f) { f.language = LanguageRow(u"en"); f.width = u"65536"; }), nullptr,
         u"所建立的安卓修饰符\"en-w65536dp\"在\"w65536dp\"处无效,请检查对应的设置项内容是否正确.",
         QUALIFIER_AVAILABLE_WIDTH},
        {"height of many digits", make([](auto& f) { f.height = u"123456789012345678901234567890"; }), nullptr,
         nullptr, QUALIFIER_AVAILABLE_HEIGHT},
        {"api level beyond", make([](auto& f) { f.api_level = u"65557"; }), nullptr,
         u"所输入的安卓修饰符需求API级别\"65557\"格式无效", QUALIFIER_PLATFORM_VERSION},
        {"api level of many digits", make([](auto& f) { f.api_level = u"99999999999"; }), nullptr, nullptr,
         QUALIFIER_PLATFORM_VERSION},
        {"mnc without mcc", make([](auto& f) { f.mnc = u"4"; }), nullptr, u"欲设置网络代码必须首先设置国家代码",
         QUALIFIER_FIELD_MCC},
        {"language, region, width", make([](auto& f) {
             // Parts come out in a fixed order: language, region as "r" plus the code, then
             // smallest width with "dp".
             f.language = LanguageRow(u"zh");
             f.region = u"CN";
             f.smallest_width = u"600";
         }),
         u"zh-rCN-sw600dp", nullptr, QUALIFIER_FIELD_NONE},
        // stored as aapt files it: the region in upper case, numbers
        // without leading zeros; a one-digit network code is taken
        {"region and numbers as aapt has them", make([](auto& f) {
             // Lower-case "us" becomes rUS, "0600" becomes sw600dp, "00" becomes w0dp, and the
             // one-digit network code is kept as mnc0.
             f.mcc = u"310";
             f.mnc = u"0";
             f.language = LanguageRow(u"en");
             f.region = u"us";
             f.smallest_width = u"0600";
             f.width = u"00";
             f.height = u"0400";
             f.api_level = u"021";
         }),
         u"mcc310-mnc0-en-rUS-sw600dp-w0dp-h400dp-v21", nullptr, QUALIFIER_FIELD_NONE},
    };
    for (const Case& c : cases) {
        std::u16string result, error;
        // Starts at 99 so the check also proves the build writes `field` when it accepts
        // (QUALIFIER_FIELD_NONE).
        int32_t field = 99;
        const bool ok = gBuildQualifierFields(c.fields, result, error, field);
        EXPECT_EQ(ok, c.result != nullptr) << c.what;
        if (c.result) {
            EXPECT_EQ(result, c.result) << c.what;
        }
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.what;
        }
        EXPECT_EQ(field, c.field) << c.what;
    }
}

// Loading parses qualifier text into the dialog's fields and also returns the normalised text.
TEST(QualifierFields, LoadingReportsTheRejectedPartOrFillsTheFields) {
    QUALIFIER_FIELDS f;
    std::u16string normalised, error;
    // "en" after "land" is rejected, and the error quotes the whole text and the rejected part.
    EXPECT_FALSE(gLoadQualifierFields(u"land-en", f, normalised, error));
    EXPECT_EQ(error, u"所提供的安卓修饰符\"land-en\"在\"en\"处无效");
    // The normalised output is emptied on failure.
    EXPECT_EQ(normalised, u"");

    // A width without its unit loads and normalises to "sw600dp".
    ASSERT_TRUE(gLoadQualifierFields(u"sw600-v21", f, normalised, error));
    EXPECT_EQ(normalised, u"sw600dp-v21");
    EXPECT_EQ(f.smallest_width, u"600");
    EXPECT_EQ(f.api_level, u"21");
    ASSERT_TRUE(gLoadQualifierFields(u"zh-rCN-land", f, normalised, error));
    EXPECT_EQ(f.language, LanguageRow(u"zh"));
    EXPECT_EQ(f.region, u"CN");
    // `rows` is indexed by qualifier kind; a chosen orientation has a row of 0 or more.
    EXPECT_GE(f.rows[QUALIFIER_ORIENTATION], 0);
    // What was loaded builds back to the same text.
    std::u16string rebuilt;
    int32_t field;
    // Building the loaded fields must give the normalised text back.
    ASSERT_TRUE(gBuildQualifierFields(f, rebuilt, error, field));
    EXPECT_EQ(rebuilt, normalised);
}

TEST(QualifierDialog, PickerBuildsOnOkAndReportsBadFields) {
    CFakeUiServices ui;
    // The construction reports the bad initial text in one box and leaves the result empty.
    CAndroidQualifierBuildDialog dialog(u"land-en", true);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"所提供的安卓修饰符\"land-en\"在\"en\"处无效");
    EXPECT_EQ(dialog.GetResult(), u"");
    // The API level is an editable combo box, so text is set through its edit text.
    dialog.api_level_->setEditText(QString::fromUtf16(u"21 (5.0.1版)"));
    // accept builds the fields; on success the dialog is accepted and GetResult holds the built
    // text.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetResult(), u"v21");

    CAndroidQualifierBuildDialog second(u"", true);
    second.region_->setText(QStringLiteral("CN"));
    // Presetting Rejected shows that a refused accept leaves the result alone and reports the
    // error in a box.
    second.setResult(QDialog::Rejected);
    second.accept();
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(ui.boxes.back().text, u"欲设置安卓修饰符的区域ID必须首先设置语言类型");
    // After Clear, an empty build is accepted and the result is the empty text.
    second.Clear();
    EXPECT_TRUE(second.region_->text().isEmpty());
    second.accept();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(second.GetResult(), u"");
}

// A field the build refuses takes the focus with its text selected, so that
// the next keys replace it: every field, not only some.
TEST(QualifierDialog, ARefusedFieldTakesTheFocus) {
    // Each case fills one bad field and names the widget that must end up with the focus. For a
    // missing MCC, that is the MCC field, not the MNC just typed.
    CFakeUiServices ui;
    struct Case {
        const char* what;
        std::function<void(CAndroidQualifierBuildDialog&)> fill;
        std::function<QWidget*(CAndroidQualifierBuildDialog&)> field;
    };
    const Case cases[] = {
        {"width beyond", [](auto& d) { d.width_->setText(QStringLiteral("65536")); }, [](auto& d) { return d.width_; }},
        {"smallest width beyond", [](auto& d) { d.smallest_width_->setText(QStringLiteral("66136")); },
         [](auto& d) { return d.smallest_width_; }},
        {"height of many digits", [](auto& d) { d.height_->setText(QStringLiteral("123456789012345678901234567890")); },
         [](auto& d) { return d.height_; }},
        {"api level beyond", [](auto& d) { d.api_level_->setEditText(QStringLiteral("65557")); },
         [](auto& d) { return d.api_level_; }},
        {"mnc without mcc", [](auto& d) { d.mnc_->setText(QStringLiteral("4")); }, [](auto& d) { return d.mcc_; }},
        {"mcc of two digits", [](auto& d) { d.mcc_->setText(QStringLiteral("12")); }, [](auto& d) { return d.mcc_; }},
        {"mnc of four digits",
         [](auto& d) {
             d.mcc_->setText(QStringLiteral("310"));
             d.mnc_->setText(QStringLiteral("1234"));
         },
         [](auto& d) { return d.mnc_; }},
        {"region without language", [](auto& d) { d.region_->setText(QStringLiteral("CN")); },
         [](auto& d) { return d.region_; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAndroidQualifierBuildDialog dialog(u"", true);
        // Focus only goes to widgets of the active window, so the dialog is shown and activated
        // first.
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(dialog.isActiveWindow());
        c.fill(dialog);
        // the focus is on the button pressed, as after a click on it
        QPushButton* ok = nullptr;
        // The OK button is found by its text's prefix, since the full text may carry more than
        // "确定".
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text().startsWith(QString::fromUtf16(u"确定"))) ok = b;
        ASSERT_NE(ok, nullptr);
        // The focus is put on OK first, so a focus on the field afterwards can only come from the
        // refusal.
        ok->setFocus();
        const size_t boxes = ui.boxes.size();
        ok->click();
        ASSERT_EQ(ui.boxes.size(), boxes + 1);
        // 0 is QDialog::Rejected: a refusal keeps the dialog open.
        EXPECT_EQ(dialog.result(), 0);
        QWidget* field = c.field(dialog);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The focus may be a child of the field, such as a combo box's line edit.
        EXPECT_TRUE(focus == field || field->isAncestorOf(focus)) << focus->metaObject()->className();
        auto* combo = qobject_cast<QComboBox*>(focus);
        QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(focus);
        ASSERT_NE(line, nullptr);
        // The whole text is selected, so typing replaces it.
        EXPECT_EQ(line->selectedText(), line->text());
    }
}

TEST(PreviewLayoutChooser, RemembersTheChoiceAndFallsBackToTheDefault) {
    // The remembered choice is process-wide state shared by every chooser; it is reset so earlier
    // tests do not leak in.
    gPreviewLayoutChoice() = PREVIEW_LAYOUT_CHOICE{};
    {
        // Rows are automatic, default, then land: "" is the default, and "Land" goes as a
        // case-insensitive duplicate of "land".
        CChoosePreviewLayoutDialog chooser({u"land", u"", u"Land"});
        ASSERT_EQ(chooser.GetList()->count(), 3);  // automatic, default, land (case-insensitive duplicates go)
        EXPECT_EQ(chooser.GetList()->item(0)->text(), QString::fromUtf16(u"<设备自动选择>"));
        EXPECT_EQ(chooser.GetList()->item(1)->text(), QString::fromUtf16(u"<默认布局>"));
        // With nothing remembered, the default row is preselected.
        EXPECT_EQ(chooser.GetList()->currentRow(), 1);
        // The view button is off on the default row and on for a variant row.
        EXPECT_FALSE(chooser.GetViewButton()->isEnabled());
        chooser.GetList()->setCurrentRow(2);
        EXPECT_TRUE(chooser.GetViewButton()->isEnabled());
        // Accepting stores the choice; the block ends the dialog before the choice is read.
        chooser.accept();
    }
    EXPECT_FALSE(gPreviewLayoutChoice().automatic);
    {
        CChoosePreviewLayoutDialog chooser({u"", u"land"});
        // The remembered "land" is preselected at row 2.
        EXPECT_EQ(chooser.GetList()->currentRow(), 2);
    }
    {
        // The chosen variant is gone: the default layout.
        CChoosePreviewLayoutDialog chooser({u"port", u""});
        // The remembered land is not offered here, so the default row is preselected.
        EXPECT_EQ(chooser.GetList()->currentRow(), 1);
        chooser.GetList()->setCurrentRow(0);
        // Choosing the automatic row stores automatic with an empty qualifier.
        chooser.accept();
    }
    EXPECT_TRUE(gPreviewLayoutChoice().automatic);
    EXPECT_EQ(gPreviewLayoutChoice().qualifier, u"");
}

}  // namespace

namespace {

// The plug-in's function 1: the build dialog on its own, not as a picker.
TEST(QualifierBuilderRun, ShowsTheBuildDialogModally) {
    bool seen = false, picker_ok = true;
    // The single-shot timer fires inside the dialog's modal event loop, checks the dialog, then
    // rejects it so the run returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CAndroidQualifierBuildDialog*>(QApplication::activeModalWidget());
        seen = dialog != nullptr;
        if (!dialog) return;
        picker_ok = dialog->GetResult().empty();
        dialog->reject();
    });
    gRunQualifierBuilder(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(picker_ok);
}

}  // namespace

namespace {

// The plug-in's function 3 asks the chooser through this runner: the
// window class's variants are offered, OK hands back the choice, Cancel
// nothing.
TEST(PreviewLayoutChooserRun, OffersTheClassesVariantsAndAnswersTheChoice) {
    // The window class has a default layout and a land layout attribute, so the chooser offers
    // three rows.
    CPrgDocData* doc = progbuilder::BuildDocument(
        u"package com.example.demo\n"
        u"class 启动类 : AndroidActivity\n"
        u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
        u"  attr @安卓.窗口.布局.land = ctrl_id = 1\n");
    ASSERT_NE(doc, nullptr);
    CPrgElement* window = progbuilder::FindPath(doc->GetRootGroup(), u"启动类");
    ASSERT_NE(window, nullptr);
    // Resets the remembered choice so the chooser starts on the default row.
    gPreviewLayoutChoice() = PREVIEW_LAYOUT_CHOICE{};

    int rows = 0;
    QTimer::singleShot(0, [&] {
        auto* chooser = dynamic_cast<CChoosePreviewLayoutDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        rows = chooser->GetList()->count();
        chooser->GetList()->setCurrentRow(2);  // after "<设备自动选择>" and the default layout
        chooser->accept();
    });
    LAYOUT_PREVIEW_REQUEST choice;
    // True on OK, with the request filled from the chosen row: land, not device-chosen, no dynamic
    // attributes, no class name.
    EXPECT_TRUE(gRunPreviewLayoutChooser(nullptr, window, choice));
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(choice.device_chooses);
    EXPECT_EQ(choice.qualifier, u"land");
    EXPECT_FALSE(choice.dynamic_attributes);
    EXPECT_TRUE(choice.class_name.empty());

    // Cancel returns false and must leave the request untouched; "x" is preset to prove that.
    QTimer::singleShot(0, [] {
        if (auto* chooser = dynamic_cast<CChoosePreviewLayoutDialog*>(QApplication::activeModalWidget()))
            chooser->reject();
    });
    LAYOUT_PREVIEW_REQUEST untouched;
    untouched.qualifier = u"x";
    EXPECT_FALSE(gRunPreviewLayoutChooser(nullptr, window, untouched));
    EXPECT_EQ(untouched.qualifier, u"x");
    // The document built for this test is released at the end.
    doc->Release();
}

}  // namespace
