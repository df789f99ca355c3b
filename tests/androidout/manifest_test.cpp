// The manifest of the generated project, and the writers it shares.
#include "outputfixture.h"
#include "tooltest.h"

namespace {

// Outline shared by several tests: a package asking for INTERNET with a minimum level of 14, and
// the start class 启动类, which the fixture renames MainActivity in every output.
constexpr const char16_t* kMainProgram =
    u"package com.example.demo\n"
    u"  attr @安卓.权限需求 = INTERNET\n"
    u"  attr @安卓.系统需求 = 14\n"
    u"class 启动类 : AndroidActivity\n";

// The expected text is built from shared head and tail pieces and passed through Crlf, because the
// manifest is written with CRLF line ends. The short name INTERNET comes out as
// android.permission.INTERNET, the label is the fixture's caption 演示, and with no target
// configured the target level is 24.
TEST_F(OutputTest, ReleaseManifestIsExactlyTheExpectedText) {
    AddLibrary();
    AddDocument(kMainProgram, "main.q");
    // Both version settings are written verbatim: code 2 and name 2.1 appear unchanged in the
    // manifest.
    settings_.SetValue(u"project.app_ver_number", u"2");
    settings_.SetValue(u"project.app_ver_name", u"2.1");
    Generate();
    // AllMessages is streamed only so that a failure shows every recorded message.
    EXPECT_EQ(sink_.errors, 0) << AllMessages();
    EXPECT_EQ(Read("AndroidManifest.xml"),
              Crlf(kManifestHead +
                   "        android:versionCode=\"2\"\n"
                   "        android:versionName=\"2.1\"\n"
                   "        package=\"com.example.demo\">\n"
                   "    <uses-sdk android:minSdkVersion=\"14\" android:targetSdkVersion=\"24\" />\n"
                   "    <uses-permission android:name=\"android.permission.INTERNET\" />\n"
                   "    <application android:icon=\"@drawable/qinapp\" android:label=\"演示\">\n"
                   "        <activity android:name=\".MainActivity\"\n" +
                   kManifestStartActivityEnd));
    // The default icon went into its qualified folder.
    EXPECT_TRUE(Exists("res/drawable-hdpi/qinapp.png"));
}

// The manifest always names the target level: Android takes the minimum
// for a missing target, and current versions refuse apps targeting less
// than 23. A minimum above the configured target raises it, with a warning.
TEST_F(OutputTest, UsesSdkAlwaysCarriesTheTargetLevel) {
    // No version setting is made in this test, so the defaults, code 1 and name 1.0, head every
    // case.
    const std::string head = kManifestHead +
        "        android:versionCode=\"1\"\n"
        "        android:versionName=\"1.0\"\n"
        "        package=\"com.example.demo\">\n";
    const std::string tail =
        "    <application android:icon=\"@drawable/qinapp\" android:label=\"演示\">\n"
        "        <activity android:name=\".MainActivity\"\n" +
        kManifestStartActivityEnd;
    // Each case gives the outline's minimum level, the configured target, the uses-sdk line
    // expected and the number of warnings. For example, minimum 30 with target 24 raises the
    // target to 30 and warns once. Target 19 becomes 23 without a warning. Text that is no level,
    // such as 24x or an empty string, falls back to 24.
    struct Case {
        const char16_t* minimum;  // "@安卓.系统需求", null: none (level 1)
        const char16_t* target;   // "project.target_sdk_version", null: not set
        const char* uses_sdk;
        int warnings;
    } cases[] = {
        {nullptr, nullptr, "    <uses-sdk android:targetSdkVersion=\"24\" />\n", 0},
        {u"14", nullptr, "    <uses-sdk android:minSdkVersion=\"14\" android:targetSdkVersion=\"24\" />\n", 0},
        {u"30", u"24", "    <uses-sdk android:minSdkVersion=\"30\" android:targetSdkVersion=\"30\" />\n", 1},
        {u"24", u"24", "    <uses-sdk android:minSdkVersion=\"24\" android:targetSdkVersion=\"24\" />\n", 0},
        {nullptr, u"28", "    <uses-sdk android:targetSdkVersion=\"28\" />\n", 0},
        // a level below 23 or text that is no level, edited into the project file
        {nullptr, u"19", "    <uses-sdk android:targetSdkVersion=\"23\" />\n", 0},
        {u"9", u"24x", "    <uses-sdk android:minSdkVersion=\"9\" android:targetSdkVersion=\"24\" />\n", 0},
        {nullptr, u"", "    <uses-sdk android:targetSdkVersion=\"24\" />\n", 0},
    };
    // Every case starts afresh. Documents are released, the output folder is removed and the
    // counters are cleared. Without the removal, the writer would refuse to replace the previous
    // case's manifest. Without the clearing, the warning and error counts would add up across
    // cases.
    for (const Case& c : cases) {
        std::u16string program = u"package com.example.demo\n";
        if (c.minimum) program += std::u16string(u"  attr @安卓.系统需求 = ") + c.minimum + u"\n";
        program += u"class 启动类 : AndroidActivity\n";
        documents_.ReleaseAll();
        fs::remove_all(android_);
        sink_.messages.clear();
        sink_.warnings = sink_.errors = 0;
        AddLibrary();
        AddDocument(program, "main.q");
        // An empty string rather than no call, so a target set by an earlier case cannot carry
        // over into this one.
        settings_.SetValue(u"project.target_sdk_version", c.target ? c.target : u"");
        Generate();
        // The label names the case in every failed expectation, since all cases share one test.
        const std::string label = std::string("minimum ") + (c.minimum ? U8(c.minimum) : "none") + ", target " +
                                  (c.target ? U8(c.target) : "unset");
        EXPECT_EQ(sink_.errors, 0) << label << "\n" << AllMessages();
        EXPECT_EQ(Read("AndroidManifest.xml"), Crlf(head + c.uses_sdk + tail)) << label;
        EXPECT_EQ(sink_.warnings, c.warnings) << label << "\n" << AllMessages();
        if (c.warnings) {
            std::u16string warning;
            // Only the minimum-30, target-24 case expects a warning, so the arguments 30, 24 and
            // 30 are fixed to that case.
            gFormatWide(warning, kTargetApiRaisedWarning, 30, 24, 30);
            EXPECT_TRUE(Has(warning)) << AllMessages();
        }
    }
}

// Permissions that Android grants only at run time are asked for by the
// start-up window when it is first shown: its class overrides the base
// library window's list of them. Other windows, and programs declaring only
// permissions granted at installation, get nothing.
TEST_F(OutputTest, TheStartWindowListsThePermissionsToAskForAtRunTime) {
    AddLibrary();
    // The permission attribute stands at three levels. CAMERA is named twice, in full at the
    // package and short on the start class. INTERNET is granted at installation and OWN is outside
    // the android.permission names. READ_CONTACTS is declared only by the second window.
    AddDocument(u"package com.example.demo\n"
                u"  attr @安卓.权限需求 = INTERNET, android.permission.CAMERA\n"
                u"class 启动类 : AndroidActivity\n"
                u"  attr @安卓.权限需求 = RECORD_AUDIO, CAMERA, com.example.permission.OWN\n"
                u"class 第二窗口 : AndroidActivity\n"
                u"  attr @安卓.权限需求 = READ_CONTACTS\n",
                "main.q");
    // The expected list keeps CAMERA once and leaves out INTERNET and OWN. It also holds
    // READ_CONTACTS, although that is declared by the other window.
    Generate();
    EXPECT_EQ(sink_.errors, 0) << AllMessages();
    // every declared permission of the dangerous groups, in the manifest's order
    EXPECT_EQ(Read("src/com/example/demo/MainActivity.java"),
              Crlf(kDemoJavaHead +
                   "class MainActivity extends qinglan.android.AndroidActivity  {\n"
                   "    public MainActivity ()  { }\n"
                   "    protected qinglan.android.LinearLayoutView rp_1;\n"
                   "    @Override\n"
                   "    public qinglan.android.WindowContainer GetAndroidActivityContainer () {\n"
                   "        return rp_1;\n"
                   "    }\n"
                   "    @Override\n"
                   "    protected boolean onInitAndroidActivity () {\n"
                   "        ms_blMainActivityLoaded = true;\n"
                   "        if (super.onInitAndroidActivity () == false)\n"
                   "            return false;\n"
                   "        setContentView (R.layout.mainactivity);\n"
                   "        rp_1 = new qinglan.android.LinearLayoutView ((LinearLayout)findViewById (R.id.mainactivity));\n"
                   "        return true;\n"
                   "    }\n"
                   "    @Override\n"
                   "    protected String[] GetAndroidRuntimePermissions () {\n"
                   "        return new String[] {\"android.permission.CAMERA\", \"android.permission.RECORD_AUDIO\", "
                   "\"android.permission.READ_CONTACTS\"};\n"
                   "    }\n"
                   "}\n"));
    // The second window declares a run-time permission too, yet gets no override of the list.
    EXPECT_EQ(Read("src/com/example/demo/SecondWindow.java").find("GetAndroidRuntimePermissions"), std::string::npos);
    // The run-time list does not replace the manifest entry: CAMERA is still declared there.
    EXPECT_NE(Read("AndroidManifest.xml").find("<uses-permission android:name=\"android.permission.CAMERA\" />"),
              std::string::npos);

    // Second run in the same test: documents and output are cleared, and a program asking only for
    // INTERNET gets no override at all.
    documents_.ReleaseAll();
    fs::remove_all(android_);
    AddLibrary();
    AddDocument(u"package com.example.demo\n  attr @安卓.权限需求 = INTERNET\nclass 启动类 : AndroidActivity\n", "main.q");
    Generate();
    EXPECT_EQ(Read("src/com/example/demo/MainActivity.java").find("GetAndroidRuntimePermissions"), std::string::npos);
}

TEST(RuntimePermissionTest, OnlyTheDangerousGroupsByFullName) {
    // Every group is matched only by its full android.permission name.
    for (const char16_t* name : {u"android.permission.CAMERA", u"android.permission.ACCESS_FINE_LOCATION",
                                 u"android.permission.READ_CONTACTS", u"android.permission.WRITE_EXTERNAL_STORAGE",
                                 u"android.permission.RECORD_AUDIO", u"android.permission.CALL_PHONE",
                                 u"android.permission.SEND_SMS", u"android.permission.READ_CALENDAR",
                                 u"android.permission.BODY_SENSORS"})
        EXPECT_TRUE(gIsRuntimePermission(name)) << U8(name);
    // Short names, a different letter case, another namespace and the empty text are all refused.
    for (const char16_t* name : {u"android.permission.INTERNET", u"android.permission.VIBRATE", u"CAMERA",
                                 u"android.permission.camera", u"com.example.permission.CAMERA", u""})
        EXPECT_FALSE(gIsRuntimePermission(name)) << U8(name);
}

TEST(ResourceTextTest, EscapesAsTheResourceCompilerReadsThem) {
    // Each text is first escaped as C text and then for the resource compiler. In the third case,
    // the backslash becomes two backslashes and the newline becomes backslash n. The characters &,
    // <, >, the double quote and @ get a backslash before their XML entity or before themselves.
    struct Case {
        const char16_t* text;
        const char16_t* escaped;
    } cases[] = {
        {u"A&B<C> @x", u"A\\&amp;B\\&lt;C\\&gt; \\@x"},
        {u"say \"hi\"", u"say \\&quot;hi\\&quot;"},
        {u"a\\b\nc", u"a\\\\b\\nc"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gEscapeResourceText(gEscapeCText(c.text).c_str()), c.escaped) << U8(c.text);
    // The plain attribute escape differs from the resource one: it uses entities without
    // backslashes and leaves @ alone.
    EXPECT_EQ(gEscapeXmlAttribute(u"@a&b<c>\"d\""), u"@a&amp;b&lt;c&gt;&quot;d&quot;");
}

// Caption and version name carry characters that would otherwise end the attribute or be read as a
// reference. Both reach the manifest with the resource escaping shown in the test above.
TEST_F(OutputTest, LabelAndVersionNameStayInsideTheirAttributes) {
    AddLibrary();
    AddDocument(kMainProgram, "main.q");
    settings_.SetValue(u"project.app_caption", u"A&B<C> @x");
    settings_.SetValue(u"project.app_ver_name", u"1.0 \"beta\"");
    Generate();
    const std::string manifest = Read("AndroidManifest.xml");
    EXPECT_NE(manifest.find("android:label=\"A\\&amp;B\\&lt;C\\&gt; \\@x\">"), std::string::npos) << manifest;
    // The trailing CRLF proves that the escaped quotes did not end the versionName attribute
    // early.
    EXPECT_NE(manifest.find("android:versionName=\"1.0 \\&quot;beta\\&quot;\"\r\n"), std::string::npos) << manifest;
}

TEST_F(OutputTest, VersionNameDefaultsToTheCodeAndDebugCodesCountSeconds) {
    AddLibrary();
    AddDocument(kMainProgram, "main.q");
    settings_.SetValue(u"project.app_ver_number", u"3");
    Generate();
    const std::string manifest = Read("AndroidManifest.xml");
    // With only the code set to 3, the name becomes 3.0.
    EXPECT_NE(manifest.find("android:versionCode=\"3\"\r\n        android:versionName=\"3.0\""), std::string::npos);

    // A debug build an hour after the fixed instant.
    release_ = false;
    // clock_ is a plain function pointer, so only a lambda without captures fits. The added term
    // is the hour the test's comment names, 3600 seconds at ten million ticks each.
    clock_ = [] { return int64_t(131437148780464467LL + 3600LL * 10000000LL); };
    Generate();
    EXPECT_NE(Read("AndroidManifest.xml").find("android:versionCode=\"3600\""), std::string::npos);
    // At the fixed instant itself the code is 0. One hour plus 9999999 ticks, just short of
    // another second, still gives 3600, so partial seconds are dropped.
    EXPECT_EQ(gDebugVersionCode(131437148780464467LL), 0);
    EXPECT_EQ(gDebugVersionCode(131437148780464467LL + 3600LL * 10000000LL + 9999999), 3600);
    // A clock at zero, before the fixed instant, gives 0. So does a clock 2^31 seconds after it,
    // where the count no longer fits a positive 32-bit code.
    EXPECT_EQ(gDebugVersionCode(0), 0);
    EXPECT_EQ(gDebugVersionCode(131437148780464467LL + (int64_t(1) << 31) * 10000000LL), 0);
}

TEST_F(OutputTest, ExtraEntriesServicesAndAnExistingManifest) {
    AddLibrary();
    // Entries are separated by backslash n. theme is given twice, launchMode asks for standard,
    // and screenOrientation holds both @ and &. The service's entries are one that starts with a
    // digit and one without a value.
    AddDocument(u"package com.example.demo\n"
                u"class 启动类 : AndroidActivity\n"
                u"  attr @安卓.附加清单 = theme = \"a\"\\ntheme=b\\nlaunchMode = standard\\nscreenOrientation = @x&y\n"
                u"class Sync : AndroidService\n"
                u"  attr @安卓.附加清单 = 9bad\\nexported\n",
                "main.q");
    Generate();
    const std::string manifest = Read("AndroidManifest.xml");
    // The later theme wins, and the @ is kept while the & becomes &amp;. The start window keeps
    // launchMode singleTask although the entry asks for standard.
    EXPECT_NE(manifest.find("        <activity android:name=\".MainActivity\"\r\n"
                            "                android:screenOrientation=\"@x&amp;y\"\r\n"
                            "                android:theme=\"b\"\r\n"
                            "                android:label=\"演示\"\r\n"
                            "                android:launchMode=\"singleTask\">\r\n"),
              std::string::npos)
        << manifest;
    // Both bad entries are dropped with a message, so the service element carries no attributes.
    EXPECT_NE(manifest.find("        <service android:name=\".Sync\">\r\n        </service>\r\n"), std::string::npos)
        << manifest;
    // Services are written before activities in the manifest.
    EXPECT_LT(manifest.find("<service"), manifest.find("<activity"));
    EXPECT_TRUE(Has(Msg(200, u"@安卓.附加清单", u"9bad")));
    EXPECT_TRUE(Has(Msg(201, u"@安卓.附加清单", u"exported")));

    // The writer never replaces a file.
    const std::u16string path = U16(android_ + "AndroidManifest.xml");
    // Writing over the manifest the run just made returns false and reports message 103 naming the
    // path. The file is left byte for byte as it was.
    EXPECT_FALSE(gWriteUtf8File(u"x", path.c_str(), &sink_holder_, nullptr));
    EXPECT_TRUE(Has(Msg(103, path.c_str())));
    EXPECT_EQ(Read("AndroidManifest.xml"), manifest);
}

TEST_F(OutputTest, Utf8WriterWarnsOnABrokenTextAndSkipsAnEmptyOne) {
    fs::create_directories(android_);
    const std::u16string path = U16(android_ + "a.txt");
    // 0xD800 is a lone high surrogate, so the text cannot be turned into UTF-8 as it stands.
    const char16_t broken[] = {u'a', char16_t(0xD800), u'b', 0};
    // The broken unit is dropped and the rest written, so the call still succeeds, with one
    // warning, message 66.
    EXPECT_TRUE(gWriteUtf8File(broken, path.c_str(), &sink_holder_, nullptr));
    EXPECT_EQ(Read("a.txt"), "ab");
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].kind, MESSAGE_KIND_WARNING);
    EXPECT_EQ(sink_.messages[0].text, Msg(66, path.c_str()));
    const std::u16string empty = U16(android_ + "empty.txt");
    // An empty text writes no file and returns false, yet reports nothing.
    EXPECT_FALSE(gWriteUtf8File(u"", empty.c_str(), &sink_holder_, nullptr));
    EXPECT_FALSE(Exists("empty.txt"));
}

// The Java files are written beside the generation, in the order they were
// handed over, while the generation's messages wait: each write's messages
// then stand where the write was asked for, as if it had been written at
// once. A file already there (also one an earlier write of the same run
// made) is refused, a broken text warned of, a failed write reported.
TEST_F(OutputTest, TheFileWriterReportsEachWriteInItsPlace) {
    fs::create_directories(android_);
    // A file that exists before the writer starts, so the first write to it is refused.
    std::ofstream(android_ + "there.java") << "before";
    const std::u16string there = U16(android_ + "there.java"), fresh = U16(android_ + "a.java"),
                         missing = U16(android_ + "没有/b.java");
    const char16_t broken[] = {u'a', char16_t(0xD800), u'b', 0};
    {
        // The writer is scoped to this block so it is gone before the recorded messages are read
        // below.
        CGeneratedFileWriter writer(&sink_holder_);
        // Messages sent through this holder are queued by the writer, in order among the writes'
        // own reports, instead of reaching sink_ at once.
        IMessageOuter* const* sink = writer.GetSinkHolder();
        (*sink)->OutputMessage(nullptr, MESSAGE_KIND_WARNING, u"first");
        writer.WriteUtf8File(u"x", there.c_str(), nullptr);
        (*sink)->OutputMessage(nullptr, MESSAGE_KIND_INFORMATION, u"second");
        // The broken text is written as ab with warning 66. The later write to the same path is
        // then refused with 103, although this run made the file.
        writer.WriteUtf8File(broken, fresh.c_str(), nullptr);
        // The folder 没有 does not exist. The write reports 104 followed by the system's reason and
        // does not create the folder.
        writer.WriteUtf8File(u"y", missing.c_str(), nullptr);
        // The empty text produces neither a file nor a message, so nothing for it appears in the
        // expected list.
        writer.WriteUtf8File(u"", U16(android_ + "empty.java").c_str(), nullptr);
        (*sink)->OutputMessage(nullptr, MESSAGE_KIND_ERROR, u"third");
        writer.WriteUtf8File(u"z", fresh.c_str(), nullptr);
        // Before Finish, nothing at all has reached the sink.
        EXPECT_TRUE(sink_.messages.empty());
        // Finish releases the queued messages in the order the calls were made.
        writer.Finish();
    }
    std::vector<std::u16string> texts;
    for (const auto& m : sink_.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"first", Msg(103, there.c_str()), u"second", Msg(66, fresh.c_str()),
                                                  Msg(104, missing.c_str()) + u": 文件或目录不存在", u"third",
                                                  Msg(103, fresh.c_str())}));
    EXPECT_EQ(Read("there.java"), "before");
    EXPECT_EQ(Read("a.java"), "ab");
    EXPECT_FALSE(Exists("empty.java"));
    EXPECT_FALSE(Exists("没有"));
}

// Files of many folders, each path asked for twice with other folders'
// writes between: the writes go on side by side, yet the first write of a
// path is the one that makes it and the second is refused in its place.
TEST_F(OutputTest, TheFileWriterKeepsTheOrderOfWritesToOnePath) {
    // 24 folders of three files each, 72 paths in all.
    constexpr int kFolders = 24;
    std::vector<std::string> files;
    std::vector<std::u16string> paths, expected;
    for (int k = 0; k < kFolders; ++k) {
        const std::string folder = "p" + std::to_string(k) + "/";
        fs::create_directories(android_ + folder);
        for (int f = 0; f < 3; ++f) {
            files.push_back(folder + "C" + std::to_string(f) + ".java");
            paths.push_back(U16(android_ + files.back()));
        }
    }
    {
        CGeneratedFileWriter writer(&sink_holder_);
        IMessageOuter* const* sink = writer.GetSinkHolder();
        for (size_t i = 0; i < paths.size(); ++i) {
            // The first write of each path, always with the text first.
            writer.WriteUtf8File(u"first", paths[i].c_str(), nullptr);
            // the same path again three writes later, and a message between
            if (i >= 3) {
                // The path written three steps earlier is asked for again. Its first write is
                // already queued before it, so this one must be refused with 103.
                writer.WriteUtf8File(u"second", paths[i - 3].c_str(), nullptr);
                expected.push_back(Msg(103, paths[i - 3].c_str()));
            }
            const std::u16string note = u"note " + U16(std::to_string(i));
            (*sink)->OutputMessage(nullptr, MESSAGE_KIND_INFORMATION, note.c_str());
            expected.push_back(note);
        }
        writer.Finish();
    }
    std::vector<std::u16string> texts;
    for (const auto& m : sink_.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, expected);
    // No second write ever replaced a first one, whatever order the writes ran in.
    for (const std::string& file : files) EXPECT_EQ(Read(file), "first") << file;
}

}  // namespace
