// The config command: loads the remote configuration the way the application does (document
// service, then the cached copy in the preferences store, else the built-in defaults) and prints the
// configuration in force in its cache form. A load that failed without a cached copy prints its
// error text on standard error as well, and the command exits with 1.
#include "cli.h"

#include "core/errors.h"
#include "providers/config_provider.h"
#include "services/app_paths.h"
#include "services/config_settings.h"
#include "services/preferences_store.h"

#include <QDir>

#include <memory>

namespace {

// The holder's error text is already the text to show; print it without any prefix.
class ConfigLoadFailure : public OrvException {
public:
    using OrvException::OrvException;
    std::string textForm() const override { return message(); }
};

ConfigSettings settingsFrom(const CliArguments& args) {
    ConfigSettings settings = ConfigSettings::fromEnvironment();
    if (auto value = args.value("config-base-url"))
        settings.baseUrl = *value;
    if (auto value = args.value("config-project"))
        settings.project = *value;
    if (auto value = args.value("config-api-key"))
        settings.apiKey = *value;
    return settings;
}

QCoro::Task<void> run(CliContext& context) {
    if (auto dir = context.args.value("data-dir"))
        setDataDirectoryOverride(QString::fromStdString(*dir));
    const QString folder = QString::fromStdString(context.dataFolder());
    // The application's store file, opened for this command only: closing it before the program
    // ends keeps its database connection from outliving Qt's SQL drivers at exit.
    std::unique_ptr<PreferencesStore> store;
    ConfigProvider provider{
        FirebaseConfigService(settingsFrom(context.args)), [&store, &folder]() -> PreferencesStore& {
            if (!store)
                store = std::make_unique<PreferencesStore>(QDir(folder).filePath("preferences.sqlite"));
            return *store;
        }};
    co_await provider.load();
    context.print(provider.config().toJson());
    if (provider.error())
        throw ConfigLoadFailure(*provider.error());
}

const bool registered = registerCommand(
    {"config",
     "config [--config-base-url URL] [--config-project ID] [--config-api-key KEY] [--data-dir DIR]",
     {"config-base-url", "config-project", "config-api-key", "data-dir"},
     {},
     &run});

} // namespace
