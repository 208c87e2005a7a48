/*
 * Translates between QML values and the home screen's rules: incoming portal maps become
 * PortalConfig objects, the tab rules run on them, and the resulting tabs go back as maps. The
 * update offer keeps its state in a member, so its answer depends on earlier calls.
 */
#include "screens/home_screen_state.h"

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Only a value that converts to false switches a feature off: {"series": false} gives false, while
// a missing key or a null gives true.
bool flag(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    return !value.isValid() || value.isNull() || value.toBool();
}

} // namespace

QVariantList HomeScreenState::toVariant(const std::vector<HomeTab>& tabs) {
    QVariantList list;
    for (const HomeTab& tab : tabs)
        list.append(QVariantMap{{"key", qs(tab.key)},
                                {"screen", qs(tab.screen)},
                                {"icon", qs(tab.icon)},
                                {"label", qs(tab.label)}});
    return list;
}

std::vector<PortalConfig> HomeScreenState::portalsFrom(const QVariantList& activePortals) {
    std::vector<PortalConfig> portals;
    for (const QVariant& item : activePortals) {
        const QVariantMap portal = item.toMap();
        // A portal without a features map yields an empty map here, and flag() then reports all
        // three features as offered.
        const QVariantMap features = portal.value(QStringLiteral("features")).toMap();
        PortalFeatures::Fields fields;
        fields.liveTV = flag(features, "liveTV");
        fields.vodMovies = flag(features, "vodMovies");
        fields.series = flag(features, "series");
        portals.emplace_back(
            PortalConfig::Fields{.name = portal.value(QStringLiteral("name")).toString().toStdString(),
                                 .address = portal.value(QStringLiteral("address")).toString().toStdString(),
                                 .enabled = true,
                                 .features = PortalFeatures(fields)});
    }
    return portals;
}

QVariantList HomeScreenState::allTabs() {
    return toVariant(home_tabs::all());
}

QVariantList HomeScreenState::tabsFor(const QVariantList& activePortals) const {
    return toVariant(home_tabs::forActivePortals(portalsFrom(activePortals)));
}

bool HomeScreenState::offerUpdate(bool configLoading, const QVariantMap& updateInfo) {
    // Remembered before the call so that the signal goes out only on the change from unchecked to
    // checked, even when no update is offered.
    const bool wasChecked = _offer.checked();
    const bool offer = _offer.check(configLoading, updateInfo.value(QStringLiteral("hasUpdate")).toBool());
    if (_offer.checked() != wasChecked)
        emit updateCheckedChanged();
    return offer;
}
