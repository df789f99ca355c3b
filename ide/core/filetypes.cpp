/*
 * Gathers the file types of the IDE and of every document plug-in, then turns them into a
 * shared-mime-info package, icon files and a desktop entry below the user's data folder, and
 * finally asks the desktop tools to read them again. The usual path is gCollectFileTypes, then
 * gGetXdgDataFolders and gWriteXdgFileTypes, then gRefreshXdgDatabases when something changed.
 * Every write goes through WriteIfChanged, which skips identical content and refuses a file
 * lacking this IDE's marker line. ForeignClaims scans installed glob lists so that an extension
 * another MIME type owns is not taken over.
 */
#include "ide/core/filetypes.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "ide/core/pluginhost.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"

namespace {

// Types starting with this prefix are skipped by ForeignClaims, so this IDE's own earlier package
// never counts as another program's claim.
constexpr char kMimePrefix[] = "application/x-tessor-";
// Lines that mark a file as written by this IDE.
constexpr char kXmlMarker[] = "<!-- tessor file types -->";
constexpr char kDesktopMarker[] = "X-Tessor-FileTypes=true";


// Only ASCII letters fold; every other unit passes unchanged, so results never depend on the
// locale.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// A text for one line of a file: control characters become blanks.
std::string OneLine(const std::u16string& text) {
    // Blanking keeps a newline in a name or description from starting a new key in the desktop
    // entry or breaking an XML line.
    std::u16string t = text;
    for (char16_t& c : t)
        if (c < 0x20 || c == 0x7F) c = u' ';
    return gUtf16ToUtf8(t);
}

// All five XML special characters are covered, so the result fits both element text and a
// double-quoted attribute.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// One argument of a desktop entry's Exec key: quoted, with the characters
// that a quoted argument escapes, then the string-value escape of '\', and
// '%' doubled so that it is no field code.
std::string DesktopExecArgument(const std::string& arg) {
    // Traced for /opt/x$y: the first pass gives "/opt/x\$y" with quotes, the second doubles the
    // backslash to "/opt/x\\$y"; a '%' in the path becomes "%%".
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

bool ReadFile(const std::string& path, std::string& content) {
    // Read in binary so the comparison with the new content is byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return true;
}

// Writes a file unless it holds that content already. A file that exists
// without the marker belongs to someone else and is left alone (false).
bool WriteIfChanged(const std::string& path, const std::string& content, const char* marker, bool* changed) {
    std::string old;
    // A file that is missing or cannot be read is treated as absent and written.
    if (ReadFile(path, old)) {
        if (old == content) return true;
        // With a null marker, as for the icon files, any existing file with other content is
        // overwritten.
        if (marker && old.find(marker) == std::string::npos) return false;
    }
    std::error_code ec;
    // A failure here is ignored; the atomic write then fails and reports false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!gWriteFileAtomic(path, content.data(), content.size())) return false;
    // Only ever set to true, so one flag collects the result of several writes; the caller resets
    // it once beforehand.
    if (changed) *changed = true;
    return true;
}

// The extensions ("*.ext" in lower case) that MIME types other than this
// IDE's claim in the installed databases.
std::set<std::string> ForeignClaims(const std::vector<std::string>& folders) {
    std::set<std::string> claims;
    for (const std::string& folder : folders) {
        struct GlobFile {
            const char* name;
            size_t type_field;  // globs2 lines begin with a weight
        };
        for (const GlobFile& file : {GlobFile{"/mime/globs2", 1}, GlobFile{"/mime/globs", 0}}) {
            std::ifstream in(folder + file.name);
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#') continue;
                // globs2: weight:type:glob[:flags]; globs: type:glob
                std::vector<std::string> parts;
                size_t start = 0;
                // The end of the line counts as a separator, so "50:text/plain:*.txt" in globs2
                // gives three parts, with the type at index 1 and the glob at index 2.
                for (size_t i = 0; i <= line.size(); ++i) {
                    if (i == line.size() || line[i] == ':') {
                        parts.push_back(line.substr(start, i - start));
                        start = i + 1;
                    }
                }
                size_t t = file.type_field;
                // Lines lacking a type or a glob after it are skipped.
                if (parts.size() < t + 2) continue;
                const std::string& type = parts[t];
                if (type.compare(0, sizeof(kMimePrefix) - 1, kMimePrefix) == 0) continue;
                // Lower-cased to match the IDE's own lower-cased globs: a foreign "*.TXT" blocks
                // ".txt".
                claims.insert(LowerAscii(parts[t + 1]));
            }
        }
    }
    return claims;
}

bool IsUsable(const FILE_TYPE_ENTRY& t) {
    return !t.extension.empty() && !t.prog_id.empty() && !t.icon_file.empty() && t.icon_index != -1;
}

}  // namespace

void gAppendIdeFileTypes(const std::u16string& exe_path, std::vector<FILE_TYPE_ENTRY>& types) {
    types.push_back({u".qsln", u"qslnfile", exe_path, -130, u"青岚平台解决方案"});
    types.push_back({u".qprj", u"qprjfile", exe_path, -321, u"青岚平台项目"});
}

void gAppendDocumentFileTypes(const std::u16string& plugin_name, const std::u16string& module_path,
                              const DOC_TYPE* table, std::vector<FILE_TYPE_ENTRY>& types) {
    if (!table) return;
    // The counter advances over skipped entries too: a table whose first entry has icon id 1 and
    // whose second has icon id 5 yields only "qin_<name>_doc2".
    for (int d = 1;; ++d) {
        const DOC_TYPE& e = table[d - 1];
        // The table ends at the first entry whose id, version, category and extension are all
        // empty.
        if (gIsEmptyText(e.id) && gIsEmptyText(e.version) && gIsEmptyText(e.category) && gIsEmptyText(e.extension)) break;
        if (e.icon_id <= 1) continue;
        FILE_TYPE_ENTRY entry;
        entry.extension = u"." + std::u16string(e.extension ? e.extension : u"");
        entry.prog_id = gFormatWideText(u"qin_%s_doc%d", plugin_name.c_str(), d);
        entry.icon_file = module_path;
        entry.icon_index = -e.icon_id;
        entry.description = e.display_name ? e.display_name : u"";
        types.push_back(std::move(entry));
    }
}

void gCollectFileTypes(const std::u16string& exe_path, const CPluginHost& host, std::vector<FILE_TYPE_ENTRY>& types) {
    gAppendIdeFileTypes(exe_path, types);
    // The manager is matched to its plug-in record by comparing plug-in objects, which yields the
    // display name and module path; a manager with no matching record adds nothing.
    for (IComQDocManager* manager : host.GetDocManagers()) {
        CComObject* object = manager->GetPluginObject();
        for (int64_t i = 0; i < host.GetPluginCount(); ++i) {
            const CComFileLoader* record = host.GetPluginRecord(i);
            if (!record || record->GetObject() != object) continue;
            const LIB_INFO* info = record->GetLibInfo();
            // Without library info the name is empty, giving ProgIDs such as "qin__doc1".
            std::u16string name = info && info->display_name ? info->display_name : u"";
            gAppendDocumentFileTypes(name, record->GetPath(), manager->GetDocumentTypes(), types);
            break;
        }
    }
}

std::string gFileTypeMimeName(const std::u16string& prog_id) {
    std::string name = kMimePrefix;
    for (char16_t c : prog_id) {
        c = LowerAscii(c);
        // For example "qin_My App_doc1" becomes "application/x-tessor-qin_myx0020app_doc1":
        // letters fold, and the space, 0x20, is written "x0020".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.' ||
            c == u'+') {
            name += char(c);
        } else {
            std::string hex;
            gFormatNarrow(hex, "x%04x", unsigned(c));
            name += hex;
        }
    }
    return name;
}

bool gGetXdgDataFolders(std::string& data_home, std::vector<std::string>& data_dirs) {
    const char* home_env = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Relative values are ignored and the next source is tried.
    if (home_env && home_env[0] == '/')
        data_home = home_env;
    else if (home && home[0] == '/')
        data_home = std::string(home) + "/.local/share";
    else
        return false;
    data_dirs.clear();
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the default list.
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ':') {
            std::string d = list.substr(start, i - start);
            // Empty and relative entries are dropped, so "::rel:/usr/share" yields only
            // /usr/share.
            if (!d.empty() && d[0] == '/') data_dirs.push_back(d);
            start = i + 1;
        }
    }
    return true;
}

bool gWriteXdgFileTypes(const FILE_TYPE_REGISTRATION& reg, const std::vector<FILE_TYPE_ENTRY>& types, bool* changed) {
    if (changed) *changed = false;
    // The exe path must be non-empty and free of control characters, because it becomes part of a
    // single Exec line.
    if (reg.data_home.empty() || reg.data_home[0] != '/' || reg.exe_path.empty()) return false;
    for (char c : reg.exe_path)
        if (uint8_t(c) < 0x20 || c == 0x7F) return false;

    // The user's own folder is scanned as well, so another package installed there also blocks an
    // extension.
    std::vector<std::string> databases{reg.data_home};
    databases.insert(databases.end(), reg.data_dirs.begin(), reg.data_dirs.end());
    std::set<std::string> foreign = ForeignClaims(databases);

    bool ok = true;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += kXmlMarker;
    xml += "\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    std::string mime_list;
    std::set<std::string> written;
    for (const FILE_TYPE_ENTRY& t : types) {
        if (!IsUsable(t)) continue;
        std::string glob = "*" + LowerAscii(OneLine(t.extension));
        // A claimed extension drops the whole type: no mime-type element, no icon and no MimeType
        // entry.
        if (foreign.count(glob)) continue;
        std::string mime = gFileTypeMimeName(t.prog_id);
        // Entries whose ProgIDs map to the same MIME name are written once, for the first of them.
        if (!written.insert(mime).second) continue;
        std::string icon = mime;
        // The prefix guarantees a '/', so "application/x-tessor-qslnfile" always gets the icon
        // name "application-x-tessor-qslnfile".
        icon[icon.find('/')] = '-';
        xml += "  <mime-type type=\"" + mime + "\">\n";
        xml += "    <comment>" + XmlEscape(OneLine(t.description)) + "</comment>\n";
        xml += "    <icon name=\"" + icon + "\"/>\n";
        xml += "    <glob pattern=\"" + XmlEscape(glob) + "\"/>\n";
        xml += "  </mime-type>\n";
        mime_list += mime + ";";

        std::string png;
        int size = 0;
        // An icon is written only for a non-empty PNG sized 1 to 512; without one the type is
        // still registered.
        if (reg.icons && reg.icons(t, png, size) && size > 0 && size <= 512 && !png.empty()) {
            std::string dim = std::to_string(size);
            // A 48-pixel icon goes to icons/hicolor/48x48/mimetypes/<icon name>.png.
            std::string path = reg.data_home + "/icons/hicolor/" + dim + "x" + dim + "/mimetypes/" + icon + ".png";
            // A failed icon write makes the result false, but the remaining types are still
            // processed.
            if (!WriteIfChanged(path, png, nullptr, changed)) ok = false;
        }
    }
    xml += "</mime-info>\n";
    // The package is written even when every type was skipped; it then holds an empty mime-info
    // element.
    if (!WriteIfChanged(reg.data_home + "/mime/packages/tessor.xml", xml, kXmlMarker, changed)) ok = false;

    std::string desktop = "[Desktop Entry]\n";
    desktop += "Type=Application\n";
    desktop += "Name=" + OneLine(reg.app_name) + "\n";
    // "%f" hands the desktop a single file per launch.
    desktop += "Exec=" + DesktopExecArgument(reg.exe_path) + " %f\n";
    desktop += "Terminal=false\n";
    desktop += "Categories=Development;IDE;\n";
    // Every MIME name is followed by ';', which also ends the list.
    desktop += "MimeType=" + mime_list + "\n";
    desktop += std::string(kDesktopMarker) + "\n";
    if (!WriteIfChanged(reg.data_home + "/applications/tessor.desktop", desktop, kDesktopMarker, changed)) ok = false;
    return ok;
}

// Each tool runs only when it is executable at its fixed path; its exit code is not looked at, so
// a failed refresh goes unreported.
void gRefreshXdgDatabases(const std::string& data_home) {
    struct Tool {
        const char* program;
        std::string folder;
    };
    const Tool tools[] = {{"/usr/bin/update-mime-database", data_home + "/mime"},
                          {"/usr/bin/update-desktop-database", data_home + "/applications"}};
    for (const Tool& tool : tools) {
        if (access(tool.program, X_OK) != 0) continue;
        CMemBuffer cmd;
        // Both arguments are quoted, so a data folder containing spaces stays a single argument.
        gAppendQuotedArgument(cmd, gUtf8ToUtf16(tool.program).c_str());
        gAppendQuotedArgument(cmd, gUtf8ToUtf16(tool.folder).c_str());
        int32_t exit_code = -1;
        gRunConsoleCommand(cmd.GetText(), nullptr, kConsoleUtf8, nullptr, nullptr, false, &exit_code, nullptr);
    }
}
