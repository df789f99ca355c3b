// What the designer needs of the program before it opens: whether a class
// is (or derives from) one of the built-in Android classes, the widget-class
// library loaded from every class that carries a widget-class definition,
// and the widget member variables of a window class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "android/designer/androidwincontrol.h"
#include "android/designer/wincontrolsetting.h"

class CPAGlobalSetting;
class CPAHistorySetting;
class CPrgDocList;
class IComNEDocModifier;
class IComWinControlHelper;
class IMessageOuter;
class QWidget;

// The class's output name is "@" and the built-in class name of the row.
bool gIsBuiltinClass(const CPrgElement* element, int32_t row);
// The class or one of its base classes is built-in class `row`; a base-class
// cycle answers false.
bool gDerivesFromBuiltinClass(const CPrgDocList& documents, CPrgElement* element, int32_t row);

// The loaded widget classes, with the LinearLayout and FrameLayout defaults.
struct WIDGET_CLASS_LIBRARY {
    CAutoDestroyWinControlSettingArray settings;
    CWinControlSetting* linear_layout = nullptr;
    CWinControlSetting* frame_layout = nullptr;
};

// Loads every class of the listed documents that has a widget-class
// definition and derives from AndroidView; a definition that does not parse
// is reported (message 145) and left out. Base settings are linked along the
// base-class chains.
void gLoadControlClassSettings(const CPrgDocList& documents, IComWinControlHelper* const* helpers,
                               int64_t helper_count, WIDGET_CLASS_LIBRARY& library, IMessageOuter* sink);

// The member variables of the window class whose declared class derives
// from AndroidView, each with its loaded setting; a widget class without a
// setting is reported (message 148).
std::vector<LAYOUT_MEMBER> gCollectLayoutMembers(const CPrgDocList& documents, CPrgElement* window_class,
                                                 const WIDGET_CLASS_LIBRARY& library, IMessageOuter* sink);

// One run of the layout designer on a window class, as the plug-in hands it
// to the designer's windows.
struct LAYOUT_DESIGNER_RUN {
    QWidget* parent = nullptr;
    const CPrgDocList* documents = nullptr;
    CPrgElement* window_class = nullptr;
    IComWinControlHelper* const* helpers = nullptr;
    int64_t helper_count = 0;
    IComWinControlHelper* view_helper = nullptr;   // the defaults of the designer services
    IComWinControlHelper* frame_helper = nullptr;
    IComNEDocModifier* modifier = nullptr;          // the program viewer's
    IMessageOuter* sink = nullptr;                  // write-back failures
    // The plug-in's settings: the designer starts from them and leaves its
    // sizes, panes, preview size and variant there when it closes (the user's
    // preview sizes in the global group, the rest in the history group).
    CPAGlobalSetting* global = nullptr;
    CPAHistorySetting* history = nullptr;
};

// The designer's windows live in a Qt library that only the plug-in module
// links; it registers its runners here when the module is loaded. Without
// them the designer functions are not available.
using LayoutDesignerRunner = bool (*)(const LAYOUT_DESIGNER_RUN& run);
using QualifierBuilderRunner = void (*)(QWidget* parent);
void gSetLayoutDesignerRunners(LayoutDesignerRunner designer, QualifierBuilderRunner qualifiers);
LayoutDesignerRunner gGetLayoutDesignerRunner();
QualifierBuilderRunner gGetQualifierBuilderRunner();

// What a layout preview run shows: the window class to build as the start-up
// activity, and the variant chosen for it. Filled only while the host builds
// and runs the project for the preview; the class name is empty otherwise.
struct LAYOUT_PREVIEW_REQUEST {
    std::u16string class_name;
    bool device_chooses = true;       // the device picks the variant itself
    std::u16string qualifier;         // the variant to show ("" the default one)
    bool dynamic_attributes = true;   // apply the properties the program sets on the members
};

// Asks which variant of the window class to preview; false when cancelled.
// On OK `choice` holds the answer (its class name is left alone).
using PreviewLayoutChooserRunner = bool (*)(QWidget* parent, CPrgElement* window_class,
                                            LAYOUT_PREVIEW_REQUEST& choice);
void gSetPreviewLayoutChooser(PreviewLayoutChooserRunner chooser);
PreviewLayoutChooserRunner gGetPreviewLayoutChooser();
