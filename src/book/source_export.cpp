/*
 * Turns a book into the text of a Pascal unit. The unit has a fixed head, then one with-block per
 * opening that sets the frame, next move and counters and adds each stone, then the closing lines.
 * Every line ends in CR LF. ExportSource writes the text through WriteFileAtomically.
 */
#include "book/source_export.h"

#include "core/text_util.h"
#include "platform/text_file.h"

namespace korvane {

namespace {

std::string UnitLine(const std::string& path)
{
    // The whole path is searched, folders included, without regard to case. OPENNINGS_1 is tested
    // first, so a path containing both names gives unit Opennings_1.
    const std::string upper = ToUpperAscii(path);
    if (upper.find("OPENNINGS_1") != std::string::npos)
        return "unit Opennings_1;";
    if (upper.find("OPENNINGS_2") != std::string::npos)
        return "unit Opennings_2;";
    return "unit Opennings_XXX;";
}

void AddHead(std::vector<std::string>& lines, const std::string& path)
{
    const char* procedure = "procedure FillOpenning( ob : TOpenning_Book );";
    // The procedure header appears twice, once under interface and once under implementation.
    lines.insert(lines.end(),
        { UnitLine(path), "", "interface", "", "uses SysUtils,  Windows, Classes, Math, Opennings;",
            "", procedure, "", "implementation", "", procedure, "var", "  o : TOpenning;",
            "begin" });
}

void AddStones(std::vector<std::string>& lines, const char* list, const SideStones& moves)
{
    for (const StoneCoord& stone : moves)
        lines.push_back(StrFormat("      %s.Add(TOCoord.Create(%d,%d));", list, stone.X, stone.Y));
}

void AddOpening(std::vector<std::string>& lines, const BookOpening& o)
{
    // Each opening is preceded by a separator comment: "//" followed by 49 asterisks.
    lines.push_back("//" + std::string(49, '*'));
    lines.push_back("  o:=Topenning.Create;");
    lines.push_back("  with o do");
    lines.push_back("    begin");
    lines.push_back(StrFormat("      F.MaxX:=%d;", o.frame.MaxX));
    lines.push_back(StrFormat("      F.MaxY:=%d;", o.frame.MaxY));
    lines.push_back(StrFormat("      F.MovesCount:=%d;", o.frame.MovesCount));
    lines.push_back(StrFormat("      OResult.X:=%d;", o.nextMove.X));
    lines.push_back(StrFormat("      OResult.Y:=%d;", o.nextMove.Y));
    // The unit's fields are signed 32-bit, as the brain reads them.
    lines.push_back(StrFormat("      OResult.Victory:=%d;", std::int32_t(o.nextMove.wins)));
    // Like Victory, a counter above 2147483647 prints negative: 4294967295 becomes -1.
    lines.push_back(StrFormat("      OResult.Lose:=%d;", std::int32_t(o.nextMove.losses)));
    AddStones(lines, "MyMoves", o.ownerStones);
    AddStones(lines, "HisMoves", o.opponentStones);
    lines.push_back("    end;");
    lines.push_back("  ob.Add(o);");
}

} // namespace

std::string BookSourceText(const OpeningBook& book, const std::string& path)
{
    std::vector<std::string> lines;
    AddHead(lines, path);
    for (const BookOpening& opening : book)
        AddOpening(lines, opening);
    // "end;" closes the procedure's begin and "end." closes the unit.
    lines.insert(lines.end(), { "end;", "", "end." });
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

void ExportSource(const OpeningBook& book, const std::string& path)
{
    WriteFileAtomically(path, BookSourceText(book, path));
}

} // namespace korvane
