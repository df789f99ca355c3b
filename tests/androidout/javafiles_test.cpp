// The Java files of a checked program as the project generation writes them:
// every class gets the text it gets when the classes are generated one after
// another with one numbering of temporaries, and the messages come in the
// order of the classes and documents.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../android/progbuilder.h"
#include "../javagen/javagen_support.h"
#include "android/messages/pamessages.h"
#include "android/output/paoutputgen.h"

namespace {

namespace fs = std::filesystem;

// Two documents of one package. Win and Win2 name temporaries; Quiet and
// Quiet2 receive events nobody handles (121); the first document ends with
// a stray brace in its inline Java (109), reported after its classes.
constexpr const char16_t* kFirst =
    u"package a.b\nclass public Btn\n  method public event 整数 clicked(整数 n)\n"
    u"class public Win\n  var Btn ok\n  method receiver 整数 Btn_clicked(Btn src, 整数 n)\n    返回(n)\n"
    u"  method Btn make()\n    返回(ok)\n  method start\n    接收事件(make())\n    接收事件(make())\n"
    u"class public Quiet\n  method start(Btn b)\n    接收事件(b)\n"
    u"line @}\n";
constexpr const char16_t* kSecond =
    u"package a.b\nclass public Plain\n  var public 整数 x\n"
    u"class public Win2\n  var Btn ok\n  method receiver 整数 Btn_clicked(Btn src, 整数 n)\n    返回(0 - n)\n"
    u"  method Btn make()\n    返回(ok)\n  method start\n    接收事件(make())\n"
    u"class public Quiet2\n  method start(Btn b)\n    接收事件(b)\n";

std::u16string MessageText(int32_t number, const char16_t* argument = u"") {
    std::u16string text;
    gFormatWide(text, gGetBuildMessageText(number), argument);
    return text;
}

TEST(ProjectJavaFilesTest, EveryClassIsGeneratedAsInItsTurn) {
    char pattern[] = "/tmp/tessor-javafiles-XXXXXX";
    const std::string root = std::string(mkdtemp(pattern)) + "/";
    struct Removal {
        const std::string& folder;
        ~Removal() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removal{root};
    TestProgram program;
    program.Add(kFirst);
    program.Add(kSecond);
    ASSERT_EQ(program.Run(), 1) << ::testing::PrintToString(program.Reports());

    // The classes one after another, with one numbering, by their files.
    std::map<std::string, std::string> expected;
    CRecordingSink expected_sink;
    IMessageOuter* expected_holder = &expected_sink;
    int64_t temporaries = 1;
    JAVA_GEN_SERVICES services;
    services.sink_holder = &expected_holder;
    services.temporary_counter = &temporaries;
    gGenerateEveryClass(program.documents, services, [&expected](const CPrgElement* cls, const CJavaText& text) {
        std::string folder = gUtf16ToUtf8(cls->GetPackageElement()->GetCompilingData()->output_name.GetText());
        std::replace(folder.begin(), folder.end(), '.', '/');
        expected[folder + "/" + gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()) + ".java"] =
            gUtf16ToUtf8(text.GetText());
    });
    ASSERT_EQ(temporaries, 4);

    CRecordingSink sink;
    IMessageOuter* holder = &sink;
    const std::u16string project = gUtf8ToUtf16(root + "p/");
    const std::u16string android = gUtf8ToUtf16(root + "out/");
    fs::create_directories(root + "p");
    PA_OUTPUT_INPUT input;
    input.sink = &holder;
    input.documents = &program.documents;
    input.project_folder = project.c_str();
    input.android_folder = android.c_str();
    {
        CPAOutputGenerator generator(input);
        generator.Run();
        EXPECT_EQ(generator.name_counter, 4);
    }
    ASSERT_EQ(expected.size(), 6u);
    for (const auto& [file, text] : expected) {
        std::ifstream in(root + "out/src/" + file, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        EXPECT_EQ(read.str(), text) << file;
    }
    // The second window's temporary goes on from the first window's two.
    const auto second = std::find_if(expected.begin(), expected.end(), [](const auto& file) {
        return file.second.find("rg_Astart2 ()") != std::string::npos;
    });
    ASSERT_NE(second, expected.end());
    EXPECT_NE(second->second.find("rp_3 = "), std::string::npos) << second->second;

    // The messages of the classes and of the inline Java, in turn.
    std::vector<std::u16string> reported;
    for (const CRecordingSink::Message& message : sink.messages)
        if (message.text.find(u"Quiet") != std::u16string::npos || message.text == MessageText(109))
            reported.push_back(message.text);
    EXPECT_EQ(reported, (std::vector<std::u16string>{MessageText(121, u"Quiet"), MessageText(109),
                                                     MessageText(121, u"Quiet2")}));
}

}  // namespace
