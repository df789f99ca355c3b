// Starts the IDE as tessor does, waits until the main window has been shown
// and painted, saves a picture of the screen to the file named by
// TESSOR_SCREENSHOT and leaves. Arguments are the IDE's own. For review
// under a virtual display:
//   TESSOR_SCREENSHOT=/tmp/ide.png xvfb-run -a -s "-screen 0 1280x800x24" build/bin/ide_ui_screenshot
// With TESSOR_SCREENSHOT_TIP set, the main frame's tip window shows that
// mark-up text (UTF-8) at (300, 200) before the picture is taken; with
// TESSOR_SCREENSHOT_PANE set to a pane id (149 find/replace, 150
// properties) that pane is brought to the front; with TESSOR_SCREENSHOT_LOOK
// set to a look's command (216 black) that look is chosen first; with
// TESSOR_SCREENSHOT_SELECT set to "row,count" the active document view's
// caret goes to that row (from 0) by the arrow keys and Shift+Down selects
// count rows.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <QMdiArea>

#include "ide/ui/childframe.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessorview.h"
#include "ide/ui/tessorqtapp.h"
#include "ide/ui/tipwnd.h"
#include "platform/wtext.h"
#include "platform/qt/qtuiservices.h"

int main(int argc, char** argv) {
    const char* target = std::getenv("TESSOR_SCREENSHOT");
    if (!target || !*target) {
        std::fprintf(stderr, "TESSOR_SCREENSHOT names no file\n");
        return 2;
    }
    CTessorQtApp app(argc, argv);
    CQtUiServices ui_services;
    IUiServices* previous = gSetUiServices(&ui_services);
    bool saved = false;
    const char* tip = std::getenv("TESSOR_SCREENSHOT_TIP");
    if (tip && *tip)
        QTimer::singleShot(1500, &app, [&app, tip] {
            if (CMainFrame* frame = app.GetFrame()) {
                QPoint at(300, 200);
                frame->GetTipWindow()->ShowTip(gUtf8ToUtf16(tip).c_str(), &at, 20, false);
            }
        });
    const char* look = std::getenv("TESSOR_SCREENSHOT_LOOK");
    if (look && *look)
        QTimer::singleShot(1000, &app, [&app, look] {
            if (CMainFrame* frame = app.GetFrame()) frame->ExecuteCommand(uint32_t(std::atoi(look)));
        });
    const char* pane = std::getenv("TESSOR_SCREENSHOT_PANE");
    if (pane && *pane)
        QTimer::singleShot(1200, &app, [&app, pane] {
            CMainFrame* frame = app.GetFrame();
            if (QWidget* dock = frame ? frame->GetPane(uint32_t(std::atoi(pane))) : nullptr) {
                dock->show();
                dock->raise();
            }
        });
    const char* select = std::getenv("TESSOR_SCREENSHOT_SELECT");
    if (select && *select)
        QTimer::singleShot(1700, &app, [&app, select] {
            CMainFrame* frame = app.GetFrame();
            CTessorView* view = frame ? frame->GetActiveView() : nullptr;
            // Without a window manager no window is active: the first document window.
            if (!view && frame && !frame->GetMdiArea()->subWindowList().isEmpty())
                if (auto* child = dynamic_cast<CChildFrame*>(frame->GetMdiArea()->subWindowList().front()))
                    view = child->GetView();
            QWidget* window = view ? view->GetViewerWindow() : nullptr;
            if (!window) {
                std::fprintf(stderr, "no document view to select in\n");
                return;
            }
            window->setFocus();
            int row = 0, count = 0;
            std::sscanf(select, "%d,%d", &row, &count);
            auto key = [window](int code, Qt::KeyboardModifiers mods) {
                QKeyEvent press(QEvent::KeyPress, code, mods);
                QApplication::sendEvent(window, &press);
            };
            key(Qt::Key_Home, Qt::ControlModifier);
            for (int i = 0; i < row; ++i) key(Qt::Key_Down, Qt::NoModifier);
            key(Qt::Key_Home, Qt::NoModifier);
            for (int i = 0; i < count; ++i) key(Qt::Key_Down, Qt::ShiftModifier);
        });
    QTimer::singleShot(2000, &app, [&] {
        if (QScreen* screen = QGuiApplication::primaryScreen()) saved = screen->grabWindow(0).save(QString::fromUtf8(target));
        QCoreApplication::quit();
    });
    int code = app.Run();
    gSetUiServices(previous);
    if (!saved) std::fprintf(stderr, "no picture saved\n");
    return saved ? code : 1;
}
