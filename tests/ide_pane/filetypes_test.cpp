// File-type registration: the types collected from the IDE and a document
// plug-in, and the shared-mime-info package and desktop entry written into
// a temporary XDG data folder, read back by parsing them.
#include "ide/core/filetypes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ide/core/pluginhost.h"
#include "ide/ui/filetyperegistration.h"
#include "tests/solution/solutiontest.h"

namespace {

using solution_test::CTempDir;
using solution_test::ReadBytes;
using solution_test::WriteBytes;

// One mime type as read back from the package. It holds the text of its comment element and the
// pattern and name attributes of its glob and icon elements; a later element of the same kind
// overwrites an earlier one.
struct MimeEntry {
    std::string comment, glob, icon;
};

// The mime types of a shared-mime-info package; fails the test on bad XML.
std::map<std::string, MimeEntry> ParseMimePackage(const std::string& path) {
    std::map<std::string, MimeEntry> types;
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The type whose children are being read. A comment, glob or icon met before any mime-type
    // element lands under the empty key.
    std::string current;
    bool root_seen = false;
    while (!xml.atEnd()) {
        // Only start elements are handled; end elements, text and the document start are skipped,
        // so nesting is checked no further than each branch reads.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        QString name = xml.name().toString();
        if (name == "mime-info") {
            root_seen = true;
            // The root must sit in the shared-mime-info namespace that the freedesktop
            // specification sets for mime packages.
            EXPECT_EQ(xml.namespaceUri().toString(), "http://www.freedesktop.org/standards/shared-mime-info");
        } else if (name == "mime-type") {
            current = xml.attributes().value("type").toString().toStdString();
            // Touching the entry here makes a type count in the map's size even when it has no
            // comment, glob or icon.
            types[current];
        } else if (name == "comment") {
            // readElementText consumes up to the matching end element, so the comment's text is
            // never met again as a separate token.
            types[current].comment = xml.readElementText().toStdString();
        } else if (name == "glob") {
            types[current].glob = xml.attributes().value("pattern").toString().toStdString();
        } else if (name == "icon") {
            types[current].icon = xml.attributes().value("name").toString().toStdString();
        }
    }
    // A file that is not well-formed XML fails here. A file that could not be opened yields no
    // root and fails the next check.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(root_seen);
    return types;
}

// The keys of a desktop entry's main group.
std::map<std::string, std::string> ParseDesktopEntry(const std::string& path) {
    std::map<std::string, std::string> keys;
    // text holds the whole file; group is the last header line seen and stays empty until one
    // appears.
    std::string text = ReadBytes(path), line, group;
    for (size_t start = 0; start < text.size();) {
        // A last line without a newline is still read: end is npos, substr takes the rest, and
        // start jumps to the end, which closes the loop.
        size_t end = text.find('\n', start);
        line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Blank lines and comment lines are skipped, as desktop entry files allow.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Every key must follow the [Desktop Entry] header; a key before any header or under
        // another group fails the test.
        EXPECT_EQ(group, "[Desktop Entry]");
        size_t eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << line;
        // A repeated key keeps its last value.
        keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The arguments of an Exec value as a launcher reads them: the string
// escapes first, then quoted arguments with their own escapes.
std::vector<std::string> ExecArguments(const std::string& value) {
    // First pass: \s, \n and \t become a space, newline and tab. Any other escaped character,
    // including a backslash or quote, stands for itself, and a backslash at the very end is kept
    // as it is.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            unescaped += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, have = false;
    // Second pass: split on spaces outside quotes, while inside quotes a backslash takes the next
    // character literally. Example: "a b" c yields two arguments, a b and c.
    for (size_t i = 0; i < unescaped.size(); ++i) {
        char c = unescaped[i];
        if (quoted) {
            if (c == '\\' && i + 1 < unescaped.size()) arg += unescaped[++i];
            else if (c == '"') quoted = false;
            else arg += c;
        } else if (c == '"') {
            // have is set on the opening quote, so an empty "" still yields an empty argument.
            quoted = have = true;
        } else if (c == ' ') {
            // A run of spaces adds no empty arguments because have stays false between them.
            if (have) args.push_back(arg);
            arg.clear();
            have = false;
        } else {
            arg += c;
            have = true;
        }
    }
    // An unclosed quote still ends the last argument here.
    if (have) args.push_back(arg);
    return args;
}

// Four document types closed by a null row. The temp row has 1 as its seventh field, and the first
// test expects that icon id to be left out. The foo extension is claimed by another program in the
// second test, and the xyz description carries & and < for the package to escape.
const DOC_TYPE kDocTypes[] = {
    {u"test.doc.program.1", u"1", 1, u"程序", u"qpg", 1, 320, u"青岚程序", u"", 0},
    {u"test.doc.temp.1", u"1", 1, u"程序", u"tmp", 1, 1, u"临时", u"", 0},
    {u"test.doc.foo.1", u"1", 1, u"程序", u"foo", 1, 5, u"其它程序的类型", u"", 0},
    {u"test.doc.xyz.1", u"1", 1, u"程序", u"xyz", 1, 7, u"数据 & <表>", u"", 0},
    {nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, 0},
};

TEST(FileTypesTest, TypesOfTheIdeAndOfADocumentPlugin) {
    std::vector<FILE_TYPE_ENTRY> types;
    // The IDE's own types, solution then project, come first and the plug-in's rows follow in
    // table order.
    gAppendIdeFileTypes(u"/opt/tessor/tessor", types);
    gAppendDocumentFileTypes(u"编辑器", u"/opt/tessor/plugins/codepad.qmx", kDocTypes, types);
    // Two IDE types plus three of the four rows.
    ASSERT_EQ(types.size(), 5u) << "the entry with icon id 1 is left out";
    EXPECT_EQ(types[0].extension, u".qsln");
    EXPECT_EQ(types[0].prog_id, u"qslnfile");
    EXPECT_EQ(types[0].icon_index, -130);
    EXPECT_EQ(types[0].description, u"青岚平台解决方案");
    EXPECT_EQ(types[1].prog_id, u"qprjfile");
    EXPECT_EQ(types[1].icon_index, -321);
    // A plug-in prog id is qin_, the plug-in name, then doc and the row's 1-based position. The
    // skipped temp row keeps position 2, so the following rows become doc3 and doc4.
    EXPECT_EQ(types[2].prog_id, u"qin_编辑器_doc1");
    EXPECT_EQ(types[2].icon_file, u"/opt/tessor/plugins/codepad.qmx");
    // The row's 320 comes back as icon index -320 in the plug-in file.
    EXPECT_EQ(types[2].icon_index, -320);
    EXPECT_EQ(types[3].prog_id, u"qin_编辑器_doc3") << "positions count every entry";
    EXPECT_EQ(types[4].prog_id, u"qin_编辑器_doc4");
    // Each non-ASCII character of the prog id becomes x plus its lower-case hex code, so 编 becomes
    // x7f16. The next check shows upper-case letters are lowered.
    EXPECT_EQ(gFileTypeMimeName(u"qin_编辑器_doc1"), "application/x-tessor-qin_x7f16x8f91x5668_doc1");
    EXPECT_EQ(gFileTypeMimeName(u"QSLNfile"), "application/x-tessor-qslnfile");
}

TEST(FileTypesTest, WritesValidXdgFilesWithoutTakingOtherAssociations) {
    // sys plays an installed data dir and home/.local/share the user's data home, both inside the
    // temporary folder.
    CTempDir dir;
    // Another program's installed database claims "*.foo".
    WriteBytes(dir.Path("sys/mime/globs2"), "# comment\n50:text/x-other:*.foo\n50:text/plain:*.txt\n");
    FILE_TYPE_REGISTRATION reg;
    reg.data_home = dir.Path("home/.local/share");
    reg.data_dirs = {dir.Path("sys")};
    // A space, a quote, a dollar and a percent sign make the Exec line's quoting and escaping do
    // real work.
    reg.exe_path = "/opt/Tessor IDE/te\"ss$or%";
    reg.app_name = u"青岚平台";
    int icon_calls = 0;
    // Asked once per written type; only qslnfile gets a PNG, stored under the 16x16 size it
    // reports.
    reg.icons = [&](const FILE_TYPE_ENTRY& type, std::string& png, int& size) {
        ++icon_calls;
        if (type.prog_id != u"qslnfile") return false;
        png = "\x89PNG fake";
        size = 16;
        return true;
    };
    std::vector<FILE_TYPE_ENTRY> types;
    gAppendIdeFileTypes(u"/opt/tessor/tessor", types);
    gAppendDocumentFileTypes(u"编辑器", u"/opt/tessor/plugins/codepad.qmx", kDocTypes, types);
    // A type without an extension must get no mime type.
    types.push_back({u"", u"emptyext", u"/x", -3, u"无后缀"});

    bool changed = false;
    // changed reports whether any file was written.
    ASSERT_TRUE(gWriteXdgFileTypes(reg, types, &changed));
    EXPECT_TRUE(changed);

    auto mime = ParseMimePackage(reg.data_home + "/mime/packages/tessor.xml");
    // Only qsln, qprj, doc1 and doc4 remain. foo stays with the program whose globs2 claims it,
    // and the empty extension gets none.
    ASSERT_EQ(mime.size(), 4u);
    const MimeEntry& sln = mime["application/x-tessor-qslnfile"];
    EXPECT_EQ(sln.glob, "*.qsln");
    EXPECT_EQ(sln.comment, "青岚平台解决方案");
    EXPECT_EQ(sln.icon, "application-x-tessor-qslnfile");
    EXPECT_EQ(mime["application/x-tessor-qprjfile"].glob, "*.qprj");
    EXPECT_EQ(mime["application/x-tessor-qin_x7f16x8f91x5668_doc1"].glob, "*.qpg");
    // The reader hands back unescaped text, so this proves that & and < made the round trip.
    EXPECT_EQ(mime["application/x-tessor-qin_x7f16x8f91x5668_doc4"].comment, "数据 & <表>");
    for (const auto& [type, entry] : mime) EXPECT_NE(entry.glob, "*.foo") << "claimed by another program";
    EXPECT_EQ(ReadBytes(reg.data_home + "/icons/hicolor/16x16/mimetypes/application-x-tessor-qslnfile.png"),
              "\x89PNG fake");
    // One call per written type, so neither foo nor the empty extension is asked for an icon.
    EXPECT_EQ(icon_calls, 4);

    auto desktop = ParseDesktopEntry(reg.data_home + "/applications/tessor.desktop");
    EXPECT_EQ(desktop["Type"], "Application");
    EXPECT_EQ(desktop["Name"], "青岚平台");
    std::vector<std::string> exec = ExecArguments(desktop["Exec"]);
    ASSERT_EQ(exec.size(), 2u);
    // Quoting and escapes are undone by ExecArguments. The percent stays doubled because an Exec
    // value writes a literal percent as %%.
    EXPECT_EQ(exec[0], "/opt/Tessor IDE/te\"ss$or%%") << "a literal % is doubled for the launcher";
    EXPECT_EQ(exec[1], "%f");
    // Types in collection order, each followed by a semicolon.
    EXPECT_EQ(desktop["MimeType"],
              "application/x-tessor-qslnfile;application/x-tessor-qprjfile;"
              "application/x-tessor-qin_x7f16x8f91x5668_doc1;application/x-tessor-qin_x7f16x8f91x5668_doc4;");

    // Nothing changed: nothing is written again.
    ASSERT_TRUE(gWriteXdgFileTypes(reg, types, &changed));
    // Same input a second time: the files already match, so nothing is rewritten.
    EXPECT_FALSE(changed);
    // Nothing outside the data folder was touched.
    EXPECT_EQ(ReadBytes(dir.Path("sys/mime/globs2")), "# comment\n50:text/x-other:*.foo\n50:text/plain:*.txt\n");
}

TEST(FileTypesTest, FilesOfOtherProgramsAndBadCommandsAreLeftAlone) {
    CTempDir dir;
    FILE_TYPE_REGISTRATION reg;
    reg.data_home = dir.Path("share");
    reg.exe_path = "/opt/tessor/tessor";
    std::vector<FILE_TYPE_ENTRY> types;
    gAppendIdeFileTypes(u"/opt/tessor/tessor", types);
    WriteBytes(reg.data_home + "/mime/packages/tessor.xml", "<mime-info>someone else's</mime-info>");
    bool changed = false;
    // A tessor.xml already there that this code did not write makes the call fail, and the file is
    // left as it was.
    EXPECT_FALSE(gWriteXdgFileTypes(reg, types, &changed));
    EXPECT_EQ(ReadBytes(reg.data_home + "/mime/packages/tessor.xml"), "<mime-info>someone else's</mime-info>");

    reg.data_home = dir.Path("other");
    // A newline cannot go on a desktop entry line. The write is refused before anything is made,
    // so the data folder is not even created.
    reg.exe_path = "/opt/tessor/tes\nsor";
    EXPECT_FALSE(gWriteXdgFileTypes(reg, types, &changed));
    EXPECT_FALSE(std::filesystem::exists(reg.data_home));
}

TEST(FileTypesTest, DataFoldersFromTheEnvironment) {
    std::string data_home;
    std::vector<std::string> dirs;
    // HOME and XDG_DATA_HOME are saved here so the test can put them back at its end.
    const char* old_home = std::getenv("XDG_DATA_HOME");
    std::string saved = old_home ? old_home : "";
    const char* old_user_home = std::getenv("HOME");
    std::string saved_user_home = old_user_home ? old_user_home : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-home", 1);
    setenv("XDG_DATA_DIRS", "/a:relative:/b", 1);
    // The relative entry in XDG_DATA_DIRS is dropped, leaving /a and /b.
    ASSERT_TRUE(gGetXdgDataFolders(data_home, dirs));
    EXPECT_EQ(data_home, "/tmp/xdg-home");
    EXPECT_EQ(dirs, (std::vector<std::string>{"/a", "/b"}));
    // A relative XDG_DATA_HOME is ignored, so the folder falls back to HOME plus /.local/share.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/tmp/some-home", 1);
    ASSERT_TRUE(gGetXdgDataFolders(data_home, dirs));
    EXPECT_EQ(data_home, "/tmp/some-home/.local/share");
    if (old_home)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // XDG_DATA_DIRS was never saved, so it is removed rather than restored.
    unsetenv("XDG_DATA_DIRS");
    if (old_user_home)
        setenv("HOME", saved_user_home.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace

// At start-up the IDE writes its file types and leaves the desktop's refresh
// (update-mime-database, update-desktop-database) to run once its window is
// up: the registration hands back the data folder when a file changed and
// runs no tool itself; a second start with nothing changed asks for none.
TEST(FileTypeRegistrationTest, TheDesktopRefreshIsLeftToTheCaller) {
    CTempDir dir;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved ? saved : "";
    const std::string home = dir.Path("data");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    CPluginHost host;
    // refresh starts non-empty so each call is seen to overwrite it.
    std::string refresh = "stale";
    EXPECT_TRUE(gRegisterDesktopFileTypes(u"/opt/tessor/tessor", host, &refresh));
    EXPECT_EQ(refresh, home);
    EXPECT_TRUE(std::filesystem::exists(home + "/mime/packages/tessor.xml"));
    // update-mime-database would leave a mime.cache beside the packages, so its absence shows no
    // tool was run.
    EXPECT_FALSE(std::filesystem::exists(home + "/mime/mime.cache")) << "update-mime-database ran";
    EXPECT_TRUE(gRegisterDesktopFileTypes(u"/opt/tessor/tessor", host, &refresh));
    // Nothing changed on the second start, so no refresh is asked for.
    EXPECT_EQ(refresh, "");
    if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// Start-up only collects the types, on the main thread where the plug-ins
// live; the files are written once the window is up, on another thread.
// Without a data folder nothing is collected and nothing written.
TEST(FileTypeRegistrationTest, CollectingWritesNothingAndTheWriteMayRunOnAnotherThread) {
    CTempDir dir;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved ? saved : "";
    const char* saved_user_home = std::getenv("HOME");
    const std::string restore_user_home = saved_user_home ? saved_user_home : "";
    const std::string home = dir.Path("data");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    CPluginHost host;
    // Collecting reads the plug-ins on this thread; the result carries the registration and the
    // types by value.
    DESKTOP_FILE_TYPES collected = gCollectDesktopFileTypes(u"/opt/tessor/tessor", host);
    ASSERT_TRUE(collected.usable);
    EXPECT_EQ(collected.reg.data_home, home);
    EXPECT_FALSE(collected.types.empty());
    // Collecting alone must not create the data folder.
    EXPECT_FALSE(std::filesystem::exists(home)) << "collecting wrote files";

    std::string refresh = "stale";
    bool written = false;
    // written and refresh are captured by reference; joining before reading them is what makes the
    // thread's writes visible here.
    std::thread writer([&] { written = gWriteDesktopFileTypes(collected, &refresh); });
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(refresh, home);
    std::map<std::string, MimeEntry> types = ParseMimePackage(home + "/mime/packages/tessor.xml");
    EXPECT_EQ(types["application/x-tessor-qslnfile"].glob, "*.qsln");
    EXPECT_TRUE(std::filesystem::exists(home + "/applications/tessor.desktop"));

    // A relative XDG_DATA_HOME with no HOME leaves no data folder at all.
    setenv("XDG_DATA_HOME", "relative", 1);
    unsetenv("HOME");
    DESKTOP_FILE_TYPES nowhere = gCollectDesktopFileTypes(u"/opt/tessor/tessor", host);
    EXPECT_FALSE(nowhere.usable);
    EXPECT_TRUE(nowhere.types.empty());
    // Writing an unusable set fails and empties refresh, so a caller refreshes no stale folder.
    EXPECT_FALSE(gWriteDesktopFileTypes(nowhere, &refresh));
    EXPECT_EQ(refresh, "");
    // HOME goes back only if it was set before; otherwise it stays unset.
    if (saved_user_home) setenv("HOME", restore_user_home.c_str(), 1);
    if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}
