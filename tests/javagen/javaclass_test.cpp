// Golden texts of generated classes.
#include <gtest/gtest.h>

#include "javagen_support.h"

namespace {

TEST(JavaClassTest, MemberConstructorAndSum) {
    GeneratedProgram program;
    program.Add(u"package a.b\nclass public A\n  var public 整数 x\n  method public 整数 sum(整数 p, 整数 q)\n    返回(p + q)\n");
    program.Generate();
    EXPECT_EQ(program.Java(u"A"), "");
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});
}

}  // namespace
