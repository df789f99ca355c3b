// The compiling data made ahead for the member-declaration check: each
// record handed out is a fresh one of its own, also once the records made
// ahead are used up or the reserve is closed; what is not taken is freed
// (the sanitizer run finds a record left behind).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "android/precompile/datareserve.h"
#include "progdoc/compilingdata.h"

namespace {

bool IsFresh(const CPrgElementCompilingData& data) {
    return data.flags == 0 && data.basic_type == -1 && !data.class_type && !data.base_class &&
           data.const_class_type == -1 && data.statement_kind == -1 && data.output_name.IsTextEmpty() &&
           data.referenced.GetLength() == 0 && !data.owned_object;
}

TEST(CompilingDataReserveTest, HandsOutFreshRecordsOfTheirOwn) {
    struct Case {
        const char* name;
        int64_t made_ahead;
        int taken_before_close;
        int taken_after_close;
        int64_t makers;  // 0: as the processors allow
    };
    const Case cases[] = {
        {"more taken than made ahead", 5000, 12000, 3, 0},
        {"fewer taken, the rest freed", 50000, 700, 2, 0},
        {"too few to make ahead", 10, 40, 1, 0},
        {"closed at once", 20000, 0, 1, 0},
        // several makers hand over chunks side by side, whatever the machine
        {"four makers, all taken and more", 40000, 41000, 2, 4},
        {"three makers, closed midway", 60000, 9000, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPrgElementCompilingData*> taken;
        {
            CCompilingDataReserve reserve(c.made_ahead, c.makers);
            for (int i = 0; i < c.taken_before_close; ++i) taken.push_back(reserve.Take());
            reserve.Close();
            for (int i = 0; i < c.taken_after_close; ++i) taken.push_back(reserve.Take());
        }
        std::set<CPrgElementCompilingData*> distinct(taken.begin(), taken.end());
        EXPECT_EQ(distinct.size(), taken.size());
        for (CPrgElementCompilingData* data : taken) {
            EXPECT_TRUE(IsFresh(*data));
            data->output_name.SetText(u"rg_used");  // each is the caller's to change
            gDestroy(data);
        }
    }
}

}  // namespace
