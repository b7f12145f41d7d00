#include "cli/CliCommandFrame.h"

#include "cli/CliUsage.h"

namespace keymint {

bool PrepareCommand(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                    ParsedArguments& parsed, int& exitCode) {
    std::vector<KnownOption> options = shape.options;
    options.push_back({"--help", false});
    std::string problem;
    if (!ParseArguments(args, options, parsed, problem)) {
        exitCode = UsageError(io, shape.name, problem);
        return false;
    }
    if (parsed.flags.count("--help")) {
        io.out << CommandUsage(shape.name);
        exitCode = kExitOk;
        return false;
    }
    const std::size_t count = parsed.positionals.size();
    if (count < shape.minPositionals || count > shape.maxPositionals) {
        exitCode =
            UsageError(io, shape.name,
                       count < shape.minPositionals ? "missing argument" : "too many arguments");
        return false;
    }
    return true;
}

int UsageError(CliStreams& io, const std::string& command, const std::string& problem) {
    io.err << "keymint-cli " << command << ": " << problem << "\n" << CommandUsage(command);
    return kExitUsage;
}

int Failure(CliStreams& io, const std::string& command, const std::string& problem) {
    io.err << "keymint-cli " << command << ": " << problem << "\n";
    return kExitFailure;
}

}  // namespace keymint
