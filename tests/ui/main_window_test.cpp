#include "support/test_support.h"
#include "ui/main_window.h"

#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

void EnsureWidgetApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "korvane-ui-tests";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv);
}

TEST(MainWindowTest, StartsAndClosesCleanlySavingTheSettings)
{
    EnsureWidgetApp();
    TempDir home;
    {
        MainWindow window(home.path());
        window.show();
        EXPECT_EQ(window.windowTitle().toStdString(), "Korvane - organizátor turnaje AI v piškvorkách");
        EXPECT_GE(window.minimumWidth(), 800);
        EXPECT_GE(window.minimumHeight(), 600);
        PumpEvents(50);
        EXPECT_TRUE(window.controller().controls.chbxMem.checked()) << "start-up timer ran";
        EXPECT_TRUE(window.close());
    }
    EXPECT_TRUE(std::filesystem::exists(home.file("Brondel.cfg")));
    EXPECT_TRUE(std::filesystem::exists(home.file("List.cfg")));
}

} // namespace
} // namespace korvane::test
