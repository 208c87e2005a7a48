#include "screens/browse_rules_object.h"

#include "screens/browse_rules.h"

namespace {
std::optional<std::string> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString().toStdString();
}
} // namespace

QString BrowseRules::iconFor(const QString& categoryName) const {
    const QByteArray utf8 = categoryName.toUtf8();
    const auto icon = category_grid::_iconFor(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QString::fromLatin1(icon.data(), qsizetype(icon.size()));
}

QString BrowseRules::gradientStart(int position) const {
    return argbName(category_grid::gradientAt(position).start);
}

QString BrowseRules::gradientEnd(int position) const {
    return argbName(category_grid::gradientAt(position).end);
}

QString BrowseRules::formatTime(const QDateTime& time) const {
    return epg_sheet::_formatTime(time);
}

QString BrowseRules::timeRange(const QDateTime& start, const QDateTime& end) const {
    return epg_sheet::timeRange(start, end);
}

bool BrowseRules::canReplay(bool isPast, bool hasArchive, bool hasCatchup) const {
    return epg_sheet::canReplay(isPast, hasArchive, hasCatchup);
}

bool BrowseRules::posterShowsRating(const QVariant& rating) const {
    return poster_card::showsRating(optionalText(rating));
}

bool BrowseRules::searchShowsRating(const QVariant& rating) const {
    return search_rows::showsRating(optionalText(rating));
}

QString BrowseRules::episodeTitle(const QString& title, qint64 episodeNum) const {
    return QString::fromStdString(series_detail::episodeTitle(title.toStdString(), episodeNum));
}
