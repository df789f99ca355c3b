// Shows the designer dialog with a few controls on a 320 x 480 preview and
// saves a picture of it: designer_screenshot <out.png>.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/qt/padesignerwindow.h"
#include "designersample.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument is the output file, otherwise "designer.png" in the working folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("designer.png");
    DesignerSample sample;
    CAndroidWinLayoutGroup group;
    sample.MakeWindow(group);
    LAYOUT_DESIGNER_CONTENT content = sample.Content();
    CLayoutDesignerDialog dialog;
    dialog.Load(content, group);
    CLayoutEditModel& model = dialog.GetModel();
    CAndroidWinLayout* root = model.GetCurrent();
    // Root ends up holding text, button and linear layout, and the checkbox goes inside the linear
    // layout (child 2).
    model.InsertNewControl(sample.text_, root, INSERT_INTO);
    model.SetControlAttribute(CWinControlSetting::FindDesignAttr(sample.text_, u"text", gNameHash(u"text"), DESIGN_ATTR_SELF),
                              -1, u"欢迎使用");
    model.InsertNewControl(sample.button_, root->GetChild(0), INSERT_AFTER);
    model.SetControlAttribute(CWinControlSetting::FindDesignAttr(sample.button_, u"text", gNameHash(u"text"), DESIGN_ATTR_SELF),
                              -1, u"确定");
    model.InsertNewControl(sample.linear_, root->GetChild(1), INSERT_AFTER);
    model.InsertNewControl(sample.check_, root->GetChild(2), INSERT_INTO);
    // The button, child 1, is selected when the picture is taken.
    model.SetSelection({root->GetChild(1)});
    // The width is in the low 16 bits and the height in the high ones.
    dialog.SetPreviewSize(320 | (480 << 16));
    dialog.resize(1100, 720);
    dialog.show();
    // After 500 ms the dialog is captured, then the app quits and exec's result becomes main's
    // return value.
    QTimer::singleShot(500, [&] {
        dialog.grab().save(out);
        // The design is not kept: nothing to ask on closing.
        model.SetModified(0);
        app.quit();
    });
    return app.exec();
}
