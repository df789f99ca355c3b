// The device chooser dialog without a window system (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <map>

#include "android/device/qt/devicechooserdialog.h"
#include "platform/fakeuiservices.h"

// Fontconfig keeps its configuration for the life of the process; under the
// leak checker that is not this code's leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class DeviceChooserTest : public ::testing::Test {
protected:
    // QApplication must exist before any widget, and only one may exist per process. The static
    // argc and argv stay valid for its whole life, as Qt requires.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "device_ui_tests";
            static char* argv[] = {name, nullptr};
            static QApplication app(argc, argv);
        }
    }
    // Each entry is serial, product, model and device name. The dialog shows them in that column
    // order, so column 2 holds the model.
    const ANDROID_DEVICE_LIST devices_{{u"SER1", u"p1", u"m1", u"d1"}, {u"SER2", u"p2", u"m2", u"d2"}};
    CFakeUiServices ui_;
};

TEST_F(DeviceChooserTest, RowsColumnsAndTheRememberedRow) {
    // The remembered serial SER2 makes row 1 current and selected. The last argument sets the
    // check box, and the chosen index stays -1 until OK succeeds.
    CChooseAndroidDeviceDialog dialog(nullptr, devices_, u"SER2", true);
    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->headerItem()->text(0), QString::fromUtf16(u"设备系列号"));
    EXPECT_EQ(list->headerItem()->text(3), QString::fromUtf16(u"设备名称"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("m2"));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_TRUE(dialog.GetAutoChooseBox()->isChecked());
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"安卓设备选择:"));
}

TEST_F(DeviceChooserTest, OkNeedsASelectedRow) {
    // A remembered serial that is not in the list leaves no row current.
    CChooseAndroidDeviceDialog dialog(nullptr, devices_, u"OTHER", false);
    EXPECT_EQ(dialog.GetList()->currentItem(), nullptr);
    // OK with no row shows exactly one message box through the UI services and leaves the dialog
    // open. The index stays -1 and result() keeps its initial Rejected.
    dialog.OnOk();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"未选择安卓设备");
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Once a row is current, OK accepts with that row's index and the box state, and shows no
    // second message.
    dialog.GetList()->setCurrentItem(dialog.GetList()->topLevelItem(0));
    dialog.GetAutoChooseBox()->setChecked(true);
    dialog.OnOk();
    EXPECT_EQ(dialog.GetChosenIndex(), 0);
    EXPECT_TRUE(dialog.GetAutoChoose());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ui_.boxes.size(), 1u);
}

TEST_F(DeviceChooserTest, TheChooserAnswersTheRowAndTheCheckBox) {
    CQtAndroidDeviceChooser chooser;
    // accept the dialog once it shows: the remembered row is selected
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CChooseAndroidDeviceDialog*>(w)) {
                d->GetAutoChooseBox()->setChecked(true);
                d->OnOk();
            }
    });
    bool auto_choose = false;
    // The chooser returns the row index, here 1 for SER2, and copies the check box into the flag.
    EXPECT_EQ(chooser.ChooseAndroidDevice(nullptr, devices_, u"SER2", &auto_choose), 1);
    EXPECT_TRUE(auto_choose);

    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CChooseAndroidDeviceDialog*>(w)) d->reject();
    });
    auto_choose = true;
    // A rejected dialog returns -1 and leaves the caller's flag as it was.
    EXPECT_EQ(chooser.ChooseAndroidDevice(nullptr, devices_, u"SER2", &auto_choose), -1);
    EXPECT_TRUE(auto_choose);  // unchanged on cancel
}

}  // namespace

namespace {

// The pixels of a row, as the list paints it, that stand out from the row's
// most common colour (its band) by their lightness: its text.
int ContrastingPixels(QTreeWidget* list, QTreeWidgetItem* row) {
    // The viewport is painted into an image. The row rectangle is shrunk by 2 px on each side to
    // leave out its edges, and clipped to the image.
    const QImage image = list->viewport()->grab().toImage();
    const QRect rect = list->visualItemRect(row).adjusted(2, 2, -2, -2).intersected(image.rect());
    std::map<QRgb, int> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) ++colours[image.pixel(x, y)];
    // The band is the most frequent colour. Because the comparison is strict, a tie keeps the
    // colour that comes first in the map's order.
    QRgb band = 0;
    int most = 0;
    for (const auto& [colour, count] : colours)
        if (count > most) {
            most = count;
            band = colour;
        }
    int contrasting = 0;
    for (const auto& [colour, count] : colours)
        if (std::abs(QColor(colour).lightness() - QColor(band).lightness()) > 60) contrasting += count;
    return contrasting;
}

// Every row shows its text, the selected one too, under a light look and
// under a dark one.
TEST_F(DeviceChooserTest, TheSelectedRowShowsItsText) {
    // The current palette is tried and then a dark one with white text on a (30, 30, 30) base. The
    // original palette is put back at the end.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    for (const QPalette& look : {before, dark}) {
        QApplication::setPalette(look);
        CChooseAndroidDeviceDialog dialog(nullptr, devices_, u"SER2", false);
        // Showing the dialog and processing events lets it lay out and paint before the rows are
        // grabbed.
        dialog.show();
        QApplication::processEvents();
        QTreeWidget* list = dialog.GetList();
        ASSERT_TRUE(list->topLevelItem(1)->isSelected());
        for (QTreeWidgetItem* row : {list->topLevelItem(0), list->topLevelItem(1)})
            EXPECT_GT(ContrastingPixels(list, row), 120) << row->text(0).toStdString();
    }
    QApplication::setPalette(before);
}

}  // namespace
