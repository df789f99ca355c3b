/*
 * Runs the desktop services through Qt and the standard clock unless another service is installed
 * in their place, and turns the stored filter form "label|patterns|...||" into what the save
 * picker and its callers need. The stored form is read by gQtFileFilter and by FilterPatterns,
 * which pair fields the same way and stop at the same empty entry. Because of that, an index
 * chosen in the Qt dialog names the same entry that gFilterEntryOfExtension and
 * gAddFilterExtension count. OpenUrl asks gIsOpenableUrl before handing anything to Qt.
 */
#include "ide/ui/desktopservices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <chrono>
#include <vector>

#include "ide/ui/qtext.h"

namespace {

// The service in effect when none is installed; each call goes straight to Qt or to std::chrono.
class CQtDesktopServices final : public IDesktopServices {
public:
    bool PickSaveFile(void* owner, const std::u16string& filter, std::u16string& path, int& filter_index) override {
        const QString filters = gToQString(gQtFileFilter(filter));
        const QStringList entries = filters.split(QLatin1String(";;"));
        // The entry shown first is the Qt filter text at filter_index; an index outside the list,
        // e.g. 3 with two entries, passes an empty text and leaves the choice to Qt.
        QString selected = filter_index >= 0 && filter_index < entries.size() ? entries[filter_index] : QString();
        QString chosen = QFileDialog::getSaveFileName(static_cast<QWidget*>(owner), QString(), gToQString(path),
                                                      filters, &selected);
        // An empty answer means the user cancelled; path and filter_index keep the values they
        // came in with.
        if (chosen.isEmpty()) return false;
        path = gFromQString(chosen);
        // The chosen filter is mapped back to its position among the entries; indexOf gives -1 if
        // the text matches none of them.
        filter_index = int(entries.indexOf(selected));
        return true;
    }
    bool OpenUrl(const std::u16string& url) override {
        if (!gIsOpenableUrl(url)) return false;
        return QDesktopServices::openUrl(QUrl(gToQString(url)));
    }
    int64_t GetTickCount() override {
        using namespace std::chrono;
        // A steady clock does not jump when the wall clock is set; its epoch is unspecified, so
        // only differences between two readings mean anything.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// Lives for the whole program, so gGetDesktopServices can always hand back its address.
CQtDesktopServices g_qt_services;
// Null while no service is installed, which selects g_qt_services.
IDesktopServices* g_services = nullptr;

}  // namespace

IDesktopServices* gGetDesktopServices() { return g_services ? g_services : &g_qt_services; }

IDesktopServices* gSetDesktopServices(IDesktopServices* services) {
    // Answers the service that was in effect, never null, so handing it back to
    // gSetDesktopServices later restores the same behaviour even when that was the Qt one.
    IDesktopServices* before = gGetDesktopServices();
    g_services = services;
    return before;
}

bool gIsOpenableUrl(const std::u16string& url) {
    // In StrictMode a text with characters QUrl would have to repair is invalid and refused, not
    // corrected.
    QUrl parsed(gToQString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

std::u16string gFileUrl(const std::u16string& path) {
    return gFromQString(QUrl::fromLocalFile(gToQString(path)).toString(QUrl::FullyEncoded));
}

namespace {

// The patterns of each entry of a stored filter, in order.
std::vector<QStringList> FilterPatterns(const std::u16string& filter) {
    // Fields alternate label and patterns: "a|*.x;*.y|b|*.z||" splits into a, *.x;*.y, b, *.z, "",
    // "", and the third pair, both empty, ends the list after two entries. A trailing label
    // without patterns is dropped.
    QStringList parts = gToQString(filter).split(u'|');
    std::vector<QStringList> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        if (parts[i].trimmed().isEmpty() && patterns.isEmpty()) break;
        QStringList list;
        // Empty items between semicolons are skipped, so "*.x;;*.y" gives two patterns.
        for (const QString& pattern : patterns.split(u';', Qt::SkipEmptyParts)) list << pattern.trimmed();
        entries.push_back(list);
    }
    return entries;
}

// The extension a pattern "*.<extension>" names; empty for any other.
QString ExtensionOfPattern(const QString& pattern) {
    if (!pattern.startsWith(QLatin1String("*."))) return QString();
    QString extension = pattern.mid(2);
    // Patterns with wildcards or a further dot name no single extension: "*.*", "*.c?" and
    // "*.tar.gz" all give an empty answer.
    if (extension.isEmpty() || extension.contains(u'*') || extension.contains(u'?') || extension.contains(u'.'))
        return QString();
    return extension;
}

}  // namespace

int gFilterEntryOfExtension(const std::u16string& filter, const std::u16string& extension) {
    const QString wanted = gToQString(extension);
    // An empty extension matches nothing, even an entry whose pattern names no extension.
    if (wanted.isEmpty()) return -1;
    std::vector<QStringList> entries = FilterPatterns(filter);
    // Only entries with exactly one pattern count, so an entry "*.x;*.y" never answers "x"; the
    // case of letters is ignored.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].size() == 1 && ExtensionOfPattern(entries[i][0]).compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::u16string gAddFilterExtension(const std::u16string& path, const std::u16string& filter, int filter_index,
                                   const std::u16string& preferred) {
    // Only the last '/' separates folders; a name that already holds a dot anywhere, e.g. "a.b" or
    // ".hidden", is answered unchanged, as is an empty name such as "dir/".
    const size_t slash = path.rfind(u'/');
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find(u'.') != std::u16string::npos) return path;
    std::vector<QStringList> entries = FilterPatterns(filter);
    // An index outside the entries, such as the -1 PickSaveFile gives for an unknown filter,
    // leaves the path unchanged.
    if (filter_index < 0 || size_t(filter_index) >= entries.size()) return path;
    QString extension;
    for (const QString& pattern : entries[size_t(filter_index)]) {
        QString named = ExtensionOfPattern(pattern);
        if (named.isEmpty()) continue;
        // `preferred` wins only when the entry lists it; otherwise the first pattern that names an
        // extension is used. E.g. entry "*.*;*.cpp;*.h" with preferred "h" gives "name.h", with
        // preferred "c" gives "name.cpp".
        if (!preferred.empty() && named.compare(gToQString(preferred), Qt::CaseInsensitive) == 0) {
            // The preferred text keeps its own case, not the pattern's.
            extension = gToQString(preferred);
            break;
        }
        if (extension.isEmpty()) extension = named;
    }
    return extension.isEmpty() ? path : path + u"." + gFromQString(extension);
}

std::u16string gQtFileFilter(const std::u16string& filter) {
    QStringList parts = gToQString(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        // The same end marker FilterPatterns stops at, so both count the same entries.
        if (label.isEmpty() && patterns.isEmpty()) break;
        // Qt separates patterns with spaces, so "*.x;*.y" becomes "*.x *.y".
        QString spaced = patterns.split(u';', Qt::SkipEmptyParts).join(u' ');
        // A label that already ends with its patterns, e.g. "Text (*.txt)", is not given them a
        // second time.
        if (!label.endsWith(QLatin1String("(") + spaced + QLatin1String(")")))
            label += QLatin1String(" (") + spaced + QLatin1String(")");
        out << label;
    }
    // Qt separates filter entries with ";;", which PickSaveFile splits on again.
    return gFromQString(out.join(QLatin1String(";;")));
}
