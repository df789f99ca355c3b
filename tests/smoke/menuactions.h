// The menu bar of the real IDE's main window as a user meets it: every
// item, each pop-up's states brought up to date as when it opens.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

#include "ide/ui/mainframe.h"
#include "ide/ui/qtext.h"
#include "platform/wtext.h"

// Every action of the menu bar, each pop-up's states brought up to date as
// when it opens.
inline std::vector<QAction*> MenuBarActions(CMainFrame& frame) {
    frame.OnIdleUpdate();  // the bar of the document windows, as the idle pass shows it
    std::vector<QAction*> out;
    std::vector<QMenu*> menus;
    for (QAction* top : frame.menuBar()->actions())
        if (top->menu()) menus.push_back(top->menu());
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (a->menu()) menus.push_back(a->menu());
            else out.push_back(a);
        }
    }
    return out;
}

// The first item whose text begins with `text_start`; null, and a failure
// that lists every item, when there is none.
inline QAction* MenuAction(CMainFrame& frame, const std::u16string& text_start) {
    std::string seen;
    for (QAction* a : MenuBarActions(frame)) {
        if (gFromQString(a->text()).rfind(text_start, 0) == 0) return a;
        seen += a->text().toStdString() + (a->isEnabled() ? "" : "(off)") + "|";
    }
    ADD_FAILURE() << "no menu item " << gUtf16ToUtf8(text_start) << " in " << seen;
    return nullptr;
}
