/*
 * Provides the IDE's file, folder, colour and font pickers on Qt's standard dialogs and a
 * document-group dialog. The Qt implementation lives in one static object, and an installed
 * override pointer, when set, takes its place in gGetPickerService. Plug-ins get a separate
 * forwarding object that looks the service up again on every call, so a service installed later,
 * for example by a test, still answers their requests. Each picker returns false when the user
 * cancels or chooses nothing and leaves its result only on success, except PickOpenFiles and
 * PickDocumentsOrGroups, which clear the path list first.
 */
#include "ide/ui/pickerservice.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QStringList>

#include "ide/ui/basedialog.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/docgroupview.h"
#include "ide/ui/fonttext.h"
#include "ide/ui/qtext.h"

namespace {


// Converts the stored "description|patterns|" filter form into Qt's filter string.
QString QtFilter(const std::u16string& stored) { return gToQString(gQtFileFilter(stored)); }

class CQtPickerService : public IPickerService {
public:
    bool PickOpenFiles(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                       const std::u16string& start_folder, bool multiple, std::vector<std::u16string>& paths) override {
        paths.clear();
        QStringList chosen;
        if (multiple) {
            // Multiple selection uses getOpenFileNames; the single form answers an empty string on
            // cancel, which adds nothing.
            chosen = QFileDialog::getOpenFileNames(owner, gToQString(title), gToQString(start_folder), QtFilter(filter));
        } else {
            QString one = QFileDialog::getOpenFileName(owner, gToQString(title), gToQString(start_folder), QtFilter(filter));
            if (!one.isEmpty()) chosen << one;
        }
        for (const QString& path : chosen) paths.push_back(path.toStdU16String());
        // An empty list, from a cancel or an empty selection, answers false.
        return !paths.empty();
    }
    bool PickDocumentsOrGroups(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                               const std::u16string& start_folder, std::vector<std::u16string>& paths,
                               bool* data_folder) override {
        paths.clear();
        CDocGroupViewDialog dialog(owner);
        dialog.setWindowTitle(gToQString(title));
        dialog.setDirectory(gToQString(start_folder));
        // Qt's filter string joins its entries with ";;", and setNameFilters takes them as a list.
        dialog.setNameFilters(QtFilter(filter).split(QStringLiteral(";;")));
        bool accepted = gRunModalDialog(dialog) == QDialog::Accepted;
        // data_folder is written before the cancel check, so it also reports a request to go to
        // the data folder when the dialog was not accepted.
        if (data_folder) *data_folder = dialog.IsGoToDataFolder();
        if (!accepted) return false;
        for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdU16String());
        return !paths.empty();
    }
    bool PickFolder(QWidget* owner, const std::u16string& start_folder, std::u16string& folder) override {
        QString chosen = QFileDialog::getExistingDirectory(owner, QString(), gToQString(start_folder));
        if (chosen.isEmpty()) return false;
        folder = chosen.toStdU16String();
        return true;
    }
    bool PickColor(QWidget* owner, uint32_t initial, uint32_t& colour) override {
        // Unpacks 0x00BBGGRR: 0x00336699 gives red 0x99, green 0x66, blue 0x33; the top byte is
        // ignored.
        QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
        QColor chosen = QColorDialog::getColor(start, owner);
        if (!chosen.isValid()) return false;
        // Packs the chosen colour back into 0x00BBGGRR, red in the lowest byte.
        colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        return true;
    }
    bool PickFont(QWidget* owner, const std::u16string& font_text, bool fixed_pitch_only,
                  std::u16string& chosen) override {
        bool ok = false;
        QFontDialog::FontDialogOptions options;
        if (fixed_pitch_only) options |= QFontDialog::MonospacedFonts;
        // Starts value-initialized, and the font text is parsed into it before it seeds the
        // dialog.
        HOST_FONT start{};
        gFontTextToLogFont(font_text.c_str(), nullptr, start);
        QFont font = QFontDialog::getFont(&ok, gQFontFromHostFont(start), owner, QString(), options);
        if (!ok) return false;
        // The chosen QFont goes back through the host font structure into the same text form the
        // caller passed in.
        chosen = gLogFontToFontText(gHostFontFromQFont(font));
        return true;
    }
};

CQtPickerService g_qt_pickers;
// Null means no override is installed, so the Qt dialogs answer.
IPickerService* g_pickers = nullptr;

}  // namespace

IPickerService* gGetPickerService() { return g_pickers ? g_pickers : &g_qt_pickers; }

IPickerService* gSetPickerService(IPickerService* service) {
    // Answers the effective service, so passing the returned value back restores the previous
    // state.
    IPickerService* before = gGetPickerService();
    g_pickers = service;
    return before;
}

namespace {

class CPluginPickers : public IComPickerService {
public:
    bool PickOpenFiles(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                       const std::u16string& start_folder, bool multiple, std::vector<std::u16string>& paths) override {
        return gGetPickerService()->PickOpenFiles(owner, title, filter, start_folder, multiple, paths);
    }
    bool PickDocumentsOrGroups(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                               const std::u16string& start_folder, std::vector<std::u16string>& paths,
                               bool* data_folder) override {
        return gGetPickerService()->PickDocumentsOrGroups(owner, title, filter, start_folder, paths, data_folder);
    }
    bool PickFolder(QWidget* owner, const std::u16string& start_folder, std::u16string& folder) override {
        return gGetPickerService()->PickFolder(owner, start_folder, folder);
    }
    bool PickColor(QWidget* owner, uint32_t initial, uint32_t& colour) override {
        return gGetPickerService()->PickColor(owner, initial, colour);
    }
    bool PickFont(QWidget* owner, const std::u16string& font_text, bool fixed_pitch_only,
                  std::u16string& chosen) override {
        return gGetPickerService()->PickFont(owner, font_text, fixed_pitch_only, chosen);
    }
};

}  // namespace

IComPickerService* gGetPickerServiceForPlugins() {
    // A single function-local instance serves every plug-in and holds no state of its own.
    static CPluginPickers pickers;
    return &pickers;
}
