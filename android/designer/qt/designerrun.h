// Running the designer on a window class: the widget-class library and the
// layout variants are loaded into the dialog, the dialog runs modally, and
// OK writes the design back through the viewer's element modifier.
#pragma once

#include "android/designer/designerentry.h"

// Answers whether the design was written back (false for Cancel or a
// failed write-back).
bool gRunLayoutDesigner(const LAYOUT_DESIGNER_RUN& run);

// The qualifier build dialog on its own (the plug-in's function 1).
void gRunQualifierBuilder(QWidget* parent);

// The preview-layout chooser on a window class (the plug-in's function 3):
// false for Cancel; on OK the choice it was left with.
bool gRunPreviewLayoutChooser(QWidget* parent, CPrgElement* window_class, LAYOUT_PREVIEW_REQUEST& choice);
