#pragma once

// The home screen's rules as an object its QML creates: the tab list and the once-only update offer.

#include "screens/home_rules.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class HomeScreenState : public QObject {
    Q_OBJECT
    // Every tab in its fixed order, as {key, screen, icon, label}: the pages the screen keeps alive.
    Q_PROPERTY(QVariantList allTabs READ allTabs CONSTANT)
    Q_PROPERTY(bool updateChecked READ updateChecked NOTIFY updateCheckedChanged)

public:
    using QObject::QObject;

    static QVariantList allTabs();
    bool updateChecked() const { return _offer.checked(); }

    // The tabs for ConfigProvider.activePortals ([{name, address, features: {liveTV, vodMovies,
    // series, ...}}]); a feature missing from a portal's map counts as offered.
    Q_INVOKABLE QVariantList tabsFor(const QVariantList& activePortals) const;
    // Whether to open the update prompt now, given ConfigProvider.isLoading and its updateInfo.
    Q_INVOKABLE bool offerUpdate(bool configLoading, const QVariantMap& updateInfo);

    static QVariantList toVariant(const std::vector<HomeTab>& tabs);
    static std::vector<PortalConfig> portalsFrom(const QVariantList& activePortals);

signals:
    void updateCheckedChanged();

private:
    UpdateOffer _offer;
};
