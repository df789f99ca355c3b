// A scratch project for the generation tests: program documents built from
// outlines (see ../android/progbuilder.h) in a temporary project folder, the
// compiling data the pre-processor would have left on them filled in by
// hand (output names, base classes, member types, attribute kinds), a small
// Android base library with control classes, project settings, and the
// generator run into a temporary Android project folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../android/progbuilder.h"
#include "android/messages/pamessages.h"
#include "android/output/paoutputgen.h"
#include "android/designer/widgethelpers.h"
#include "foundation/textproptable.h"

namespace fs = std::filesystem;

// Shorthands for the UTF-8 and UTF-16 conversions that paths and messages pass through.
inline std::u16string U16(const std::string& s) { return gUtf8ToUtf16(s); }
inline std::string U8(const std::u16string& s) { return gUtf16ToUtf8(s); }

// The base library: abstract built-in classes, two resource constant
// classes, and control classes with their definitions.
inline constexpr const char16_t* kLibrary =
    u"package qinglan.android\n"
    u"class AndroidView\n"
    u"  attr @安卓.窗口组件.布局配置 = native_class = View\\nhelper = \"layout_helper.View.1\"\n"
    u"class AndroidViewGroup : AndroidView\n"
    u"  attr @安卓.窗口组件.布局配置 = native_class = ViewGroup\\nhelper = \"layout_helper.ViewGroup.1\"\n"
    u"class AndroidManifestElement\n"
    u"class AndroidActivity : AndroidManifestElement\n"
    u"class AndroidService : AndroidManifestElement\n"
    u"class AndroidResDrawable\n"
    u"class AndroidResString\n"
    u"class 窗口容器组件\n"
    u"class 线性布局 : AndroidViewGroup\n"
    u"  attr @安卓.窗口组件.布局配置 = native_class = LinearLayout\\nhelper = \"layout_helper.LinearLayout.1\"\\n"
    u"self { attr { name = \"@orientation\" shown_name = 方向 data_type = string default_value = vertical } }\n"
    u"class 框架布局 : AndroidViewGroup\n"
    u"  attr @安卓.窗口组件.布局配置 = native_class = FrameLayout\\nhelper = \"layout_helper.FrameLayout.1\"\n"
    u"class 按钮 : AndroidView\n"
    u"  attr @安卓.窗口组件.布局配置 = native_class = Button\\nhelper = \"layout_helper.TextView.1\"\\n"
    u"self { attr { name = \"@text\" shown_name = 文本 data_type = string } }\n";

// Each test gets fresh temporary folders, an empty document list and a recording sink. Generate
// may be called more than once, and settings, documents and fields changed between calls are kept.
class OutputTest : public ::testing::Test {
protected:
    OutputTest() {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array and not a
        // literal.
        char pattern[] = "/tmp/tessor-androidout-XXXXXX";
        root_ = std::string(mkdtemp(pattern)) + "/";
        // The project folder name holds non-ASCII characters and a space, so every generation runs
        // on such a path.
        project_ = root_ + "项目 目录/";
        android_ = root_ + "out/";
        fs::create_directories(project_);
        // The generator and the file writer receive the address of this pointer, not the sink
        // itself.
        sink_holder_ = &sink_;
        // Every manifest's android:label is this caption unless a test sets another.
        settings_.SetValue(u"project.app_caption", u"演示");
        // Class names the outlines cannot give in ASCII.
        output_names_ = {{u"线性布局", u"LinearLayoutView"}, {u"框架布局", u"FrameLayoutView"},
                         {u"按钮", u"ButtonView"},           {u"窗口容器组件", u"WindowContainer"},
                         {u"启动类", u"MainActivity"},       {u"第二窗口", u"SecondWindow"},
                         {u"确定", u"btnOk"},                {u"图标", u"icon"}};
    }
    ~OutputTest() override {
        // Documents are released before the folders are removed. The error_code overload keeps a
        // failed removal from throwing out of the destructor.
        documents_.ReleaseAll();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A document in the project folder; `library` adds the base library's
    // document first.
    CPrgDocData* AddDocument(std::u16string_view outline, const std::string& name) {
        // The index GetCount appends the document at the end of the list. Release follows Append,
        // so the list is left holding the document.
        CPrgDocData* doc = progbuilder::BuildDocument(outline);
        const std::u16string path = U16(project_ + name);
        documents_.Append(doc, documents_.GetCount(), path.c_str());
        doc->Release();
        return doc;
    }
    void AddLibrary() { AddDocument(kLibrary, "library.q"); }

    // Searches the documents in list order and returns the first element whose path matches.
    CPrgElement* Find(std::u16string_view path) const {
        for (int64_t d = 0; d < documents_.GetCount(); ++d)
            if (CPrgElement* e = progbuilder::FindPath(documents_.GetAt(d)->doc->GetRootGroup(), path)) return e;
        return nullptr;
    }
    static CPrgElementCompilingData* Data(CPrgElement* e) {
        // Data is created on first use. This lets Fill read a type's const_class_type even when
        // that type has not been visited yet.
        if (!e->GetCompilingData()) e->SetCompilingData(new CPrgElementCompilingData);
        return e->GetCompilingData();
    }
    // Only the classes at the top of each document are searched, the first document first. The
    // first class with the name wins.
    CPrgElement* FindClass(const std::u16string& name) const {
        for (int64_t d = 0; d < documents_.GetCount(); ++d) {
            CPrgElementGroup& root = documents_.GetAt(d)->doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount(); ++i)
                if (root.GetElementAt(i)->GetType() == PRG_CLASS && name == root.GetElementAt(i)->GetText())
                    return root.GetElementAt(i);
        }
        return nullptr;
    }

    // What the pre-processor would have recorded.
    void FillCompilingData() {
        for (int64_t d = 0; d < documents_.GetCount(); ++d) {
            CPrgElementGroup& root = documents_.GetAt(d)->doc->GetRootGroup();
            // Only the first document counts as the library, and only while library_first_ is set.
            const bool library = d == 0 && library_first_;
            for (int64_t i = 0; i < root.GetCount(); ++i) Fill(root.GetElementAt(i), library, 0);
        }
    }
    void Fill(CPrgElement* e, bool library, int depth) {
        CPrgElementCompilingData* data = Data(e);
        auto named = output_names_.find(e->GetText());
        // An output name already set is kept, so a second Generate leaves the names of the first
        // in place.
        if (data->output_name.IsTextEmpty())
            data->output_name.SetText(named != output_names_.end() ? named->second.c_str() : e->GetText());
        if (e->GetType() == PRG_CLASS) {
            // The base class name is read from the element's remark text and looked up among the
            // top-level classes.
            if (e->GetRemarkText()[0]) data->base_class = FindClass(e->GetRemarkText());
            const std::u16string name = e->GetText();
            // Library classes other than the four control and container classes are flagged
            // PRG_CDATA_NO_VALUE_VARS.
            if (library && name != u"线性布局" && name != u"框架布局" && name != u"按钮" && name != u"窗口容器组件")
                data->flags |= PRG_CDATA_NO_VALUE_VARS;
            if (name == u"AndroidResDrawable" || name == u"AndroidResString") data->const_class_type = 7;
        }
        if (e->GetType() == PRG_VARIABLE || e->GetType() == PRG_CONSTANT) {
            if (CPrgElement* type = FindClass(e->GetTypeText())) {
                // Any value but -1 marks a constant class, as 7 does for the two resource classes.
                // The library is filled first, so those values are set before the program's
                // constants look at them.
                if (Data(type)->const_class_type != -1) {
                    // a constant of a constant class takes the class's basic type
                    data->constant_class = type;
                    data->basic_type = Data(type)->const_class_type;
                } else {
                    data->class_type = type;
                }
            }
        }
        for (int64_t i = 0; i < e->GetAttributeCount(); ++i) {
            PRG_ELEMENT_ATTR* a = e->GetAttributeAt(i);
            // An attribute takes the id of the first name in this table that its own name starts
            // with. compile_data already set is never replaced.
            static const std::pair<const char16_t*, uint32_t> kinds[] = {
                {u"@安卓.导入", 1},   {u"@安卓.权限需求", 2}, {u"@安卓.系统需求", 3}, {u"@安卓.外部库", 4},
                {u"@安卓.窗口.布局", 5}, {u"@安卓.后缀文本", 7}, {u"@安卓.附加清单", 9},
                {u"@安卓.窗口组件.布局配置", 8}};
            for (const auto& [name, id] : kinds) {
                const std::u16string attr = a->GetName();
                if (attr.compare(0, gTextLen(name), name) == 0 && !a->compile_data) {
                    a->compile_data = new CAttrCompilingData;
                    a->compile_data->descriptor_id = id;
                }
            }
        }
        // Members are followed through child group 1, at most four levels below the top.
        if (depth < 4)
            if (CPrgElementGroup* members = e->GetChildGroup(1))
                for (int64_t i = 0; i < members->GetCount(); ++i) Fill(members->GetElementAt(i), library, depth + 1);
    }

    PA_OUTPUT_INPUT Input() {
        // The texts are kept in members because the input holds only their c_str pointers, which
        // must stay valid while the generator runs.
        project_text_ = U16(project_);
        android_text_ = U16(android_);
        icon_folder_ = plugin_res_ ? U16(PLUGIN_ICON_FOLDER) : u"";
        PA_OUTPUT_INPUT in;
        in.sink = &sink_holder_;
        in.documents = &documents_;
        in.settings = &settings_;
        in.release = release_;
        in.project_folder = project_text_.c_str();
        in.android_folder = android_text_.c_str();
        in.plugin_resource_folder = icon_folder_.c_str();
        // The start class is found by its outline name 启动类. Without it, both the start class and
        // the package are null.
        in.start_class = FindClass(u"启动类");
        in.package = in.start_class ? in.start_class->GetPackageElement() : nullptr;
        in.debug_info = debug_info_;
        in.helpers = helpers_.GetHelpers();
        in.helper_count = helpers_.GetHelperCount();
        in.clock = clock_;
        return in;
    }
    // Fills the data and runs every step.
    void Generate() {
        FillCompilingData();
        CPAOutputGenerator generator(Input());
        generator.Run();
        // The minimum level and the permissions are copied out before the generator goes out of
        // scope.
        min_api_ = generator.GetMinApiLevel();
        permissions_ = generator.GetPermissions();
    }

    std::string Read(const std::string& relative) const {
        // Binary mode keeps the CRLF line ends for comparison. A missing file reads as an empty
        // string.
        std::ifstream in(android_ + relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& relative) const { return fs::exists(android_ + relative); }
    // A relative path may climb, so "../x.png" lands in the temporary root beside the project
    // folder.
    void WriteProjectFile(const std::string& relative, const std::string& content = "x") {
        fs::create_directories(fs::path(project_ + relative).parent_path());
        std::ofstream(project_ + relative, std::ios::binary) << content;
    }

    // Texts of the recorded messages, each with its number's text.
    template <typename... Args>
    static std::u16string Msg(int32_t number, Args... args) {
        std::u16string text;
        gFormatWide(text, gGetBuildMessageText(number), args...);
        return text;
    }
    // Counts exact matches only, so a text with an appended system reason does not count for the
    // bare message.
    int Count(const std::u16string& text) const {
        int n = 0;
        for (const auto& m : sink_.messages) n += m.text == text;
        return n;
    }
    bool Has(const std::u16string& text) const { return Count(text) > 0; }
    std::string AllMessages() const {
        std::string all;
        for (const auto& m : sink_.messages) all += U8(m.text) + "\n";
        return all;
    }

    std::string root_, project_, android_;
    std::u16string project_text_, android_text_, icon_folder_;
    CPrgDocList documents_;
    CRecordingSink sink_;
    // Pointer that Input and the writer are given the address of. It always points at sink_.
    IMessageOuter* sink_holder_;
    CUniqueTextPropertyTable settings_;
    CWidgetHelperSet helpers_;
    std::map<std::u16string, std::u16string> output_names_;
    // When false, no document is treated as the library while compiling data is filled.
    bool library_first_ = true;
    bool release_ = true;
    // When false, the plugin resource folder is passed as an empty text.
    bool plugin_res_ = true;
    int64_t (*clock_)() = nullptr;
    CPrgGroupDebugInfoObject* debug_info_ = nullptr;  // not owned
    int64_t min_api_ = 0;
    std::vector<std::u16string> permissions_;
};
