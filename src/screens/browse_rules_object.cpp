/*
 * Lets QML call the browsing rules by converting Qt values to standard types and back, while the
 * decisions stay in search_rows and series_detail.
 */
#include "screens/browse_rules_object.h"

#include "screens/browse_rules.h"
#include "widgets/display_rules_object.h"

bool BrowseRules::searchShowsRating(const QVariant& rating) const {
    return search_rows::showsRating(optionalRating(rating));
}

QString BrowseRules::episodeTitle(const QString& title, qint64 episodeNum) const {
    return QString::fromStdString(series_detail::episodeTitle(title.toStdString(), episodeNum));
}
