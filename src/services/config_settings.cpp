/*
 * Resolves the configuration settings in layers: build values, then the environment, then the
 * command line, each overriding the one before. One copy is current for the process; it starts
 * from the environment at first use and can be replaced as a whole. documentUrl checks the base
 * address and project when the address is asked for, not when they are set, and throws if they
 * cannot be used.
 */
#include "services/config_settings.h"

#include "core/errors.h"
#include "services/http.h"

#include <QHostAddress>
#include <QUrl>

#include <optional>

namespace {

// A variable set to nothing gives an empty text, not an absent one. An empty ORV_CONFIG_API_KEY
// thus removes the built-in key.
std::optional<std::string> environmentValue(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

// A limit in MB from a setting; the fallback when the text is not a positive whole number.
long long answerLimitMb(const std::string& text, long long fallback) {
    // Accepts 1 to 1048576 after trimming: " 64 " gives 64, while "0", "-5", "12.5" and numbers
    // too large for the type give the fallback.
    bool ok = false;
    const long long value = QString::fromStdString(text).trimmed().toLongLong(&ok);
    return ok && value > 0 && value <= 1024 * 1024 ? value : fallback;
}

// The limits that the environment and the command line can change.
struct LimitSetting {
    const char* environment;
    QString option;
    long long ConfigSettings::*member;
};
// Both the environment and the command line are read through this table, so a limit added here is
// picked up by both.
const LimitSetting kLimits[] = {
    {"ORV_PANEL_ANSWER_LIMIT_MB", QStringLiteral("--panel-answer-limit-mb"),
     &ConfigSettings::panelAnswerLimitMb},
    {"ORV_GUIDE_LIMIT_MB", QStringLiteral("--guide-limit-mb"), &ConfigSettings::guideLimitMb},
};

ConfigSettings& current() {
    static ConfigSettings settings = ConfigSettings::fromEnvironment();
    return settings;
}

} // namespace

ConfigSettings ConfigSettings::fromBuild() {
    return {ORV_CONFIG_BASE_URL, ORV_CONFIG_PROJECT, ORV_CONFIG_API_KEY};
}

ConfigSettings ConfigSettings::fromEnvironment() {
    ConfigSettings settings = fromBuild();
    if (auto value = environmentValue("ORV_CONFIG_BASE_URL"))
        settings.baseUrl = *value;
    if (auto value = environmentValue("ORV_CONFIG_PROJECT"))
        settings.project = *value;
    if (auto value = environmentValue("ORV_CONFIG_API_KEY"))
        settings.apiKey = *value;
    // The fallback is the value already held, so an unusable text changes nothing.
    for (const auto& limit : kLimits)
        if (auto value = environmentValue(limit.environment))
            settings.*limit.member = answerLimitMb(*value, settings.*limit.member);
    return settings;
}

// Accepts "--name value" and "--name=value". When an option is repeated the last one wins; unknown
// arguments, and an option at the very end without its value, are skipped.
ConfigSettings ConfigSettings::fromArguments(const QStringList& arguments) {
    ConfigSettings settings = fromEnvironment();
    const std::pair<QString, std::string ConfigSettings::*> options[] = {
        {QStringLiteral("--config-base-url"), &ConfigSettings::baseUrl},
        {QStringLiteral("--config-project"), &ConfigSettings::project},
        {QStringLiteral("--config-api-key"), &ConfigSettings::apiKey},
    };
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        for (const auto& [name, member] : options) {
            if (argument == name && i + 1 < arguments.size()) {
                // Advancing `i` consumes the value, so it is not read as an option itself.
                settings.*member = arguments[++i].toStdString();
                break;
            }
            // Comparing with the '=' included keeps a longer option with the same beginning from
            // matching. Only the first '=' separates: "--config-api-key=a=b" gives "a=b".
            if (argument.startsWith(name + u'=')) {
                settings.*member = argument.mid(name.size() + 1).toStdString();
                break;
            }
        }
        for (const auto& limit : kLimits) {
            long long& value = settings.*limit.member;
            if (argument == limit.option && i + 1 < arguments.size()) {
                // An unusable value is consumed too and leaves the limit from the environment in
                // place.
                value = answerLimitMb(arguments[++i].toStdString(), value);
                break;
            }
            if (argument.startsWith(limit.option + u'=')) {
                value = answerLimitMb(argument.mid(limit.option.size() + 1).toStdString(), value);
                break;
            }
        }
    }
    return settings;
}

// Apart from "localhost", only literal IP addresses can pass: setAddress parses without a name
// lookup, so any other host name gives false.
bool isLoopbackHost(const std::string& host) {
    const QString name = QString::fromStdString(host).toLower();
    if (name == u"localhost")
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    return address.isLoopback();
}

std::string ConfigSettings::documentUrl() const {
    if (project.empty())
        throw OrvException("No configuration project is set (build with ORV_CONFIG_PROJECT, or start with "
                           "--config-project or the ORV_CONFIG_PROJECT environment variable)");

    QString base = QString::fromStdString(baseUrl).trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    // A query or fragment is refused because the path and the key are appended as plain text and
    // would end up inside it.
    if (base.isEmpty() || !url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        throw OrvException("The configuration base address is not a valid web address");

    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == u"https";
    const bool localPlain = scheme == u"http" && isLoopbackHost(url.host().toStdString());
    if (!secure && !localPlain)
        // The configuration decides where users send their passwords: only HTTPS may carry it
        // across a network.
        throw OrvException("The configuration address must use HTTPS unless it is on this computer (" +
                           redactedAddress(base).toStdString() + ")");

    // The service's address may be given as its scheme and host alone; the API version is part of
    // the document's path then.
    if (!base.endsWith(QStringLiteral("/v1")))
        base += QStringLiteral("/v1");
    // Encoding the project keeps it a single path segment: a '/' in it becomes %2F.
    std::string address = base.toStdString() + "/projects/" +
                          QUrl::toPercentEncoding(QString::fromStdString(project)).toStdString() +
                          "/databases/(default)/documents/player_orv_config/android";
    if (!apiKey.empty())
        address += "?key=" + QUrl::toPercentEncoding(QString::fromStdString(apiKey)).toStdString();
    return address;
}

const ConfigSettings& currentConfigSettings() {
    return current();
}

// Assigns in place, so references handed out by currentConfigSettings see the new values.
void setCurrentConfigSettings(ConfigSettings settings) {
    current() = std::move(settings);
}
