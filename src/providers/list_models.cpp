/*
 * Turns catalogue and guide records into values that QML can read. For each record type a table
 * pairs a role name with a function that extracts its value, and the model constructors hand their
 * table to the shared template base. get() goes the other way and gathers all roles of one row
 * into a map. Two helpers stand beside the models: one gives a season's episodes as a list of
 * their own, the other describes a single programme as a map with the same keys as the programme
 * roles.
 */
#include "providers/list_models.h"

#include <QDateTime>

QVariantMap RecordListModel::get(int row) const {
    QVariantMap values;
    // A row out of range, including any row of an empty model, gives an empty map rather than an
    // error.
    if (row < 0 || row >= count())
        return values;
    const QModelIndex at = index(row);
    // Kept in a local because begin() and end() must come from the same container; two calls to
    // roleNames() would return two separate hashes. Values are read through data(), so a row looks
    // the same here as in a delegate.
    const auto names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        values.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return values;
}

namespace {

QVariant text(const std::string& value) {
    // The stored text is taken as UTF-8.
    return QString::fromStdString(value);
}

QVariant optionalText(const std::optional<std::string>& value) {
    // A missing value becomes an invalid QVariant, which QML sees as undefined, so a screen can
    // tell it from an empty text.
    return value ? text(*value) : QVariant();
}

// The quoted names in these tables are what QML delegates and get() use, so renaming one breaks
// its users at run time, not at compile time. The tables are filled during static initialisation;
// a model must not be created by another source file's static initialiser, which could run earlier
// and find them empty.
const std::vector<ListModelOf<StreamCategory>::Role> categoryRoles = {
    {"categoryId", [](const StreamCategory& c) { return text(c.categoryId()); }},
    {"categoryName", [](const StreamCategory& c) { return text(c.categoryName()); }},
};

const std::vector<ListModelOf<LiveChannel>::Role> channelRoles = {
    {"streamId", [](const LiveChannel& c) { return QVariant(qint64(c.streamId())); }},
    {"name", [](const LiveChannel& c) { return text(c.name()); }},
    {"streamIcon", [](const LiveChannel& c) { return text(c.streamIcon()); }},
    {"num", [](const LiveChannel& c) { return QVariant(qint64(c.num())); }},
    {"tvArchive", [](const LiveChannel& c) { return QVariant(c.tvArchive()); }},
    {"epgChannelId", [](const LiveChannel& c) { return text(c.epgChannelId()); }},
};

// `rating` may be absent and goes through optionalText; the other texts are always present, though
// they may be empty.
const std::vector<ListModelOf<VodItem>::Role> vodRoles = {
    {"streamId", [](const VodItem& v) { return QVariant(qint64(v.streamId())); }},
    {"name", [](const VodItem& v) { return text(v.name()); }},
    {"streamIcon", [](const VodItem& v) { return text(v.streamIcon()); }},
    {"containerExtension", [](const VodItem& v) { return text(v.containerExtension()); }},
    {"rating", [](const VodItem& v) { return optionalText(v.rating()); }},
};

const std::vector<ListModelOf<Series>::Role> seriesRoles = {
    {"seriesId", [](const Series& s) { return QVariant(qint64(s.seriesId())); }},
    {"name", [](const Series& s) { return text(s.name()); }},
    {"cover", [](const Series& s) { return text(s.cover()); }},
    {"plot", [](const Series& s) { return optionalText(s.plot()); }},
    {"rating", [](const Series& s) { return optionalText(s.rating()); }},
};

// A season row carries only the number of its episodes. The episodes themselves come from
// episodesOf(), called with the season's index in the list, not its seasonNumber.
const std::vector<ListModelOf<Season>::Role> seasonRoles = {
    {"seasonNumber", [](const Season& s) { return QVariant(qint64(s.seasonNumber())); }},
    {"episodeCount", [](const Season& s) { return QVariant(int(s.episodes().size())); }},
};

// `directSource` is undefined in QML when the episode has none.
const std::vector<ListModelOf<Episode>::Role> episodeRoles = {
    {"id", [](const Episode& e) { return QVariant(qint64(e.id())); }},
    {"episodeNum", [](const Episode& e) { return QVariant(qint64(e.episodeNum())); }},
    {"season", [](const Episode& e) { return QVariant(qint64(e.season())); }},
    {"title", [](const Episode& e) { return text(e.title()); }},
    {"containerExtension", [](const Episode& e) { return text(e.containerExtension()); }},
    {"directSource", [](const Episode& e) { return optionalText(e.directSource()); }},
};

// The keys match those of programMap(), so a screen can read a row and a single programme alike; a
// key added to one belongs in the other. `isNow`, `isPast` and `progress` depend on the time, so a
// value already read does not move on by itself.
const std::vector<ListModelOf<EpgProgram>::Role> programRoles = {
    {"title", [](const EpgProgram& p) { return text(p.title()); }},
    {"description", [](const EpgProgram& p) { return text(p.description()); }},
    {"start", [](const EpgProgram& p) { return QVariant(p.start()); }},
    {"end", [](const EpgProgram& p) { return QVariant(p.end()); }},
    {"isNow", [](const EpgProgram& p) { return QVariant(p.isNow()); }},
    {"isPast", [](const EpgProgram& p) { return QVariant(p.isPast()); }},
    {"progress", [](const EpgProgram& p) { return QVariant(p.progress()); }},
    {"durationMinutes", [](const EpgProgram& p) { return QVariant(qint64(p.durationMinutes())); }},
};

} // namespace

// Each constructor only joins a record type to its table; row handling is inherited from the base.
CategoryListModel::CategoryListModel(QObject* parent) : ListModelOf(categoryRoles, parent) {}
ChannelListModel::ChannelListModel(QObject* parent) : ListModelOf(channelRoles, parent) {}
VodListModel::VodListModel(QObject* parent) : ListModelOf(vodRoles, parent) {}
SeriesListModel::SeriesListModel(QObject* parent) : ListModelOf(seriesRoles, parent) {}
SeasonListModel::SeasonListModel(QObject* parent) : ListModelOf(seasonRoles, parent) {}
EpisodeListModel::EpisodeListModel(QObject* parent) : ListModelOf(episodeRoles, parent) {}
EpgProgramListModel::EpgProgramListModel(QObject* parent) : ListModelOf(programRoles, parent) {}

// The index counts from 0: with three seasons, 2 is the last one and 3 gives the empty list. The
// negative check must come before the cast, which would turn -1 into a huge number. Callers get an
// empty list rather than a null pointer, also when `seasons` itself is null.
SharedList<Episode> episodesOf(const SharedList<Season>& seasons, int seasonIndex) {
    if (!seasons || seasonIndex < 0 || size_t(seasonIndex) >= seasons->size())
        return emptySharedList<Episode>();
    // Shares ownership of the season list; the episodes are not copied.
    return SharedList<Episode>(seasons, &(*seasons)[size_t(seasonIndex)].episodes());
}

QVariantMap programMap(const EpgProgram& program) {
    // The clock is read once and passed to all three time-dependent values. Separate readings
    // could straddle the end of a programme and give a map that says both "on now" and "past".
    const QDateTime now = QDateTime::currentDateTime();
    return {
        {QStringLiteral("title"), text(program.title())},
        {QStringLiteral("description"), text(program.description())},
        {QStringLiteral("start"), program.start()},
        {QStringLiteral("end"), program.end()},
        {QStringLiteral("isNow"), program.isNow(now)},
        {QStringLiteral("isPast"), program.isPast(now)},
        {QStringLiteral("progress"), program.progress(now)},
        {QStringLiteral("durationMinutes"), qint64(program.durationMinutes())},
    };
}
