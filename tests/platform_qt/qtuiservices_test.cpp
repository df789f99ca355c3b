// The Qt services on the offscreen platform. Message boxes are not shown
// there: nobody could answer them (other tests answer them through
// CFakeUiServices).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QWidget>

#include "foundation/logedit.h"
#include "foundation/uiutil.h"
#include "platform/qt/qtlogedit.h"
#include "platform/qt/qtuiservices.h"

// Fontconfig keeps its configuration for the life of the process; under the
// leak checker that is not this code's leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class QtServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app_ = new QApplication(argc, argv);
    }
    void SetUp() override { previous_ = gSetUiServices(&services_); }
    void TearDown() override { gSetUiServices(previous_); }
    static QApplication* app_;
    CQtUiServices services_;
    IUiServices* previous_ = nullptr;
};
QApplication* QtServicesTest::app_ = nullptr;

// A box on a platform without a screen is answered at once, with the
// choice that changes nothing.
TEST_F(QtServicesTest, MessageBoxesWithoutAScreenAnswerAtOnce) {
    const struct {
        MessageBoxButtons buttons;
        int answer;
    } cases[] = {
        {MessageBoxButtons::Ok, MESSAGE_BOX_OK},
        {MessageBoxButtons::YesNo, MESSAGE_BOX_NO},
        {MessageBoxButtons::YesNoCancel, MESSAGE_BOX_CANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services_.ShowMessageBox({nullptr, MessageBoxKind::Question, c.buttons, MESSAGE_BOX_YES, u"询问: ", u"?"}),
                  c.answer);
    EXPECT_FALSE(gAskYesNo(nullptr, u"删除?"));
}

TEST_F(QtServicesTest, ClipboardRoundTrip) {
    ASSERT_TRUE(gCopyTextToClipboard(u"剪贴板 text"));
    CMemBuffer buf;
    EXPECT_EQ(std::u16string(gGetClipboardText(buf)), u"剪贴板 text");
}

// The formats the clipboard offers: text, and bytes under a type name
// (with or without text beside them); nothing after it was cleared.
TEST_F(QtServicesTest, ClipboardFormatsAreToldWithoutTheData) {
    ASSERT_TRUE(services_.SetClipboardText(u"文字"));
    EXPECT_TRUE(services_.HasClipboardText());
    EXPECT_FALSE(services_.HasClipboardData("application/x-tessor-test"));
    ASSERT_TRUE(services_.SetClipboardData("application/x-tessor-test", "bytes", u""));
    EXPECT_FALSE(services_.HasClipboardText());
    EXPECT_TRUE(services_.HasClipboardData("application/x-tessor-test"));
    ASSERT_TRUE(services_.SetClipboardData("application/x-tessor-test", "bytes", u"文字"));
    EXPECT_TRUE(services_.HasClipboardText());
    EXPECT_TRUE(services_.HasClipboardData("application/x-tessor-test"));
    QApplication::clipboard()->clear();
    EXPECT_FALSE(services_.HasClipboardText());
    EXPECT_FALSE(services_.HasClipboardData("application/x-tessor-test"));
}

TEST_F(QtServicesTest, WindowsAreCentredOnTheirMonitor) {
    QWidget window;
    UI_RECT screen = gGetWindowMonitorRect(&window);
    ASSERT_GT(screen.Width(), 300);
    ASSERT_GT(screen.Height(), 200);
    gCentreWindowOnMonitor(&window, 300, 200);
    EXPECT_EQ(window.width(), 300);
    EXPECT_EQ(window.height(), 200);
    EXPECT_EQ(window.x(), screen.left + (screen.Width() - 300) / 2);
    EXPECT_EQ(window.y(), screen.top + (screen.Height() - 200) / 2);
    QWidget child(&window);
    EXPECT_EQ(services_.GetParentWindow(&child), &window);
}

TEST_F(QtServicesTest, NoModifierHeldGivesThePlainKeyCode) {
    EXPECT_EQ(gGetKeyCodeWithModifiers(0x41), 0x41);
    EXPECT_EQ(gGetKeyCodeWithModifiers(0x07), 0);
}

TEST_F(QtServicesTest, OffscreenBufferIsAPixmapThatGrows) {
    COffscreenBuffer buffer;
    EXPECT_EQ(buffer.EnsureSize(0, 5), nullptr);
    auto* pixmap = static_cast<QPixmap*>(buffer.EnsureSize(40, 30));
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->size(), QSize(40, 30));
    pixmap = static_cast<QPixmap*>(buffer.EnsureSize(50, 10));
    EXPECT_EQ(pixmap->size(), QSize(50, 30));
    buffer.ReleaseBitmap();
    EXPECT_EQ(buffer.GetWidth(), 0);
}

TEST_F(QtServicesTest, LogLinesInAPlainTextEdit) {
    QPlainTextEdit edit;
    CQtLogEditControl control(&edit);
    CLogEdit log(&control);
    log.SetLineLimit(12);
    for (int i = 0; i < 11; ++i) log.AppendLogLine(nullptr, QString::number(i).toStdU16String().c_str());
    EXPECT_EQ(edit.toPlainText(), QString("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"));
    log.AppendLogLine(nullptr, u"行\r\n末");
    EXPECT_EQ(log.GetLineCount(), 3);
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("10\n行\n末\n"));
}

}  // namespace
