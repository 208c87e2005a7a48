/*
 * Turns catalogue and guide values into what the widgets show: an icon and gradient for a
 * category, time texts, whether replay or a rating appears, and a colour's name. The functions
 * depend only on their arguments and constant tables, so they need no set-up or order of calls.
 */
#include "widgets/display_rules.h"

#include <QStringView>

namespace category_grid {

namespace {

struct Keyword {
    // Must be lower case, because the category name is lowered before the search.
    std::string_view word;
    std::string_view icon;
};

// Order matters: "Kids Movies" is a children's category, "Series Documentaries" a documentary one.
constexpr Keyword keywords[] = {
    {"sport", "sports_soccer"},
    {"news", "newspaper"},
    {"kid", "child_care"},
    {"child", "child_care"},
    {"cartoon", "child_care"},
    {"music", "music_note"},
    {"radio", "music_note"},
    {"movie", "movie"},
    {"film", "movie"},
    {"cinema", "movie"},
    {"document", "menu_book"},
    {"adult", "eighteen_mp"},
    {"xxx", "eighteen_mp"},
    {"entertainment", "theater_comedy"},
    {"divers", "theater_comedy"},
    {"serie", "video_collection"},
    {"amazon", "shopping_bag"},
    {"prime", "shopping_bag"},
    {"disney", "castle"},
    {"hbo", "play_circle_fill"},
    {"netflix", "play_circle_fill"},
    {"apple", "devices_other"},
    {"science", "science"},
    {"discovery", "science"},
    {"travel", "landscape"},
    {"nature", "landscape"},
    {"cooking", "restaurant"},
    {"food", "restaurant"},
    {"fashion", "style"},
    {"lifestyle", "style"},
};

} // namespace

// The first keyword found anywhere in the name wins: "Sports News" gets "sports_soccer" because
// "sport" stands before "news". The returned view points at a literal, not at the lowered copy, so
// it stays valid after the return.
std::string_view _iconFor(std::string_view categoryName) {
    // Plain Unicode lower-casing without locale rules: accents stay, so "Música" is not "music".
    const QByteArray lowered =
        QString::fromUtf8(categoryName.data(), qsizetype(categoryName.size())).toLower().toUtf8();
    const std::string_view name(lowered.constData(), std::size_t(lowered.size()));
    for (const auto& k : keywords)
        if (name.find(k.word) != std::string_view::npos)
            return k.icon;
    return "live_tv";
}

const std::array<GradientPair, 6>& _cardGradients() {
    static const std::array<GradientPair, 6> pairs{{
        {0xFF1E3A5F, 0xFF0F1D30},
        {0xFF2D1B4E, 0xFF150E26},
        {0xFF1B3A2F, 0xFF0E1D18},
        {0xFF3A1B2E, 0xFF1D0E18},
        {0xFF1B2E3A, 0xFF0E1820},
        {0xFF3A2E1B, 0xFF1D180E},
    }};
    return pairs;
}

const GradientPair& gradientAt(long long position) {
    const auto& pairs = _cardGradients();
    // Signed on purpose: with an unsigned size a negative position would wrap to a huge number.
    const long long n = static_cast<long long>(pairs.size());
    // The second modulo brings negative positions into range: -1 gives -1, then 5, the last pair;
    // 7 gives 1.
    return pairs[std::size_t(((position % n) + n) % n)];
}

} // namespace category_grid

namespace epg_sheet {

// Pads both parts, so five past nine reads "09:05", in the time zone the value already carries.
QString _formatTime(const QDateTime& time) {
    const QTime t = time.time();
    return QStringLiteral("%1:%2")
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// Shows no date, so a programme across midnight reads "23:30 - 00:15".
QString timeRange(const QDateTime& start, const QDateTime& end) {
    return _formatTime(start) + QStringLiteral(" - ") + _formatTime(end);
}

bool canReplay(bool isPast, bool hasArchive, bool hasCatchup) {
    return isPast && hasArchive && hasCatchup;
}

} // namespace epg_sheet

namespace poster_card {

// Compares text, not numbers: exactly these two spellings of zero are hidden.
bool showsRating(const std::optional<std::string>& rating) {
    return rating && !rating->empty() && *rating != "0" && *rating != "0.0";
}

} // namespace poster_card

QString argbName(std::uint32_t argb) {
    // Eight padded digits keep a leading zero in the alpha part: 0x0F1E3A5F becomes "#0F1E3A5F".
    return QLatin1Char('#') + QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}
