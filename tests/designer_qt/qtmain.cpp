// One QApplication for every test of the binary (offscreen).
#include <QApplication>

#include <gtest/gtest.h>

namespace {
// Creates a QApplication before the first test unless one exists, and deletes only the one it
// created.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // argc and argv are static so they outlive the QApplication, which keeps references to
        // them.
        static int argc = 1;
        static char name[] = "designer_qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};
// Registered during static initialisation; gtest takes ownership of the environment.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
