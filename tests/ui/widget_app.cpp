// The widget tests need a QApplication before any test makes a plain QCoreApplication.

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class WidgetAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            return;
        // Run without a display also outside CTest.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "korvane-ui-tests";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetAppEnvironment);

} // namespace
