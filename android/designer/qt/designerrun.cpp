#include "android/designer/qt/designerrun.h"

#include "android/designer/designerentry.h"
#include "android/designer/dsgmessages.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/layoutdesignerdialog.h"
#include "android/designer/qt/qualifierdialogs.h"
#include "progdoc/prgelement.h"

bool gRunLayoutDesigner(const LAYOUT_DESIGNER_RUN& run) {
    if (!run.documents || !run.window_class || !run.modifier) return false;
    CLayoutDesignerServices services(run.view_helper, run.frame_helper);
    CLayoutDesignerDialog dialog(run.parent);
    WIDGET_CLASS_LIBRARY library;
    gLoadControlClassSettings(*run.documents, run.helpers, run.helper_count, library, &dialog);
    std::vector<LAYOUT_MEMBER> pairs = gCollectLayoutMembers(*run.documents, run.window_class, library, &dialog);
    CAndroidWinLayoutGroup group;
    if (!group.LoadFromWindowClass(run.window_class, library.linear_layout, library.frame_layout, pairs.data(),
                                   int64_t(pairs.size()), &dialog)) {
        CMemBuffer text;
        dialog.OutputMessage(run.window_class, 3, gFormatDesignerMessage(text, 192));
        group.Clear();
    }
    LAYOUT_DESIGNER_CONTENT content;
    content.class_name = run.window_class->GetText();
    for (int64_t i = 0; i < library.settings.GetCount(); ++i) {
        CWinControlSetting* s = library.settings.GetAt(i);
        content.settings.push_back(s);
        if (s->class_element && s->class_element->GetBoolAttribute(u"@禁止创建对象")) content.not_creatable.push_back(s);
    }
    content.services = &services;
    dialog.Load(content, group);
    if (dialog.exec() != QDialog::Accepted) return false;
    return gWriteBackLayouts(run.documents, dialog.GetModel().GetGroup(), run.window_class, pairs.data(),
                             int64_t(pairs.size()), run.modifier, run.sink);
}

void gRunQualifierBuilder(QWidget* parent) {
    CAndroidQualifierBuildDialog dialog(u"", false, parent);
    dialog.exec();
}

bool gRunPreviewLayoutChooser(QWidget* parent, CPrgElement* window_class, LAYOUT_PREVIEW_REQUEST& choice) {
    if (!window_class) return false;
    CChoosePreviewLayoutDialog dialog(CChoosePreviewLayoutDialog::CollectQualifiers(window_class), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const PREVIEW_LAYOUT_CHOICE& chosen = gPreviewLayoutChoice();
    choice.device_chooses = chosen.automatic;
    choice.qualifier = chosen.qualifier;
    choice.dynamic_attributes = chosen.initial_attributes;
    return true;
}
