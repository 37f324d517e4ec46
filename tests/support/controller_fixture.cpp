/*
 * Reads a file of the home folder's "Test" tournament folder as a list of lines.
 */
#include "support/controller_fixture.h"

#include "platform/text_file.h"

namespace korvane::test {

std::vector<std::string> ControllerTest::TournamentFileLines(const std::string& name)
{
    std::vector<std::string> lines;
    ReadTextLines(home.file("Test/" + name), lines);
    return lines;
}

} // namespace korvane::test
