// Preparation of the generated project: permissions, the minimum API
// level, resource constants and their files, libraries, configured folders
// and window classes without the layout classes they need.
#include "outputfixture.h"

namespace {

TEST_F(OutputTest, PermissionsAndTheMinimumApiLevel) {
    AddLibrary();
    AddDocument(u"package com.example.demo\n"
                u"  attr @安卓.权限需求 = INTERNET, com.example.MY_RIGHT\\nINTERNET\n"
                u"  attr @安卓.系统需求 = 9\n"
                u"class 启动类 : AndroidActivity\n"
                u"  attr @安卓.系统需求 = 14\n"
                u"  attr @安卓.权限需求 = 1bad\n"
                u"class Other\n"
                u"  attr @安卓.系统需求 = abc\n"
                u"  method f()\n"
                u"    attr @安卓.权限需求 = CAMERA\n",
                "main.q");
    Generate();
    // Names separated by commas or backslash n both count. The repeated INTERNET is listed once,
    // the short name is expanded and the dotted name is kept as written. CAMERA on a method is not
    // added.
    EXPECT_EQ(permissions_, (std::vector<std::u16string>{u"android.permission.INTERNET", u"com.example.MY_RIGHT"}));
    // The start class's 14 is taken, not the package's 9, and the unreadable abc adds nothing.
    EXPECT_EQ(min_api_, 14);
    EXPECT_TRUE(Has(Msg(86, u"@安卓.系统需求", u"abc")));
    EXPECT_TRUE(Has(Msg(100, u"1bad")));
    EXPECT_TRUE(Has(Msg(99, u"@安卓.权限需求")));
    // Three errors: the level abc, the name 1bad, and the permission attribute on a method.
    EXPECT_EQ(sink_.errors, 3) << AllMessages();
}

TEST_F(OutputTest, ResourceConstantsBecomeReferencesAndTheirFilesAreCopied) {
    AddLibrary();
    // Lies outside the project folder, where the climbing path of the up constant resolves.
    WriteProjectFile("../x.png", "png");
    WriteProjectFile("img/pic.png", "main");
    WriteProjectFile("img/pic-land.png", "land");
    // A sibling whose suffix is no known qualifier: message 96, naming the file and the qualifier.
    WriteProjectFile("img/pic-nonsense.png", "bad");
    WriteProjectFile("res2/drawable/logo.png", "logo");
    WriteProjectFile("res2/drawable-hdpi/logo.png", "logo hdpi");
    // A sibling folder that is not a drawables folder. No expectation is made on it.
    WriteProjectFile("res2/layout/logo.png", "not a drawable folder");
    AddDocument(u"package com.example.demo\n"
                u"class 启动类 : AndroidActivity\n"
                u"  const AndroidResDrawable 图标 = \"@name\"\n"
                u"  const AndroidResDrawable up = \"a/../../x.png\"\n"
                u"  const AndroidResDrawable pic = \"img/pic.png\"\n"
                u"  const AndroidResDrawable logo = \"res2/drawable/logo.png\"\n"
                u"  const AndroidResString text = \"words.txt\"\n"
                u"  const AndroidResDrawable doc = \"img/pic.txt\"\n"
                u"  const AndroidResDrawable gone = \"img/none.png\"\n",
                "main.q");
    Generate();
    // A name starting with @ becomes a reference only: no file is looked for or copied.
    EXPECT_EQ(std::u16string(Find(u"启动类/图标")->GetRemarkText()), u"R.drawable.name");
    EXPECT_EQ(std::u16string(Find(u"启动类/up")->GetRemarkText()), u"R.drawable.x");
    EXPECT_EQ(std::u16string(Find(u"启动类/pic")->GetRemarkText()), u"R.drawable.pic");
    EXPECT_FALSE(Exists("res/drawable/name.png"));
    // Climbing names still land inside the resource folder.
    EXPECT_EQ(Read("res/drawable/x.png"), "png");
    EXPECT_EQ(Read("res/drawable/pic.png"), "main");
    // A sibling with a valid qualifier is copied into the qualified drawables folder under the
    // same name.
    EXPECT_EQ(Read("res/drawable-land/pic.png"), "land");
    EXPECT_EQ(Read("res/drawable/logo.png"), "logo");
    // For a file already in a resource folder, its qualified sibling folders are copied too.
    EXPECT_EQ(Read("res/drawable-hdpi/logo.png"), "logo hdpi");
    const std::u16string main_pic = U16(project_ + "img/pic.png");
    EXPECT_TRUE(Has(Msg(96, u"pic", main_pic.c_str(), u"pic-nonsense.png", u"nonsense")));
    EXPECT_TRUE(Has(Msg(87, u"text", u"words.txt")));
    EXPECT_TRUE(Has(Msg(88, u"doc", u"img/pic.txt", u"txt")));
    EXPECT_TRUE(Has(Msg(78, u"gone", u"img/none.png")));
    // A string resource constant is reported with message 87 and keeps its quoted text instead of
    // a reference.
    EXPECT_EQ(std::u16string(Find(u"启动类/text")->GetRemarkText()), u"\"words.txt\"");
}

TEST_F(OutputTest, TwoFilesWithOneReferenceName) {
    AddLibrary();
    WriteProjectFile("a/pic.png");
    WriteProjectFile("b/pic.png");
    WriteProjectFile("icons/qinapp.png");
    WriteProjectFile("c/qinapp.png");
    settings_.SetValue(u"project.icon_file_name", u"icons/qinapp.png");
    AddDocument(u"package com.example.demo\n"
                u"class 启动类 : AndroidActivity\n"
                u"  const AndroidResDrawable p1 = \"a/pic.png\"\n"
                u"  const AndroidResDrawable p2 = \"b/pic.png\"\n"
                u"  const AndroidResDrawable p3 = \"a/pic.png\"\n"
                u"  const AndroidResDrawable p4 = \"c/qinapp.png\"\n",
                "main.q");
    Generate();
    const std::u16string a = U16(project_ + "a/pic.png"), b = U16(project_ + "b/pic.png");
    const std::u16string icon = U16(project_ + "icons/qinapp.png"), c = U16(project_ + "c/qinapp.png");
    // p2's file has the name pic, like p1's different file. It is reported with 91 and 92, the
    // second naming the first file.
    EXPECT_TRUE(Has(Msg(91, u"p2", b.c_str(), u"pic")));
    EXPECT_TRUE(Has(Msg(92, u"pic", a.c_str())));
    // p4's name, qinapp, clashes with the configured icon, which is reported with 93.
    EXPECT_TRUE(Has(Msg(91, u"p4", c.c_str(), u"qinapp")));
    EXPECT_TRUE(Has(Msg(93, u"qinapp", icon.c_str())));
    // p3 names the same file as p1, which is not an error. So only the four messages above count.
    EXPECT_EQ(sink_.errors, 4) << AllMessages();  // the same file again is fine
    EXPECT_EQ(std::u16string(Find(u"启动类/p3")->GetRemarkText()), u"R.drawable.pic");
    EXPECT_NE(Read("AndroidManifest.xml").find("android:icon=\"@drawable/qinapp\""), std::string::npos);
}

TEST_F(OutputTest, WindowClassesWithoutTheFrameLayoutClassAreReportedOnce) {
    library_first_ = true;
    // A library without the frame layout class 框架布局.
    AddDocument(u"package qinglan.android\n"
                u"class AndroidView\n"
                u"  attr @安卓.窗口组件.布局配置 = native_class = View\n"
                u"class AndroidViewGroup : AndroidView\n"
                u"  attr @安卓.窗口组件.布局配置 = native_class = ViewGroup\n"
                u"class AndroidActivity\n"
                u"class 线性布局 : AndroidViewGroup\n"
                u"  attr @安卓.窗口组件.布局配置 = native_class = LinearLayout\n",
                "library.q");
    AddDocument(u"package com.example.demo\nclass 启动类 : AndroidActivity\nclass 第二窗口 : AndroidActivity\n", "main.q");
    Generate();
    // Two window classes need the missing class, yet message 151 appears once, and neither window
    // is written.
    EXPECT_EQ(Count(Msg(151)), 1) << AllMessages();
    EXPECT_FALSE(Exists("src/com/example/demo/MainActivity.java"));
    EXPECT_FALSE(Exists("src/com/example/demo/SecondWindow.java"));
    // Classes that do not need the missing class are still written, here under the library's
    // package.
    EXPECT_TRUE(Exists("src/qinglan/android/LinearLayoutView.java"));
}

TEST_F(OutputTest, ConfiguredFoldersAreCopiedButNeverIntoThemselves) {
    AddLibrary();
    AddDocument(u"package com.example.demo\nclass 启动类 : AndroidActivity\n", "main.q");
    WriteProjectFile("myres/values/strings.xml", "<resources/>");
    WriteProjectFile("assets/readme.txt", "hi");
    settings_.SetValue(u"project.res_dir", u"myres");
    // The assets folder is given as an absolute path, while the resources folder is relative to
    // the project.
    settings_.SetValue(u"project.assets_dir", U16(project_ + "assets").c_str());
    Generate();
    EXPECT_EQ(Read("res/values/strings.xml"), "<resources/>");
    EXPECT_EQ(Read("assets/readme.txt"), "hi");
    EXPECT_EQ(sink_.errors, 0) << AllMessages();

    // A folder that holds the generated project: reported, and the rest of
    // the project is generated all the same (the other folders, the Java
    // files and the manifest, with their own problems reported).
    settings_.SetValue(u"project.res_dir", U16(root_).c_str());
    Generate();
    // Message 85 names the configured folder and the target res/ folder.
    EXPECT_TRUE(Has(Msg(85, U16(root_).c_str(), U16(android_ + "res/").c_str()))) << AllMessages();
    EXPECT_EQ(Read("assets/readme.txt"), "hi");
    EXPECT_TRUE(Exists("src/com/example/demo/MainActivity.java"));
    EXPECT_TRUE(Exists("AndroidManifest.xml"));
}

TEST_F(OutputTest, AnAndroidFolderHoldingTheProjectIsNeverEmptied) {
    AddLibrary();
    AddDocument(u"package com.example.demo\nclass 启动类 : AndroidActivity\n", "main.q");
    WriteProjectFile("keep.txt", "mine");
    // The output folder is set to the folder that holds the project.
    android_ = root_;
    Generate();
    // Message 84 is reported, the project's files survive, and nothing is generated.
    EXPECT_TRUE(Has(Msg(84, U16(root_).c_str()))) << AllMessages();
    EXPECT_TRUE(fs::exists(project_ + "keep.txt"));
    EXPECT_FALSE(Exists("AndroidManifest.xml"));
}

TEST_F(OutputTest, ExternalLibrariesGoToTheLibsFolderByAbi) {
    AddLibrary();
    WriteProjectFile("ext/tool.jar", "jar");
    WriteProjectFile("native/armeabi/libx.so", "arm");
    WriteProjectFile("native/x86/libx.so", "x86");
    WriteProjectFile("plain/liby.so", "plain");
    // Four names, separated by commas and backslash n.
    AddDocument(u"package com.example.demo\n"
                u"  attr @安卓.外部库 = ext/tool.jar, native/armeabi/libx.so\\nplain/liby.so, ext/tool.zip\n"
                u"class 启动类 : AndroidActivity\n",
                "main.q");
    Generate();
    EXPECT_EQ(Read("libs/tool.jar"), "jar");
    // A library inside a known ABI folder keeps that folder under libs.
    EXPECT_EQ(Read("libs/armeabi/libx.so"), "arm");
    EXPECT_EQ(Read("libs/x86/libx.so"), "x86");
    // A native library outside any ABI folder goes to armeabi-v7a. A jar goes straight into libs.
    EXPECT_EQ(Read("libs/armeabi-v7a/liby.so"), "plain");
    // An extension that is neither jar nor so is refused with 88, the only error.
    EXPECT_TRUE(Has(Msg(88, u"@安卓.外部库", u"ext/tool.zip", u"zip")));
    EXPECT_EQ(sink_.errors, 1) << AllMessages();
}

TEST_F(OutputTest, MisplacedDocumentsAndPackageNames) {
    AddLibrary();
    AddDocument(u"package com.example.demo\nclass 启动类 : AndroidActivity\n", "main.q");
    // A package name without dots: message 209, and the class is not written.
    AddDocument(u"package nodots\nclass A\n", "b.q");
    // The class comes before the package line.
    AddDocument(u"class B\npackage late.pkg\n", "c.q");
    Generate();
    EXPECT_TRUE(Has(Msg(209, u"nodots")));
    // Message 75 carries the number 2.
    EXPECT_TRUE(Has(Msg(75, int32_t(2))));
    EXPECT_FALSE(Exists("src/nodots/A.java"));
    // The valid document is generated despite the other two.
    EXPECT_TRUE(Exists("src/com/example/demo/MainActivity.java"));
}

}  // namespace

// What the generation cannot make or copy is named with the system's
// reason: a folder that cannot be made (84), a configured folder that
// cannot be copied (85), a resource file that cannot be copied (95).
TEST_F(OutputTest, FailuresToMakeOrCopyNameTheSystemsReason) {
    AddLibrary();
    WriteProjectFile("img/pic.png", "main");
    AddDocument(u"package com.example.demo\n"
                u"class 启动类 : AndroidActivity\n"
                u"  const AndroidResDrawable pic = \"img/pic.png\"\n",
                "main.q");
    // the configured resources bring a plain file where the drawables' folder belongs
    WriteProjectFile("myres/drawable", "a file");
    settings_.SetValue(u"project.res_dir", u"myres");
    Generate();
    const std::u16string source = U16(project_ + "img/pic.png");
    const std::u16string copied = U16(android_ + "res/drawable/pic.png");
    // Message 95 names source and target, followed by a colon and the system's reason for a path
    // part that is not a folder.
    EXPECT_TRUE(Has(Msg(95, source.c_str(), copied.c_str()) + u": 路径中有一部分不是目录")) << AllMessages();

    // a configured folder that is not there
    settings_.SetValue(u"project.res_dir", u"没有的目录");
    Generate();
    // The reported path of the configured folder ends with a slash.
    const std::u16string missing = U16(project_ + "没有的目录/");
    EXPECT_TRUE(Has(Msg(85, missing.c_str(), U16(android_ + "res/").c_str()) + u": 文件或目录不存在"))
        << AllMessages();

    // the generated project's folder below a plain file
    WriteProjectFile("plain", "a file");
    // The output folder lies below a plain file, so it cannot be made, and message 84 carries the
    // system's reason.
    android_ = project_ + "plain/android/";
    Generate();
    EXPECT_TRUE(Has(Msg(84, U16(android_).c_str()) + u": 路径中有一部分不是目录")) << AllMessages();
}
