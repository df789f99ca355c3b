// The project a layout preview run generates: the previewed window class
// becomes the start-up activity, written as a plain Activity that shows the
// chosen layout variant (optionally with the properties the program sets on
// its member controls). The Activity is compiled by javac against the
// plug-in's android.jar, with the R class that aapt makes for the project.
#include "android/designer/designerentry.h"
#include "outputfixture.h"
#include "tooltest.h"

namespace {

constexpr const char* kJavac = "/usr/bin/javac";

// The button class gets a property setter that the program uses.
const std::u16string kPreviewLibrary = std::u16string(kLibrary) + u"  method public 置文字()\n";

constexpr const char16_t* kPreviewProgram =
    u"package com.example.demo\n"
    u"class 启动类 : AndroidActivity\n"
    u"class 第二窗口 : AndroidActivity\n"
    u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
    u"  attr @安卓.窗口.布局.land = ctrl_id = 1 orientation = horizontal\n"
    u"  var 按钮 确定\n"
    u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n"
    u"    attr @安卓.窗口.布局.land = ctrl_id = 2 text = 横向\n"
    u"    attr @置文字 = \"程序设定\"\n";

class PreviewOutputTest : public OutputTest {
protected:
    PreviewOutputTest() { output_names_[u"置文字"] = u"setTextValue"; }

    // Generates the preview project of 第二窗口 with the request.
    void GeneratePreview(const LAYOUT_PREVIEW_REQUEST& request) {
        AddDocument(kPreviewLibrary, "library.q");
        AddDocument(kPreviewProgram, "main.q");
        FillCompilingData();
        // what the pre-processor records for a property attribute
        CPrgElement* member = Find(u"第二窗口/确定");
        for (int64_t i = 0; i < member->GetAttributeCount(); ++i) {
            PRG_ELEMENT_ATTR* a = member->GetAttributeAt(i);
            if (std::u16string(a->GetName()) != u"@置文字") continue;
            a->compile_data = new CAttrCompilingData;
            a->compile_data->property_member = Find(u"按钮/置文字");
        }
        ASSERT_NE(Find(u"按钮/置文字"), nullptr);
        request_ = request;
        request_.class_name = u"第二窗口";
        PA_OUTPUT_INPUT in = Input();
        // the pre-processor makes the previewed class the start class
        in.start_class = FindClass(u"第二窗口");
        in.preview_class = request_.class_name.c_str();
        in.preview = &request_;
        CPAOutputGenerator generator(in);
        generator.Run();
    }
    std::string PreviewJava() const { return Read("src/com/example/demo/SecondWindow.java"); }

    LAYOUT_PREVIEW_REQUEST request_;
};

const std::string kPreviewActivityHead =
    kDemoJavaHead +
    "public class SecondWindow extends Activity  {\n"
    "    public SecondWindow ()  { }\n"
    "\n"
    "    @Override\n"
    "    protected void onCreate (android.os.Bundle savedInstanceState) {\n"
    "        super.onCreate (savedInstanceState);\n"
    "        setContentView (R.layout.secondwindow);\n";

TEST_F(PreviewOutputTest, AChosenVariantWithTheProgramsPropertiesIsTheStartActivity) {
    LAYOUT_PREVIEW_REQUEST request;
    request.device_chooses = false;
    request.qualifier = u"land";
    request.dynamic_attributes = true;
    GeneratePreview(request);
    EXPECT_EQ(sink_.errors, 0) << AllMessages();
    EXPECT_EQ(sink_.warnings, 0) << AllMessages();
    const std::string java = PreviewJava();
    EXPECT_EQ(java, Crlf(kPreviewActivityHead +
                         "        qinglan.android.ButtonView btnOk = new qinglan.android.ButtonView "
                         "((Button)findViewById (R.id.btnok));\n"
                         "        btnOk.setTextValue (\"程序设定\");\n"
                         "    }\n"
                         "}\n"));
    // The chosen variant is the default layout: the device shows it in any
    // orientation.
    const std::string layout = Read("res/layout/secondwindow.xml");
    EXPECT_NE(layout.find("android:text=\"横向\""), std::string::npos) << layout;
    EXPECT_NE(layout.find("android:orientation=\"horizontal\""), std::string::npos) << layout;
    EXPECT_FALSE(Exists("res/layout-land/secondwindow.xml"));
    // The other window is still an activity, but the previewed one starts.
    EXPECT_EQ(Read("AndroidManifest.xml"),
              Crlf(kManifestHead +
                   "        android:versionCode=\"1\"\n"
                   "        android:versionName=\"1.0\"\n"
                   "        package=\"com.example.demo\">\n"
                   "    <uses-sdk android:targetSdkVersion=\"24\" />\n"
                   "    <application android:icon=\"@drawable/qinapp\" android:label=\"演示\">\n"
                   "        <activity android:name=\".MainActivity\">\n"
                   "        </activity>\n"
                   "        <activity android:name=\".SecondWindow\"\n" +
                   kManifestStartActivityEnd));

    // javac accepts the Activity against android.jar, with the project's R
    // class from aapt and the button class of the base library.
    if (access(kAapt, X_OK) != 0 || access(kFrameworkRes, R_OK) != 0 || access(kJavac, X_OK) != 0 ||
        access(ANDROID_JAR, R_OK) != 0)
        GTEST_SKIP() << "aapt, the framework resources, javac or android.jar is missing";
    const std::string gen = root_ + "gen";
    const std::string classes = root_ + "classes";
    fs::create_directories(gen + "/qinglan/android");
    fs::create_directories(classes);
    std::string log;
    ASSERT_EQ(RunTool({kAapt, "package", "-f", "-m", "-J", gen, "-M", android_ + "AndroidManifest.xml", "-S",
                       android_ + "res", "-I", kFrameworkRes},
                      log),
              0)
        << log;
    std::ofstream(gen + "/qinglan/android/ButtonView.java")
        << "package qinglan.android;\n"
           "public class ButtonView {\n"
           "    public ButtonView (android.widget.Button view) { }\n"
           "    public void setTextValue (String text) { }\n"
           "}\n";
    log.clear();
    EXPECT_EQ(RunTool({kJavac, "-encoding", "UTF-8", "-nowarn", "-cp", ANDROID_JAR, "-d", classes,
                       gen + "/com/example/demo/R.java", gen + "/qinglan/android/ButtonView.java",
                       android_ + "src/com/example/demo/SecondWindow.java"},
                      log),
              0)
        << log;
    EXPECT_TRUE(fs::exists(classes + "/com/example/demo/SecondWindow.class"));
}

TEST_F(PreviewOutputTest, TheDeviceChoosesAmongAllVariants) {
    LAYOUT_PREVIEW_REQUEST request;
    request.device_chooses = true;
    request.dynamic_attributes = false;
    GeneratePreview(request);
    EXPECT_EQ(sink_.errors, 0) << AllMessages();
    EXPECT_EQ(PreviewJava(), Crlf(kPreviewActivityHead + "    }\n}\n"));
    EXPECT_NE(Read("res/layout/secondwindow.xml").find("android:text=\"确定\""), std::string::npos);
    EXPECT_NE(Read("res/layout-land/secondwindow.xml").find("android:text=\"横向\""), std::string::npos);
}

TEST_F(PreviewOutputTest, AMissingVariantIsReportedAndEveryVariantWritten) {
    LAYOUT_PREVIEW_REQUEST request;
    request.device_chooses = false;
    request.qualifier = u"port";
    request.dynamic_attributes = true;
    GeneratePreview(request);
    EXPECT_EQ(Count(Msg(70, u"第二窗口", u"port")), 1) << AllMessages();
    EXPECT_EQ(sink_.errors, 0) << AllMessages();
    EXPECT_TRUE(Exists("res/layout/secondwindow.xml"));
    EXPECT_TRUE(Exists("res/layout-land/secondwindow.xml"));
    // the properties go to the controls of the first (default) layout
    const std::string java = PreviewJava();
    EXPECT_NE(java.find("        btnOk.setTextValue (\"程序设定\");\r\n"), std::string::npos) << java;
}

// Outside a preview run, or for another class, the window is its own class.
TEST_F(PreviewOutputTest, OtherClassesAreGeneratedAsUsual) {
    AddLibrary();
    AddDocument(kPreviewProgram, "main.q");
    FillCompilingData();
    LAYOUT_PREVIEW_REQUEST request;
    request.class_name = u"启动类";  // not the start class of this run
    PA_OUTPUT_INPUT in = Input();
    in.start_class = FindClass(u"第二窗口");
    in.preview_class = request.class_name.c_str();
    in.preview = &request;
    CPAOutputGenerator generator(in);
    generator.Run();
    const std::string java = Read("src/com/example/demo/SecondWindow.java");
    EXPECT_EQ(java.find("extends Activity "), std::string::npos) << java;
    EXPECT_NE(java.find("onInitAndroidActivity"), std::string::npos) << java;
}

}  // namespace
