// What the tests that start the real IDE on the sample share: the IDE
// started on a command line of the test's and shut down at its end, and an
// element of a program document found by its kind and name.
#pragma once

#include <QCoreApplication>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ide/ui/mainframe.h"
#include "progdoc/prgelement.h"
#include "sampletest.h"

// The first element of that kind and name in a group or below it.
inline CPrgElement* FindNamed(CPrgElementGroup* group, int32_t type, const std::u16string& name) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == type && std::u16string(e->GetText()) == name) return e;
        for (int k = 0; k < 2; ++k)
            if (CPrgElement* found = FindNamed(e->GetChildGroup(k), type, name)) return found;
    }
    return nullptr;
}

class SampleIdeTest : public SampleTest {
protected:
    // Starts the IDE with the command line "tessor <args>". Call through
    // ASSERT_NO_FATAL_FAILURE.
    void StartIde(std::vector<std::string> args) {
        command_line_ = std::make_unique<CSampleCommandLine>(std::move(args));
        app_ = std::make_unique<CSampleApp>(command_line_->argc, command_line_->argv.data());
        ASSERT_TRUE(app_->Core().InitInstance(app_->GetArguments()));
        frame_ = app_->GetFrame();
        ASSERT_NE(frame_, nullptr);
    }
    // Lets the deferred deletions and the posted events run.
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Shuts the running IDE down (if one runs).
    void StopIde() {
        if (app_) app_->Shutdown();
        app_.reset();
        command_line_.reset();
        frame_ = nullptr;
    }
    void TearDown() override {
        StopIde();
        SampleTest::TearDown();
    }

    std::unique_ptr<CSampleCommandLine> command_line_;
    std::unique_ptr<CSampleApp> app_;
    CMainFrame* frame_ = nullptr;
};
