// The device chooser of the Android plug-in module: a modal dialog that
// lists the connected devices (serial, product, model, device name) with a
// check box for choosing the same device automatically from now on.
#pragma once

#include <QDialog>

#include "android/device/adbdevices.h"

class QCheckBox;
class QTreeWidget;

class CChooseAndroidDeviceDialog : public QDialog {
public:
    // last_serial: the row to start selected; auto_choose: the check box.
    CChooseAndroidDeviceDialog(QWidget* parent, const ANDROID_DEVICE_LIST& devices, const char16_t* last_serial,
                               bool auto_choose);

    // After OK: the chosen row and the check box; -1 before.
    int32_t GetChosenIndex() const { return chosen_; }
    bool GetAutoChoose() const;

    // OK and a double click: with a selected row the dialog ends with OK,
    // without one a message box says that no device was chosen.
    void OnOk();

    QTreeWidget* GetList() const { return list_; }
    QCheckBox* GetAutoChooseBox() const { return auto_box_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();

    QTreeWidget* list_ = nullptr;
    QCheckBox* auto_box_ = nullptr;
    int32_t chosen_ = -1;
};

// The module's chooser: shows the dialog modally.
class CQtAndroidDeviceChooser : public IAndroidDeviceChooser {
public:
    // Keeps Qt loaded for the life of the process, even when this module is
    // unloaded: Qt keeps process-wide state in its own globals, and a host
    // without Qt of its own (a test) would otherwise unmap Qt under it.
    CQtAndroidDeviceChooser();

    int32_t ChooseAndroidDevice(void* parent, const ANDROID_DEVICE_LIST& devices, const char16_t* last_serial,
                                bool* auto_choose) override;
};
