#include "ide/ui/pickerservice.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QStringList>

#include <cstdlib>


namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// "description|patterns|...||" as a Qt name filter list.
QString QtFilter(const std::u16string& stored) {
    QStringList parts = Q(stored).split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty()) break;
        QString globs = patterns.split(u';', Qt::SkipEmptyParts).join(u' ');
        // Qt reads the patterns from the parentheses of a filter.
        filters << (desc.contains(u'(') ? desc : desc + QStringLiteral(" (") + globs + QStringLiteral(")"));
    }
    return filters.join(QStringLiteral(";;"));
}

// The font of a font text "face, points, bold, italic" (missing items keep
// the default font's values), and the text of a font.
QFont FontOfText(const std::u16string& text) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList items = Q(text).split(u',');
    for (QString& item : items) item = item.trimmed();
    if (items.size() > 0 && !items[0].isEmpty()) font.setFamily(items[0]);
    if (items.size() > 1 && std::abs(items[1].toInt()) > 0) font.setPointSize(std::abs(items[1].toInt()));
    if (items.size() > 2) font.setBold(items[2] == u"1");
    if (items.size() > 3) font.setItalic(items[3] == u"1");
    return font;
}

std::u16string TextOfFont(const QFont& font) {
    QString face = font.family();
    QString text = face.contains(u',') ? QString() : face;
    text += QStringLiteral(", ") + QString::number(font.pointSize() > 0 ? font.pointSize() : 0);
    text += font.weight() >= QFont::Bold ? QStringLiteral(", 1") : QStringLiteral(", 0");
    text += font.italic() ? QStringLiteral(", 1") : QStringLiteral(", 0");
    return text.toStdU16String();
}

class CQtPickerService : public IPickerService {
public:
    bool PickOpenFiles(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                       const std::u16string& start_folder, bool multiple, std::vector<std::u16string>& paths) override {
        paths.clear();
        QStringList chosen;
        if (multiple) {
            chosen = QFileDialog::getOpenFileNames(owner, Q(title), Q(start_folder), QtFilter(filter));
        } else {
            QString one = QFileDialog::getOpenFileName(owner, Q(title), Q(start_folder), QtFilter(filter));
            if (!one.isEmpty()) chosen << one;
        }
        for (const QString& path : chosen) paths.push_back(path.toStdU16String());
        return !paths.empty();
    }
    bool PickFolder(QWidget* owner, const std::u16string& start_folder, std::u16string& folder) override {
        QString chosen = QFileDialog::getExistingDirectory(owner, QString(), Q(start_folder));
        if (chosen.isEmpty()) return false;
        folder = chosen.toStdU16String();
        return true;
    }
    bool PickColor(QWidget* owner, uint32_t initial, uint32_t& colour) override {
        QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
        QColor chosen = QColorDialog::getColor(start, owner);
        if (!chosen.isValid()) return false;
        colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        return true;
    }
    bool PickFont(QWidget* owner, const std::u16string& font_text, bool fixed_pitch_only,
                  std::u16string& chosen) override {
        bool ok = false;
        QFontDialog::FontDialogOptions options;
        if (fixed_pitch_only) options |= QFontDialog::MonospacedFonts;
        QFont font = QFontDialog::getFont(&ok, FontOfText(font_text), owner, QString(), options);
        if (!ok) return false;
        chosen = TextOfFont(font);
        return true;
    }
};

CQtPickerService g_qt_pickers;
IPickerService* g_pickers = nullptr;

}  // namespace

IPickerService* gGetPickerService() { return g_pickers ? g_pickers : &g_qt_pickers; }

IPickerService* gSetPickerService(IPickerService* service) {
    IPickerService* before = gGetPickerService();
    g_pickers = service;
    return before;
}
