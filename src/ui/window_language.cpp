/*
 * Keeps at most one translator installed in the application. Each call first removes and deletes
 * the one installed before, then loads the new one from the program's resources.
 */
#include "ui/window_language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace korvane {

namespace {

constexpr const char* TranslationFolder = ":/i18n";
constexpr const char* TranslationName = "korvane";

std::unique_ptr<QTranslator>& InstalledTranslator()
{
    // A function-local static: the one slot that lasts between calls, made on first use.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool InstallWindowLanguage(const QString& language)
{
    std::unique_ptr<QTranslator>& installed = InstalledTranslator();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // An empty language falls back to the default QLocale.
    const QLocale locale = language.isEmpty() ? QLocale() : QLocale(language);
    auto translator = std::make_unique<QTranslator>();
    // On a failed load the function returns with no translator installed, since the old one is
    // already gone.
    if (!translator->load(locale, QString::fromLatin1(TranslationName), QStringLiteral("_"),
            QString::fromLatin1(TranslationFolder)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace korvane
