// orv-cli: the panel doctor. Talks to one panel with the same client the application uses and
// prints what it got, one JSON object per line.
#include "cli.h"

#include "core/errors.h"
#include "core/panel_json.h"
#include "services/app_paths.h"
#include "services/xtream_api.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

const std::set<std::string> panelOptions = {"url", "username", "password-file"};
const std::set<std::string> globalFlags = {"stats", "help"};

// The table is a local static, so it exists from the first call on. Commands register from static
// initialisers in several source files, whose order is not fixed, and a plain global vector might
// not be constructed yet when the first of them runs.
std::vector<CliCommand>& commandTable() {
    static std::vector<CliCommand> table;
    return table;
}

std::string usageText() {
    std::string text = "usage: orv-cli --url URL --username USER [--password-file FILE] [--stats] COMMAND\n"
                       "The password comes from --password-file or the ORV_PASSWORD environment variable.\n"
                       "Commands:\n";
    auto commands = registeredCommands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : commands)
        text += "  " + command.usage + "\n";
    return text;
}

// Tells whether a word such as --stats stands alone or takes the next word as its value. Options
// may come before the command word, so the flags of all commands are searched; a name that is a
// flag for one command therefore cannot take a separate value in another.
bool isFlag(const std::string& name) {
    if (globalFlags.count(name))
        return true;
    for (const auto& command : registeredCommands())
        if (std::find(command.flags.begin(), command.flags.end(), name) != command.flags.end())
            return true;
    return false;
}

// Splits the words into options, flags, the command and its arguments, without checking that the
// options belong to the command; findCommand does that. For example, "epg 12 --limit 5" gives
// command epg, positional {12} and values {limit: 5}.
CliArguments parse(int argc, char** argv) {
    CliArguments args;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.size() > 2 && word.rfind("--", 0) == 0) {
            std::string name = word.substr(2);
            if (name == "password" || name.rfind("password=", 0) == 0)
                throw UsageError("the password is never taken as an argument; use --password-file FILE or "
                                 "the ORV_PASSWORD environment variable");
            // Cut at the first '=', so the value may itself hold one. A name given twice keeps its
            // last value.
            if (const auto eq = name.find('='); eq != std::string::npos) {
                args.values[name.substr(0, eq)] = name.substr(eq + 1);
            } else if (isFlag(name)) {
                args.flags.insert(name);
            } else {
                if (i + 1 >= argc)
                    throw UsageError("--" + name + " needs a value");
                args.values[name] = argv[++i];
            }
        } else {
            positional.push_back(word);
        }
    }
    if (!positional.empty()) {
        args.command = positional.front();
        args.positional.assign(positional.begin() + 1, positional.end());
    }
    return args;
}

// Looks first for an entry whose action equals the first argument, then for one without an action:
// "subtitles read x" finds the first kind, "subtitles vod 7" the second. The reference points into
// the table, so nothing may register once main has called this.
const CliCommand& findCommand(const CliArguments& args) {
    const auto& commands = registeredCommands();
    const std::string first = args.positional.empty() ? std::string() : args.positional.front();
    auto it = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) {
        return c.name == args.command && !c.action.empty() && c.action == first;
    });
    if (it == commands.end())
        it = std::find_if(commands.begin(), commands.end(),
                          [&](const CliCommand& c) { return c.name == args.command && c.action.empty(); });
    if (it == commands.end())
        throw UsageError(args.command.empty() ? "no command given" : "unknown command: " + args.command);
    for (const auto& [name, value] : args.values)
        if (!panelOptions.count(name) &&
            std::find(it->options.begin(), it->options.end(), name) == it->options.end())
            throw UsageError("unknown option for " + it->name + ": --" + name);
    for (const auto& name : args.flags)
        if (!globalFlags.count(name) &&
            std::find(it->flags.begin(), it->flags.end(), name) == it->flags.end())
            throw UsageError("unknown option for " + it->name + ": --" + name);
    return *it;
}

// QCoro::waitFor would wait forever on a task that fails, so the failure is caught in here.
QCoro::Task<void> runCommand(const CliCommand& command, CliContext& context, std::exception_ptr& failure) {
    try {
        co_await command.run(context);
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace

// Returns true so that a constant at namespace scope can be initialised with the call, which puts
// the command in the table before main looks for it.
bool registerCommand(CliCommand command) {
    commandTable().push_back(std::move(command));
    return true;
}

const std::vector<CliCommand>& registeredCommands() {
    return commandTable();
}

std::optional<std::string> CliArguments::value(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

// The index counts from the word after the command. For a command with an action that word is the
// action itself, so its own first argument is number 1.
const std::string& CliArguments::argument(std::size_t index, const char* what) const {
    if (index >= positional.size())
        throw UsageError(command + ": missing " + what);
    return positional[index];
}

long long CliArguments::integerArgument(std::size_t index, const char* what) const {
    const std::string& text = argument(index, what);
    const auto number = panel_json::parseInteger(text);
    if (!number)
        throw UsageError(command + ": " + what + " must be an integer, not \"" + text + "\"");
    return *number;
}

namespace {
// The file wins over the environment. Line breaks alone are cut from its end, so other trailing
// blanks stay part of the password, and an empty file gives an empty password, not an error.
std::string readPassword(const CliArguments& args) {
    if (const auto file = args.value("password-file")) {
        QFile input(QString::fromStdString(*file));
        if (!input.open(QIODevice::ReadOnly))
            throw UsageError("cannot read the password file: " + input.errorString().toStdString());
        std::string password = input.readAll().toStdString();
        // A file written by an editor or `echo` ends with a line break that is not part of the password.
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
            password.pop_back();
        return password;
    }
    if (const char* env = std::getenv("ORV_PASSWORD"))
        return env;
    throw UsageError("no password: use --password-file FILE or the ORV_PASSWORD environment variable");
}
} // namespace

// Made on the first call and then shared. The password is read here and not at start-up, so a
// command that does not ask for the client runs without one.
std::shared_ptr<XtreamApi> CliContext::api() {
    if (_api)
        return _api;
    const auto url = args.value("url");
    const auto username = args.value("username");
    if (!url || !username)
        throw UsageError(args.command + " needs --url and --username");
    _api = std::make_shared<XtreamApi>(XtreamServer(*username + "@cli", *url, *username, readPassword(args)));
    return _api;
}

std::string CliContext::dataFolder() {
    const QString folder =
        args.value("data-dir") ? QString::fromStdString(*args.value("data-dir")) : dataDirectory();
    if (!claimPrivateDataDirectory(folder))
        throw OrvException("Cannot make the data folder private: " + folder.toStdString());
    return folder.toStdString();
}

void CliContext::print(const nlohmann::ordered_json& object) {
    // Without an indent the whole object stays on one line, and bytes that are not valid UTF-8
    // become the replacement character; by default dump would throw on them.
    std::string line = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void CliContext::reportStats(const RequestStats& stats) {
    if (!args.flag("stats"))
        return;
    // The counter is in microseconds: 1500 prints as decode_ms=1.500.
    char line[160];
    std::snprintf(line, sizeof line, "stats: bytes=%zu decode_ms=%.3f records=%zu\n", stats.bytesReceived,
                  double(stats.decodeTime.count()) / 1000.0, stats.records);
    // Records go to stdout and this line to stderr; the flush keeps it behind the records when
    // both reach the same terminal.
    std::fflush(stdout);
    std::fputs(line, stderr);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CliArguments args;
    const CliCommand* command = nullptr;
    try {
        args = parse(argc, argv);
        // Answered before the command is looked up, so --help works without one.
        if (args.flag("help")) {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        }
        command = &findCommand(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orv-cli: %s\n%s", e.what(), usageText().c_str());
        return 2;
    }

    CliContext context(args);
    try {
        std::exception_ptr failure;
        // Commands check their own arguments while they run, so a UsageError can still come out of
        // here; it exits with 2 like one from parsing, other failures with 1.
        QCoro::waitFor(runCommand(*command, context, failure));
        if (failure)
            std::rethrow_exception(failure);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orv-cli: %s\n%s", e.what(), usageText().c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        // One line, whatever the failure's wording holds.
        std::string text = errorText(e);
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::fprintf(stderr, "%s\n", text.c_str());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
