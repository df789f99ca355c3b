// What the children of the two-IDE tests share when they play a script of
// steps: a step ("verb|a|b") split into its parts, and a document moved in
// the solution pane by a user's Ctrl+X on its item and Ctrl+V on a filter's
// item, sent as key presses.
#pragma once

#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include <string>
#include <vector>

#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qfilter.h"
#include "ide/ui/solutionview.h"
#include "tests/editor/keyevents.h"
#include "sampletest.h"

inline std::vector<std::u16string> gStepParts(const std::string& step) {
    std::vector<std::u16string> parts;
    size_t from = 0;
    for (size_t bar; (bar = step.find('|', from)) != std::string::npos; from = bar + 1)
        parts.push_back(U16(step.substr(from, bar - from)));
    parts.push_back(U16(step.substr(from)));
    return parts;
}

// Selects one item of the pane, as a click on it does.
inline void gSelectPaneItem(CSolutionView& pane, QTreeWidgetItem* item) {
    pane.GetTree()->clearSelection();
    pane.GetTree()->setCurrentItem(item);
    item->setSelected(true);
}

// Call through ASSERT_NO_FATAL_FAILURE.
inline void gMoveDocInPane(CSolutionView& pane, CQDocFile* doc, CQFilter* filter) {
    QTreeWidgetItem* item = pane.FindItemOfDoc(doc);
    ASSERT_NE(item, nullptr);
    gSelectPaneItem(pane, item);
    pane.GetTree()->setFocus();
    gSendKey(pane.GetTree(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(pane.GetPasteCount(), 1);
    QTreeWidgetItem* target = pane.FindItemOfFilter(filter);
    ASSERT_NE(target, nullptr);
    gSelectPaneItem(pane, target);
    gSendKey(pane.GetTree(), Qt::Key_V, Qt::ControlModifier);
}
