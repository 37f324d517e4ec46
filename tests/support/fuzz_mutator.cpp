/*
 * Damages a corpus file by applying one to three random edits drawn from a generator the caller
 * seeds, so the same seed repeats the same mutants.
 */
#include "support/fuzz_mutator.h"

#include "support/test_support.h"

namespace korvane::test {

namespace {

std::string CorpusFolder()
{
    return std::string(KORVANE_TESTS_SOURCE_DIR) + "/fuzz_corpus";
}

std::string MutateOnce(std::string bytes, std::mt19937& random)
{
    // pick(n) is inclusive at both ends: it returns 0 to n.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    // On empty input the position is 0, so the inserting cases still work while the in-place cases
    // are skipped.
    const std::size_t at = bytes.empty() ? 0 : pick(bytes.size() - 1);
    static const char edges[] = { 0, 1, '\r', '\n', '[', ']', '=', ',', '-', '9', 127, char(128), char(255) };
    const char edge = edges[pick(sizeof edges - 1)];
    // pick(6) has seven outcomes: cases 0 to 5, plus the default, which inserts the edge byte.
    switch (pick(6)) {
    case 0:
        if (!bytes.empty())
            bytes[at] = char(bytes[at] ^ (1 << pick(7)));
        break;
    case 1:
        if (!bytes.empty())
            bytes[at] = edge;
        break;
    case 2:
        // The new length runs from 0 to the full size, so the cut may change nothing.
        bytes.resize(pick(bytes.size()));
        break;
    case 3:
        // substr and erase clip a count that runs past the end.
        bytes.insert(at, bytes.substr(at, pick(40)));
        break;
    case 4:
        bytes.erase(at, pick(12));
        break;
    case 5:
        bytes.insert(at, std::to_string(std::uniform_int_distribution<long long>(-3, 3000000000LL)(random)));
        break;
    default:
        bytes.insert(at, 1, edge);
        break;
    }
    return bytes;
}

} // namespace

std::string CorpusFile(const std::string& name)
{
    return ReadBytes(CorpusFolder() + "/" + name);
}

std::string Mutate(std::string bytes, std::mt19937& random)
{
    // random() % 3 is 0 to 2, giving one to three rounds.
    for (int n = 1 + int(random() % 3); n > 0; --n)
        bytes = MutateOnce(std::move(bytes), random);
    return bytes;
}

} // namespace korvane::test
