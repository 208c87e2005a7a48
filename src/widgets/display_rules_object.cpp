/*
 * Adapts the display rules to the Qt types QML uses. Each method converts where needed, calls the
 * matching rule and converts the answer back. The object keeps no state, so calls may come in any
 * order.
 */
#include "widgets/display_rules_object.h"

#include "widgets/display_rules.h"

std::optional<std::string> optionalRating(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // A numeric rating becomes text here, so a number 0 is judged as "0" and gets no badge.
    return value.toString().toStdString();
}

QString DisplayRules::iconFor(const QString& categoryName) const {
    // The view passed on does not own its bytes, so the UTF-8 array needs a name to outlive the
    // call.
    const QByteArray utf8 = categoryName.toUtf8();
    const auto icon = category_grid::_iconFor(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QString::fromLatin1(icon.data(), qsizetype(icon.size()));
}

QString DisplayRules::gradientStart(int position) const {
    return argbName(category_grid::gradientAt(position).start);
}

QString DisplayRules::gradientEnd(int position) const {
    return argbName(category_grid::gradientAt(position).end);
}

QString DisplayRules::timeRange(const QDateTime& start, const QDateTime& end) const {
    return epg_sheet::timeRange(start, end);
}

bool DisplayRules::canReplay(bool isPast, bool hasArchive, bool hasCatchup) const {
    return epg_sheet::canReplay(isPast, hasArchive, hasCatchup);
}

bool DisplayRules::posterShowsRating(const QVariant& rating) const {
    return poster_card::showsRating(optionalRating(rating));
}
