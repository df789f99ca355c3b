// One Qt application for a whole test program, ended after the last test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

class CQtEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete app;
        app = nullptr;
    }
    static inline QApplication* app = nullptr;
};
// Registering at static initialisation lets gtest call TearDown after the last test, deleting the
// one shared application.
inline const auto* const g_qt_environment = ::testing::AddGlobalTestEnvironment(new CQtEnvironment);

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "codepad_tests";
    static char* argv[] = {name, nullptr};
    // Tests run on the offscreen platform unless the environment already names one.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!CQtEnvironment::app) CQtEnvironment::app = new QApplication(argc, argv);
    return *CQtEnvironment::app;
}
