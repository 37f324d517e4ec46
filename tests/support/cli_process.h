#pragma once

// Runs the headless organiser as a separate process the way a server or CI does: no display,
// no terminal, standard input closed, output captured; the built brains are on its PATH.

#include "support/test_support.h"

#include <QStringList>
#include <string>

namespace korvane::test {

struct CliResult {
    int exitCode = -1; // -1: crashed or did not finish in time
    std::string out;
    std::string err;
};

// With a non-empty home, "--home HOME" is added to the arguments. The program and the brains
// come from binDir, by default the built ones.
CliResult RunCli(QStringList args, const std::string& home = {}, int timeoutMs = 120000,
    const std::string& binDir = BinDir());

// The last line of a text, without its line end.
std::string LastLine(const std::string& text);

// The ranking and the cross table a tournament printed at its end, without the rows of think
// times: a record keeps each think time in whole milliseconds only, so a replay's differ.
std::string FinalTables(const std::string& out);

} // namespace korvane::test
