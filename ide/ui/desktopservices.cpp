#include "ide/ui/desktopservices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <chrono>

#include "ide/ui/qtext.h"

namespace {

class CQtDesktopServices final : public IDesktopServices {
public:
    bool PickSaveFile(void* owner, const std::u16string& filter, std::u16string& path) override {
        QString chosen = QFileDialog::getSaveFileName(static_cast<QWidget*>(owner), QString(), gToQString(path),
                                                      gToQString(gQtFileFilter(filter)));
        if (chosen.isEmpty()) return false;
        path = gFromQString(chosen);
        return true;
    }
    bool OpenUrl(const std::u16string& url) override {
        if (!gIsOpenableUrl(url)) return false;
        return QDesktopServices::openUrl(QUrl(gToQString(url)));
    }
    int64_t GetTickCount() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

CQtDesktopServices g_qt_services;
IDesktopServices* g_services = nullptr;

}  // namespace

IDesktopServices* gGetDesktopServices() { return g_services ? g_services : &g_qt_services; }

IDesktopServices* gSetDesktopServices(IDesktopServices* services) {
    IDesktopServices* before = gGetDesktopServices();
    g_services = services;
    return before;
}

bool gIsOpenableUrl(const std::u16string& url) {
    QUrl parsed(gToQString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

std::u16string gFileUrl(const std::u16string& path) {
    return gFromQString(QUrl::fromLocalFile(gToQString(path)).toString(QUrl::FullyEncoded));
}

std::u16string gQtFileFilter(const std::u16string& filter) {
    QStringList parts = gToQString(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (label.isEmpty() && patterns.isEmpty()) break;
        QString spaced = patterns.split(u';', Qt::SkipEmptyParts).join(u' ');
        if (!label.endsWith(QLatin1String("(") + spaced + QLatin1String(")")))
            label += QLatin1String(" (") + spaced + QLatin1String(")");
        out << label;
    }
    return gFromQString(out.join(QLatin1String(";;")));
}
