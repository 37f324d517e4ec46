/*
 * Supplies the helpers the test brains share: numeric knobs read from the environment, sleeping,
 * memory held resident, and the part name taken from the program path.
 */
#include "test_environment.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace korvane::brain {

long long environmentNumber(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
        return fallback;
    const std::string_view view(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The whole text must be a decimal integer: "250" gives 250 and "-5" gives -5, while "",
    // "12ms", " 5" or a value beyond long long give the fallback.
    if (view.empty() || error != std::errc() || end != view.data() + view.size())
        return fallback;
    return value;
}

void sleepMs(long long milliseconds)
{
    // Zero and negative durations return at once, so a negative knob acts as no pause.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::vector<char> touchMemory(long long megabytes)
{
    constexpr std::size_t kPage = 4096;
    std::vector<char> block;
    if (megabytes <= 0)
        return block;
    block.resize(static_cast<std::size_t>(megabytes) * 1024 * 1024);
    // One write per 4096-byte page makes each page resident; the values are never read.
    for (std::size_t i = 0; i < block.size(); i += kPage)
        block[i] = static_cast<char>(1 + i / kPage % 127);
    return block;
}

std::string behaviourName(std::string_view programPath, std::string_view prefix)
{
    std::string name = std::filesystem::path(programPath).filename().string();
    constexpr std::string_view kExe = ".exe";
    // The suffix is dropped only when something precedes it.
    if (name.size() > kExe.size() && name.ends_with(kExe))
        name.resize(name.size() - kExe.size());
    // With the prefix "pbrain-test", the names "pbrain-tester", "pbrain-test-" and any name
    // without the prefix all give an empty text.
    if (!name.starts_with(prefix) || name.size() <= prefix.size() + 1 || name[prefix.size()] != '-')
        return {};
    return name.substr(prefix.size() + 1);
}

} // namespace korvane::brain
