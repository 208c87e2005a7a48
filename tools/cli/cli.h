#pragma once

// The panel doctor's command table. A command lives in its own source file and registers itself
// with one line:
//
//     static const bool registered = registerCommand({"name", "name ARGS [--opt V]", {"opt"}, {}, &run});
//
// Output is one compact JSON object per line on standard output; a failure is thrown and printed
// by main on one line of standard error.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

class XtreamApi;
struct RequestStats;

// A mistake on the command line: main prints it with the usage and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliArguments {
    std::string command;
    std::vector<std::string> positional;       // after the command name
    std::map<std::string, std::string> values; // --name VALUE or --name=VALUE, without the dashes
    std::set<std::string> flags;               // --name alone

    std::optional<std::string> value(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.count(name) != 0; }
    // The positional argument at `index`, or a UsageError naming `what`.
    const std::string& argument(std::size_t index, const char* what) const;
    // A positional argument that must be a decimal integer.
    long long integerArgument(std::size_t index, const char* what) const;
};

class CliContext {
public:
    explicit CliContext(const CliArguments& arguments) : args(arguments) {}

    const CliArguments& args;

    // The panel client for --url, --username and the password from --password-file or ORV_PASSWORD.
    std::shared_ptr<XtreamApi> api();
    // The data folder: --data-dir, else the application's. It is kept as the application keeps it
    // (0700, its files 0600, and so is everything this program writes from now on).
    std::string dataFolder();
    // Writes one compact JSON object as one line of standard output.
    void print(const nlohmann::ordered_json& object);
    // With --stats, one line on standard error: bytes received, decode time, record count.
    void reportStats(const RequestStats& stats);

private:
    std::shared_ptr<XtreamApi> _api;
};

struct CliCommand {
    std::string name;
    std::string usage;                // one line, shown by --help
    std::vector<std::string> options; // options taking a value, beyond the panel ones
    std::vector<std::string> flags;   // options without value, beyond --stats
    std::function<QCoro::Task<void>(CliContext&)> run;
    // A fixed first argument that picks this command among several of the same name ("subtitles
    // read FILE" beside "subtitles vod ID"); empty for the one that takes any other argument.
    std::string action{};
};

bool registerCommand(CliCommand command);
const std::vector<CliCommand>& registeredCommands();
