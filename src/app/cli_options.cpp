#include "app/cli_options.h"

#include <functional>
#include <map>

namespace korvane {

namespace {

struct OptionSpec {
    bool takesValue;
    std::function<bool(CliOptions&, const std::string&)> apply;
    const char* help;
};

const std::map<std::string, OptionSpec>& OptionTable()
{
    static const std::map<std::string, OptionSpec> table {
        { "--help", { false, [](CliOptions& o, const std::string&) { o.help = true; return true; },
                        "show this text" } },
        { "--home", { true, [](CliOptions& o, const std::string& v) { o.home = v; return !v.empty(); },
                        "DIR  the organiser's home folder (default: the current directory)" } },
    };
    return table;
}

const std::vector<std::string>& Commands()
{
    static const std::vector<std::string> commands {};
    return commands;
}

} // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error)
{
    CliOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto spec = OptionTable().find(arg);
        if (spec != OptionTable().end()) {
            std::string value;
            if (spec->second.takesValue) {
                if (i + 1 >= args.size()) {
                    error = "option " + arg + " needs a value";
                    return std::nullopt;
                }
                value = args[++i];
            }
            if (!spec->second.apply(options, value)) {
                error = "bad value for " + arg + ": '" + value + "'";
                return std::nullopt;
            }
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.push_back(arg);
        }
    }
    if (!options.command.empty()) {
        bool known = false;
        for (const auto& command : Commands())
            known = known || command == options.command;
        if (!known) {
            error = "unknown command " + options.command;
            return std::nullopt;
        }
    }
    return options;
}

std::string CliUsage()
{
    std::string usage = "usage: korvane-cli [COMMAND] [OPTIONS]\n\n"
                        "Korvane organises tournaments between gomoku brains without a window.\n"
                        "Without a command it starts up as the desktop program does and exits.\n\n"
                        "options:\n";
    for (const auto& [name, spec] : OptionTable())
        usage += "  " + name + " " + spec.help + "\n";
    return usage;
}

} // namespace korvane
