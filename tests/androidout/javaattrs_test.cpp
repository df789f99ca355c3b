// The "@安卓" attributes that shape a class's Java text: the imports of the
// package and of each class ("@安卓.导入"), synchronised methods
// ("@安卓.同步") and the suffix texts of class and method headers
// ("@安卓.后缀文本"). The generated files are compiled by javac, which is
// what these attributes are for.
#include "outputfixture.h"
#include "tooltest.h"

namespace {

constexpr const char* kJavacTool = "/usr/bin/javac";

constexpr const char16_t* kAttributeProgram =
    u"package com.example.attrs\n"
    u"  attr @安卓.导入 = java.util.ArrayList\n"
    u"class public Lists\n"
    u"  attr @安卓.导入 = java.util.HashMap, java.util.concurrent.*\n"
    u"  attr @安卓.后缀文本 = \"implements Runnable\"\n"
    u"  line @public void run() { }\n"
    u"  line @HashMap<String, ArrayList<String>> map = new HashMap<String, ArrayList<String>>();\n"
    u"  line @ConcurrentHashMap<String, String> shared = new ConcurrentHashMap<String, String>();\n"
    u"  method public count\n"
    u"    attr @安卓.同步 = 真\n"
    u"    attr @安卓.后缀文本 = \"throws java.io.IOException\"\n"
    u"    line @if (map.isEmpty()) throw new java.io.IOException(\"empty\");\n"
    u"  method public plain\n"
    u"    attr @安卓.同步 = 假\n"
    u"class public Other\n"
    u"  line @ArrayList<String> names = new ArrayList<String>();\n";

class JavaAttributeTest : public OutputTest {
protected:
    JavaAttributeTest() { library_first_ = false; }
};

TEST_F(JavaAttributeTest, ImportsSynchronisedMethodsAndSuffixTextsCompile) {
    AddDocument(kAttributeProgram, "main.q");
    Generate();
    EXPECT_EQ(sink_.errors, 0) << AllMessages();
    const std::string lists = Read("src/com/example/attrs/Lists.java");
    const std::string other = Read("src/com/example/attrs/Other.java");
    // the package's imports in every class, a class's own only in its file
    EXPECT_NE(lists.find(Crlf("import java.util.ArrayList;\nimport java.util.HashMap;\n"
                              "import java.util.concurrent.*;\n\npublic class Lists implements Runnable  {\n")),
              std::string::npos)
        << lists;
    EXPECT_NE(other.find(Crlf("import java.util.ArrayList;\n\npublic class Other  {\n")), std::string::npos) << other;
    EXPECT_EQ(other.find("HashMap"), std::string::npos) << other;
    // "synchronized" is a modifier: Java wants it in front of the result type
    EXPECT_NE(lists.find("public synchronized void count () throws java.io.IOException  {"), std::string::npos)
        << lists;
    EXPECT_NE(lists.find("public void plain ()  {"), std::string::npos) << lists;

    if (access(kJavacTool, X_OK) != 0) GTEST_SKIP() << "javac is missing";
    const std::string classes = root_ + "classes";
    fs::create_directories(classes);
    std::string log;
    EXPECT_EQ(RunTool({kJavacTool, "-encoding", "UTF-8", "-nowarn", "-d", classes,
                       android_ + "src/com/example/attrs/Lists.java", android_ + "src/com/example/attrs/Other.java"},
                      log),
              0)
        << log;
    EXPECT_TRUE(fs::exists(classes + "/com/example/attrs/Lists.class"));
}

// Import lists: commas and line breaks separate (a comma at a line's end
// and the break are one separator); an empty part left is an empty name.
TEST_F(JavaAttributeTest, EmptyImportNamesAreReported) {
    AddDocument(u"package com.example.attrs\n"
                u"  attr @安卓.导入 = java.util.List,\\njava.util.Map\\n\\njava.util.Set\n"
                u"class public Lists\n"
                u"  attr @安卓.导入 = java.io.File,\n"
                u"class public Other\n"
                u"  attr @安卓.导入 = java.io.Reader,,java.io.Writer, 9bad\n",
                "main.q");
    Generate();
    EXPECT_EQ(Count(Msg(105, u"")), 2) << AllMessages();
    EXPECT_EQ(Count(Msg(105, u"9bad")), 1) << AllMessages();
    EXPECT_EQ(sink_.errors, 3) << AllMessages();
    EXPECT_NE(Read("src/com/example/attrs/Lists.java")
                  .find(Crlf("import java.util.List;\nimport java.util.Map;\nimport java.util.Set;\n"
                             "import java.io.File;\n\n")),
              std::string::npos);
    EXPECT_NE(Read("src/com/example/attrs/Other.java").find(Crlf("import java.io.Reader;\nimport java.io.Writer;\n\n")),
              std::string::npos);
}

}  // namespace
