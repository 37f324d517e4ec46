#pragma once

// The window's language. Its captions and hints are written in English; a translation built
// into the program (Czech today) replaces them when the language asks for it. Main thread only.

#include <QString>

namespace korvane {

// Installs the translation of the language ("cs", "en"), or of the default locale (the system's
// unless set otherwise) when the language is empty, in place of the one installed before; false
// when the program has none for it (English then, which needs none). Windows made afterwards
// show it.
bool InstallWindowLanguage(const QString& language);

} // namespace korvane
