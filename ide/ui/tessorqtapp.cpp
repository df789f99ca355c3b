#include "ide/ui/tessorqtapp.h"

#include <QAbstractEventDispatcher>
#include <QFontInfo>
#include <QImage>
#include <QStandardPaths>

#include <cstdio>

#include "ide/ui/qtmessagebox.h"
#include "platform/wtext.h"

namespace {

std::u16string U16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

// Wakes the event loop so that an idle pass drains debugger texts that
// arrived while nothing else happened.
constexpr int kWakeIntervalMs = int(CTessorApp::kDebugDrainIntervalMs);

}  // namespace

void CConsoleOutputSink::AppendOutputLine(int page, const char16_t* text, void*, int64_t, intptr_t) {
    std::string line = gUtf16ToUtf8(text ? text : u"");
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void CConsoleOutputSink::Beep() { QApplication::beep(); }

CTessorQtApp::CTessorQtApp(int& argc, char** argv) : QApplication(argc, argv), core_(this) {
    setApplicationName(QString::fromUtf16(kApplicationId));
    core_.GetOutput().SetSink(&console_sink_);
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String(kExitAfterStartSwitch)) exit_after_start_ = true;
        else args_.push_back(U16(arguments[i]));
    }
    wake_timer_.setInterval(kWakeIntervalMs);
    QObject::connect(&wake_timer_, &QTimer::timeout, [] {});
}

CTessorQtApp::~CTessorQtApp() {
    if (running_) core_.ExitInstance();
}

int CTessorQtApp::Run() {
    // Headless runs have no one to answer a box: the default service prints it.
    CQtMessageBoxService boxes;
    IMessageBoxService* previous = nullptr;
    bool own_boxes = platformName() != QLatin1String("offscreen") && platformName() != QLatin1String("minimal");
    if (own_boxes) previous = gSetMessageBoxService(&boxes);

    running_ = true;
    bool started = core_.InitInstance(args_);
    int code = 1;
    if (started) {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         &CTessorQtApp::OnAboutToBlock);
        wake_timer_.start();
        // Until the main window exists there is nothing to work with: the
        // IDE then leaves as soon as it has started, as with the switch.
        if (exit_after_start_ || !GetMainWindow()) QTimer::singleShot(0, this, &QCoreApplication::quit);
        exec();
        wake_timer_.stop();
        QObject::disconnect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                            &CTessorQtApp::OnAboutToBlock);
    }
    code = core_.ExitInstance();
    running_ = false;
    if (own_boxes) gSetMessageBoxService(previous);
    return started ? code : 1;
}

void CTessorQtApp::OnAboutToBlock() { core_.OnIdle(0); }

bool CTessorQtApp::IsShiftHeld() { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; }

std::u16string CTessorQtApp::GetProgramFolder() { return U16(QCoreApplication::applicationDirPath() + u'/'); }

bool CTessorQtApp::GetDocumentsFolder(std::u16string& folder) {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return false;
    folder = U16(documents);
    return true;
}

bool CTessorQtApp::MeasurePluginBitmap(const CComFileLoader& module, int64_t bitmap_id, int32_t& width,
                                       int32_t& height) {
    QImage image(QString::fromStdString(gPluginResourcePath(module, bitmap_id)));
    if (image.isNull()) return false;
    width = image.width();
    height = image.height();
    return true;
}

int32_t CTessorQtApp::GetDefaultFont(HOST_FONT* font) {
    QFont f = QApplication::font();
    *font = HOST_FONT{};
    font->height = -QFontInfo(f).pixelSize();
    font->weight = f.weight() >= QFont::Bold ? 700 : 400;
    font->italic = f.italic() ? 1 : 0;
    std::u16string face = U16(f.family());
    face.resize(std::min<size_t>(face.size(), kFontFaceSize - 1));
    face.copy(font->face_name, face.size());
    return int32_t(sizeof(HOST_FONT));
}
