// The window's language: English captions and hints by default, the Czech translation when the
// locale (or the language asked for) is Czech.

#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/window_language.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Every caption, title and hint the window shows.
QStringList ShownTexts(const QWidget& window)
{
    // The window's own title is added first because findChildren returns only descendants, never
    // the window itself.
    QStringList texts { window.windowTitle() };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Every widget's tooltip is collected, whatever its kind, so hints are checked along with
        // captions.
        texts << widget->toolTip();
        // A widget that is none of the three kinds contributes only its tooltip.
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
    }
    // Widgets without a tooltip or caption leave empty strings, which are dropped so that the
    // checks below see only shown text.
    texts.removeAll(QString());
    return texts;
}

// W chooses both the type to look up and the text to read: a QGroupBox gives its title(), any
// other W must offer text().
template <typename W> QString TextOf(const QWidget& window, const char* name)
{
    const W* widget = window.findChild<W*>(QString::fromLatin1(name));
    // A missing widget fails the test yet still yields an empty string, so the comparison that
    // follows fails too rather than dereferencing null.
    EXPECT_TRUE(widget) << name;
    if constexpr (std::is_same_v<W, QGroupBox>)
        return widget ? widget->title() : QString();
    else
        return widget ? widget->text() : QString();
}

class WindowLanguageTest : public ::testing::Test {
protected:
    // Restoring the English locale and language after each test keeps a Czech test from leaking
    // its translation into the next one.
    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        InstallWindowLanguage(QStringLiteral("en"));
    }
    // Each test gets its own home folder, which is handed to MainWindow.
    TempDir home;
};

TEST_F(WindowLanguageTest, CaptionsAndHintsAreCleanEnglishByDefault)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // An empty name makes the language follow the default locale, and false means no translation
    // was installed.
    EXPECT_FALSE(InstallWindowLanguage({})) << "English needs no translation";
    MainWindow window(home.path());
    const QStringList texts = ShownTexts(window);
    // Any Czech letter with a diacritic in an English text means some of the translation leaked
    // through.
    const QRegularExpression czech(QStringLiteral("[áčďéěíňóřšťúůýžČŘŠŽ]"));
    for (const QString& text : texts) {
        EXPECT_FALSE(czech.match(text).hasMatch()) << text.toStdString();
        for (const char* typo :
            { "Tournaent", "doewn", "Bitpmap", "dalay", "Tournmt", "Favorit ", "nedokončný" })
            EXPECT_FALSE(text.contains(QString::fromUtf8(typo))) << text.toStdString();
    }
    EXPECT_EQ(TextOf<QAbstractButton>(window, "shutDownBox"), "Shut down PC");
    EXPECT_EQ(TextOf<QAbstractButton>(window, "errorPicturesBox"), "Error pictures");
    EXPECT_EQ(TextOf<QAbstractButton>(window, "playGameButton"), "Play game");
    EXPECT_TRUE(texts.contains("Brain list"));
    EXPECT_TRUE(texts.contains("Games per pair"));
    EXPECT_EQ(MoveCaption(3), "Move: 3");
}

TEST_F(WindowLanguageTest, ACzechLocaleShowsTodaysCzechCaptions)
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // ASSERT stops here because without an installed translation every Czech check below would
    // fail for the same reason.
    ASSERT_TRUE(InstallWindowLanguage({}));
    MainWindow window(home.path());
    EXPECT_EQ(
        window.windowTitle(), QString::fromUtf8("Korvane - organizátor turnaje AI v piškvorkách"));
    EXPECT_EQ(TextOf<QAbstractButton>(window, "paintBox"), "Kreslit");
    const QStringList texts = ShownTexts(window);
    for (const char* caption : { "Seznam AI", "Počet partií", "Značky kreslit", "jako prase",
             "Dohraj nedokončený turnaj" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(MoveCaption(3), "Tah: 3");
    // The controls keep their English texts: only what is shown is translated.
    EXPECT_EQ(window.controller().controls.paintBox.caption(), "Paint");

    // Asked for by name, English comes back.
    EXPECT_FALSE(InstallWindowLanguage(QStringLiteral("en")));
    // Installing English again changes MoveCaption's result at once, without building a new
    // window.
    EXPECT_EQ(MoveCaption(3), "Move: 3");
}

} // namespace
} // namespace korvane::test
