// What the build smoke tests share: the lines of the output pane's general
// page, the APK that a successful build names there, and Debian's Android
// tools that check it.
#pragma once

#include <QTextBlock>

#include <string>
#include <vector>

#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "foundation/propvalue.h"
#include "foundation/settinggroup.h"
#include "ide/core/plugincontract.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/qtext.h"
#include "sampletest.h"

inline bool IsErrorLine(const std::u16string& line) { return line.find(u"错误: ") != std::u16string::npos; }

// A page of the output pane: its lines and their line records' positions
// (-1 where a line has none).
struct OutputLines {
    std::vector<std::u16string> lines;
    std::vector<int64_t> positions;
};
inline OutputLines PageOutputLines(CMainFrame& frame, int page_index) {
    OutputLines out;
    CTessorOuputEdit* page = frame.GetOutputPane()->GetPage(page_index);
    for (int n = 0; n < page->document()->blockCount(); ++n) {
        std::u16string line = gFromQString(page->document()->findBlockByNumber(n).text());
        if (line.empty() && n + 1 == page->document()->blockCount()) break;
        const OUTPUT_LINE_RECORD* record = page->GetLog().GetRecord(n);
        out.lines.push_back(line);
        out.positions.push_back(record ? record->position : -1);
    }
    return out;
}

// The general page, where builds write.
inline OutputLines GeneralOutputLines(CMainFrame& frame) { return PageOutputLines(frame, OUTPUT_PAGE_GENERAL); }

// The APK that the build's success line names (编译生成安卓APK输出文件"PATH"成功);
// empty when there is none.
inline std::u16string BuiltApk(const std::vector<std::u16string>& lines) {
    const std::u16string head = u"编译生成安卓APK输出文件\"", tail = u"\"成功";
    std::u16string apk;
    for (const auto& line : lines) {
        const size_t at = line.find(head);
        if (at == std::u16string::npos || line.size() < at + head.size() + tail.size()) continue;
        if (line.compare(line.size() - tail.size(), tail.size(), tail) != 0) continue;
        apk = line.substr(at + head.size(), line.size() - tail.size() - at - head.size());
    }
    return apk;
}

// Runs one of Debian's Android tools; its exit code and merged output.
inline std::u16string Tool(const char* name) {
    return U16(std::string("/usr/lib/android-sdk/build-tools/debian/") + name);
}
inline int RunTool(const std::vector<std::u16string>& argv, std::string& output) {
    CMemBuffer args, command, out;
    for (size_t i = 1; i < argv.size(); ++i) gAppendQuotedArgument(args, argv[i].c_str());
    gBuildCommandLine(argv[0].c_str(), args.GetText(), command);
    int32_t code = -1;
    if (gRunConsoleCommand(command.GetText(), nullptr, kConsoleUtf8, &out, &out, false, &code, nullptr) != 0)
        return -1;
    output = U8(out.GetText());
    return code;
}

inline std::string Joined(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const auto& line : lines) text += U8(line) + "\n";
    return text;
}

// Sets a text setting of the loaded plug-ins' settings groups by its key,
// as the settings dialog does; false when no plug-in has the key.
inline bool SetPluginTextSetting(CTessorApp& core, const char16_t* key, const std::u16string& text) {
    CPluginHost& host = core.GetPluginHost();
    for (int64_t i = 0; i < host.GetPluginCount(); ++i) {
        auto* info = gQueryInterface<IComLibInfo>(host.GetPlugin(i));
        const SETTING_GROUP_ENTRY* groups = info ? info->GetSettingGroups() : nullptr;
        for (; groups && groups->group; ++groups) {
            CMemBuffer tables;
            groups->group->GetItemTable(tables);
            for (int64_t t = 0; t < tables.GetItemCount(); ++t) {
                for (auto* item = static_cast<const SETTING_ITEM*>(tables.GetPointerAt(t)); item && item->key; ++item) {
                    if (std::u16string(item->key) != key) continue;
                    PROPERTY_VALUE value = gEmptyPropertyValue();
                    gPropertyValueSetTextCopy(value, text.c_str());
                    item->setter(groups->group, value);
                    value.Free();
                    return true;
                }
            }
        }
    }
    return false;
}
