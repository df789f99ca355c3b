/*
 * Shows the connected devices in a modal Qt dialog, one row each with serial, product, model and
 * device name. It returns the chosen row's index together with the state of the auto-choose check
 * box. ChooseAndroidDevice builds the dialog, runs it with exec, and reads GetChosenIndex and
 * GetAutoChoose only after it ends accepted. OnOk sets the index only for a selected current row.
 * The column widths follow the dialog's width on every resize, and the chooser's constructor pins
 * the Qt library for the rest of the process.
 */
#include "android/device/qt/devicechooserdialog.h"

#include <dlfcn.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "android/messages/pamessages.h"
#include "foundation/uiutil.h"

namespace {

// A null text becomes an empty QString.
QString Text(const char16_t* text) { return QString::fromUtf16(text ? text : u""); }
QString Text(const std::u16string& text) { return QString::fromUtf16(text.c_str(), qsizetype(text.size())); }

}  // namespace

CChooseAndroidDeviceDialog::CChooseAndroidDeviceDialog(QWidget* parent, const ANDROID_DEVICE_LIST& devices,
                                                       const char16_t* last_serial, bool auto_choose)
    : QDialog(parent) {
    setWindowTitle(Text(u"安卓设备选择:"));
    auto* layout = new QVBoxLayout(this);

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    // The selected row keeps the highlight's own colours: with the border
    // rule alone its text took a colour that does not show on its band.
    list_->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid palette(mid); }"
                                        "QTreeView::item:selected { background: palette(highlight);"
                                        " color: palette(highlighted-text); }"));
    list_->setHeaderLabels({Text(gGetBuildMessageText(9)), Text(gGetBuildMessageText(10)),
                            Text(gGetBuildMessageText(11)), Text(gGetBuildMessageText(12))});
    // The row whose serial equals `last_serial` starts current and selected. A null or empty
    // serial selects no row, and with duplicate serials the last match ends up current.
    const std::u16string last = last_serial ? last_serial : u"";
    for (const ANDROID_DEVICE& device : devices) {
        auto* row = new QTreeWidgetItem(
            list_, QStringList{Text(device.serial), Text(device.product), Text(device.model), Text(device.device_name)});
        if (!last.empty() && device.serial == last) {
            list_->setCurrentItem(row);
            row->setSelected(true);
        }
    }
    layout->addWidget(list_);

    auto_box_ = new QCheckBox(Text(u"以后自动选择此设备(在插件选项中可以复位)"), this);
    auto_box_->setChecked(auto_choose);
    layout->addWidget(auto_box_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text(u"确定(&O)"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(Text(u"取消(&C)"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnOk(); });
    layout->addWidget(buttons);

    resize(560, 300);
    SizeColumns();
    list_->setFocus();
}

bool CChooseAndroidDeviceDialog::GetAutoChoose() const { return auto_box_->isChecked(); }

void CChooseAndroidDeviceDialog::OnOk() {
    QTreeWidgetItem* row = list_->currentItem();
    // A current row that is not selected counts as no choice, and the message box leaves the
    // dialog open.
    const int index = row && row->isSelected() ? list_->indexOfTopLevelItem(row) : -1;
    if (index < 0) {
        gErrorBox(this, gGetBuildMessageText(134));
        return;
    }
    chosen_ = index;
    accept();
}

void CChooseAndroidDeviceDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

void CChooseAndroidDeviceDialog::SizeColumns() {
    // Four equal columns with 25 pixels to spare and 2 per column: a width of 560 gives 535 / 4 -
    // 2 = 131. Widths never go below 20.
    const int column_width = (width() - 25) / 4 - 2;
    for (int column = 0; column < 4; ++column) list_->setColumnWidth(column, column_width > 20 ? column_width : 20);
}

CQtAndroidDeviceChooser::CQtAndroidDeviceChooser() {
    Dl_info info{};
    // dladdr finds the library that holds QDialog's meta-object. RTLD_NOLOAD only takes one more
    // reference on that already loaded library, and RTLD_NODELETE keeps it mapped after the last
    // dlclose.
    if (dladdr(reinterpret_cast<const void*>(&QDialog::staticMetaObject), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

int32_t CQtAndroidDeviceChooser::ChooseAndroidDevice(void* parent, const ANDROID_DEVICE_LIST& devices,
                                                     const char16_t* last_serial, bool* auto_choose) {
    // The check box starts checked only when `auto_choose` is given and true.
    CChooseAndroidDeviceDialog dialog(static_cast<QWidget*>(parent), devices, last_serial,
                                      auto_choose && *auto_choose);
    // Cancel, closing the window or a missing index all give -1, and `*auto_choose` is then left
    // untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.GetChosenIndex() < 0) return -1;
    if (auto_choose) *auto_choose = dialog.GetAutoChoose();
    return dialog.GetChosenIndex();
}
