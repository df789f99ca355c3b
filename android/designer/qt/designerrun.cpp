/*
 * Drives one modal run of the layout designer on a window class. It loads the widget-class library
 * and the class's layout members into a layout group, and reports each step to the dialog's
 * message pane. It then fills the dialog's content from the global and history settings and runs
 * the dialog. The dialog's state is copied back into those settings whether or not the run was
 * accepted, and only an accepted run hands the edited group to the write-back. Two smaller entry
 * points run the qualifier build dialog and the preview-layout chooser.
 */
#include "android/designer/qt/designerrun.h"

#include <algorithm>
#include <string>

#include "android/messages/paoutput.h"
#include "android/plugin/pasettings.h"
#include "android/designer/designerentry.h"
#include "android/designer/dsgmessages.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/layoutdesignerdialog.h"
#include "android/designer/qt/qualifierdialogs.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Where a designer message's element stands: its document's path and row,
// as the output pane names places.
std::u16string DesignerMessagePlace(const CPrgDocList& documents, const CPrgElement* element) {
    // An element that is null, or whose document is not in the list, gets an empty place, so the
    // message names no location.
    const int64_t at = element ? documents.IndexOf(element->GetDocument()) : -1;
    if (at < 0) return u"";
    std::u16string place = u"<" + std::u16string(documents.GetAt(at)->GetPath()) + u">";
    // Only a positive row is appended: row 12 gives "<path>, 12". The digits are widened one by
    // one because std::to_string yields narrow ASCII.
    const int64_t row = gGetElementMessageRow(element);
    if (row > 0) {
        place += u", ";
        for (char c : std::to_string(row)) place += char16_t(c);
    }
    return place;
}

// Copies only the parts whose settings object is present; a null global or history pointer leaves
// the content's defaults for those fields.
void ContentFromSettings(const LAYOUT_DESIGNER_RUN& run, LAYOUT_DESIGNER_CONTENT& content) {
    if (const CPAGlobalSetting* global = run.global) {
        content.user_sizes = global->user_layout_preview_sizes;
        content.clip_child_control = global->clip_child_control;
    }
    if (const CPAHistorySetting* history = run.history) {
        // A negative stored width is clamped to zero.
        content.window_width = std::max(history->ui_designer_width, 0);
        content.window_height = history->ui_designer_height;
        content.palette_width = history->ui_designer_left_plane_width;
        content.right_width = history->ui_designer_right_plane_width;
        content.message_height = history->ui_designer_bottom_plane_height;
        content.grid_name_percent = history->ui_designer_grid_left_col_width_scale;
        content.preview_size = history->ui_designer_last_layout_preview_size;
        const char16_t* qualifier = history->ui_designer_last_layout_qualifier.GetText();
        // A null qualifier text becomes an empty string instead of constructing a u16string from a
        // null pointer.
        content.last_qualifier = qualifier ? qualifier : u"";
    }
}

void StateToSettings(const LAYOUT_DESIGNER_STATE& state, const LAYOUT_DESIGNER_RUN& run) {
    if (CPAGlobalSetting* global = run.global) global->user_layout_preview_sizes = state.user_sizes;
    if (CPAHistorySetting* history = run.history) {
        history->ui_designer_width = state.window_width;
        // The height is stored only with a positive width, so a state without a window width
        // leaves the previously saved height in place.
        if (state.window_width > 0) history->ui_designer_height = state.window_height;
        history->ui_designer_left_plane_width = state.palette_width;
        history->ui_designer_right_plane_width = state.right_width;
        history->ui_designer_bottom_plane_height = state.message_height;
        history->ui_designer_grid_left_col_width_scale = state.grid_name_percent;
        history->ui_designer_last_layout_preview_size = int32_t(state.preview_size);
        history->ui_designer_last_layout_qualifier.SetText(state.last_qualifier.c_str());
    }
}

}  // namespace

bool gRunLayoutDesigner(const LAYOUT_DESIGNER_RUN& run) {
    // Without documents, a window class or a modifier nothing is shown, and false is returned as
    // for Cancel.
    if (!run.documents || !run.window_class || !run.modifier) return false;
    CLayoutDesignerServices services(run.view_helper, run.frame_helper);
    CLayoutDesignerDialog dialog(run.parent);
    const CPrgDocList& documents = *run.documents;
    // The lambda holds the document list by reference; that is valid because the dialog lives only
    // within this function.
    dialog.SetMessagePlace([&documents](const CPrgElement* e) { return DesignerMessagePlace(documents, e); });
    // Each heading comes before the messages of its step.
    CMemBuffer text;
    dialog.OutputMessage(nullptr, 0, gFormatDesignerMessage(text, 25));
    WIDGET_CLASS_LIBRARY library;
    gLoadControlClassSettings(documents, run.helpers, run.helper_count, library, &dialog);
    dialog.OutputMessage(nullptr, 0, gFormatDesignerMessage(text, 26, run.window_class->GetText()));
    // pairs must outlive the dialog: its data goes both to the group load and, after OK, to the
    // write-back.
    std::vector<LAYOUT_MEMBER> pairs = gCollectLayoutMembers(documents, run.window_class, library, &dialog);
    CAndroidWinLayoutGroup group;
    // When the load fails, the failure is reported against the window class and the group is
    // cleared, so the designer opens on an empty design rather than a partly loaded one.
    if (!group.LoadFromWindowClass(run.window_class, library.linear_layout, library.frame_layout, pairs.data(),
                                   int64_t(pairs.size()), &dialog)) {
        dialog.OutputMessage(run.window_class, 3, gFormatDesignerMessage(text, 192));
        group.Clear();
    }
    LAYOUT_DESIGNER_CONTENT content;
    content.class_name = run.window_class->GetText();
    for (int64_t i = 0; i < library.settings.GetCount(); ++i) {
        CWinControlSetting* s = library.settings.GetAt(i);
        content.settings.push_back(s);
        // A setting whose class element has the boolean attribute "@禁止创建对象" set goes into
        // not_creatable as well as into the full list.
        if (s->class_element && s->class_element->GetBoolAttribute(u"@禁止创建对象")) content.not_creatable.push_back(s);
    }
    content.services = &services;
    content.headings_given = true;
    const int64_t at = documents.IndexOf(run.window_class->GetDocument());
    if (at >= 0) {
        const std::u16string path = documents.GetAt(at)->GetPath();
        // The base folder is the document path up to and including its last slash or backslash, so
        // "a/b/x.e" gives "a/b/". A path with neither leaves the folder empty.
        const size_t slash = path.find_last_of(u"/\\");
        if (slash != std::u16string::npos) content.base_folder = path.substr(0, slash + 1);
    }
    ContentFromSettings(run, content);
    dialog.Load(content, group);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // State goes back to the settings before the result is checked, so sizes and the last
    // qualifier are kept on Cancel too.
    StateToSettings(dialog.GetState(), run);
    if (!accepted) return false;
    // The group written back is the one taken from the dialog's model after editing.
    return gWriteBackLayouts(run.documents, dialog.GetModel().GetGroup(), run.window_class, pairs.data(),
                             int64_t(pairs.size()), run.modifier, run.sink);
}

void gRunQualifierBuilder(QWidget* parent) {
    CAndroidQualifierBuildDialog dialog(u"", false, parent);
    // The result of exec is not used.
    dialog.exec();
}

bool gRunPreviewLayoutChooser(QWidget* parent, CPrgElement* window_class, LAYOUT_PREVIEW_REQUEST& choice) {
    if (!window_class) return false;
    CChoosePreviewLayoutDialog dialog(CChoosePreviewLayoutDialog::CollectQualifiers(window_class), parent);
    // On OK the choice is read from gPreviewLayoutChoice, not from the dialog object.
    if (dialog.exec() != QDialog::Accepted) return false;
    const PREVIEW_LAYOUT_CHOICE& chosen = gPreviewLayoutChoice();
    choice.device_chooses = chosen.automatic;
    choice.qualifier = chosen.qualifier;
    choice.dynamic_attributes = chosen.initial_attributes;
    return true;
}
