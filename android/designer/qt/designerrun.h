// Running the designer on a window class: the widget-class library and the
// layout variants are loaded into the dialog, the dialog runs modally, and
// OK writes the design back through the viewer's element modifier.
#pragma once

#include <cstdint>

#include "android/build/pasettings.h"

class CLayoutDesignerServices;
class CPrgDocList;
class CPrgElement;
class IComNEDocModifier;
class IComWinControlHelper;
class IMessageOuter;
class QWidget;

struct LAYOUT_DESIGNER_RUN {
    QWidget* parent = nullptr;
    const CPrgDocList* documents = nullptr;
    CPrgElement* window_class = nullptr;
    IComWinControlHelper* const* helpers = nullptr;
    int64_t helper_count = 0;
    IComWinControlHelper* view_helper = nullptr;   // the defaults of the designer services
    IComWinControlHelper* frame_helper = nullptr;
    IComNEDocModifier* modifier = nullptr;
    IMessageOuter* sink = nullptr;  // write-back failures
};

// Answers whether the design was written back (false for Cancel or a
// failed write-back).
bool gRunLayoutDesigner(const LAYOUT_DESIGNER_RUN& run);
