/*
 * Loads the three catalogues once, filters them by name and puts the matches in three list models.
 * Records and name indexes are built on a worker thread into one shared, read-only
 * SearchCatalogues. An edit restarts the debounce timer, whose callback runs applyFilter; that
 * pass turns the query into catalogue positions and hands them to each model with the catalogues
 * they belong to. A position means something only for the catalogues it was found in, so the two
 * travel together. State changes reach the page through rebuild, which comes after the fields are
 * set.
 */
#include "screens/search_screen_state.h"

#include "core/logging.h"
#include "screens/browse_rules.h"
#include "services/source.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <optional>

namespace {

std::string_view nameOf(const auto& record) {
    return record.name();
}

// An invalid QVariant reaches QML as undefined, so an absent text stays distinct from an empty
// one.
QVariant optionalText(const std::optional<std::string>& text) {
    return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

// Waits for a request to answer; a failure becomes an absent answer.
template <typename T> QCoro::Task<std::optional<T>> settled(QCoro::Task<T> request) {
    // Plain declarations around co_await: GCC 12 frees temporaries of a co_await expression early.
    std::optional<T> answer;
    try {
        T value = co_await std::move(request);
        answer.emplace(std::move(value));
    } catch (...) {
        // The search shows what arrived; a catalogue that did not is searched as empty.
        logDroppedFailure(lcSearch(), "a catalogue load");
        answer.reset();
    }
    co_return answer;
}

// One set of roles serves all three models; roleNames gives each kind its own subset. Numbering
// starts at Qt::UserRole to stay clear of Qt's built-in roles.
enum Role {
    streamId = Qt::UserRole,
    name,
    icon,
    num,
    tvArchive,
    containerExtension,
    rating,
    ratingShown,
    seriesId,
    cover,
    plot
};

} // namespace

// The indexes must be built before the records are moved away, since they read the names from
// them. Moving a vector keeps its order, so position i of an index is record i of its vector.
SearchCatalogues SearchCatalogues::build(std::vector<LiveChannel> channels, std::vector<VodItem> vod,
                                         std::vector<Series> series) {
    SearchCatalogues c;
    c.channelNames = NameIndex::build(channels, [](const auto& r) { return nameOf(r); });
    c.vodNames = NameIndex::build(vod, [](const auto& r) { return nameOf(r); });
    c.seriesNames = NameIndex::build(series, [](const auto& r) { return nameOf(r); });
    c.channels = std::move(channels);
    c.vod = std::move(vod);
    c.series = std::move(series);
    return c;
}

SearchResultModel::SearchResultModel(Kind kind, QObject* parent) : QAbstractListModel(parent), _kind(kind) {}

// Only the tail of the list grows or shrinks. Going from 5 rows to 3 removes rows 3 and 4 and
// reports 0 to 2 as changed; going from 3 to 5 inserts rows 3 and 4 and reports the same 0 to 2.
void SearchResultModel::show(std::shared_ptr<const SearchCatalogues> catalogues,
                             std::vector<std::size_t> rows) {
    // Rows are removed, added and updated in place rather than reset: a late answer to the same
    // query (the catalogues arriving, the typing pause ending) must not destroy the result the
    // user has focused meanwhile.
    const int before = count();
    const int after = int(rows.size());
    // The removal finishes while the old catalogues are still held, so a view reading the
    // remaining rows during it gets old positions in old records.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        _rows.resize(std::size_t(after));
        endRemoveRows();
    }
    if (after > before)
        beginInsertRows({}, before, after - 1);
    // Catalogues and positions are replaced together with no signal in between, so data() cannot
    // look up a new position in the old catalogues or the reverse.
    _catalogues = std::move(catalogues);
    _rows = std::move(rows);
    if (after > before)
        endInsertRows();
    // A kept row may now stand for another record. Naming no roles tells the view to read them all
    // again.
    if (const int kept = std::min(before, after); kept > 0)
        emit dataChanged(index(0), index(kept - 1));
    if (before != after)
        emit countChanged();
}

QHash<int, QByteArray> SearchResultModel::roleNames() const {
    switch (_kind) {
    case Kind::channels:
        return {{streamId, "streamId"},
                {name, "name"},
                {icon, "streamIcon"},
                {num, "num"},
                {tvArchive, "tvArchive"}};
    case Kind::vod:
        return {{streamId, "streamId"}, {name, "name"},
                {icon, "streamIcon"},   {containerExtension, "containerExtension"},
                {rating, "rating"},     {ratingShown, "ratingShown"}};
    case Kind::series:
        return {{seriesId, "seriesId"}, {name, "name"},     {cover, "cover"},
                {plot, "plot"},         {rating, "rating"}, {ratingShown, "ratingShown"}};
    }
    return {};
}

// Maps the row to a catalogue position, then the role to a field of that record. A role the kind
// does not have falls through to an invalid QVariant.
QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count() || !_catalogues)
        return {};
    const std::size_t at = _rows[std::size_t(index.row())];
    switch (_kind) {
    case Kind::channels: {
        const LiveChannel& c = _catalogues->channels[at];
        switch (role) {
        case streamId:
            return c.streamId();
        case name:
            return QString::fromStdString(c.name());
        case icon:
            return QString::fromStdString(c.streamIcon());
        case num:
            return c.num();
        case tvArchive:
            return c.tvArchive();
        }
        break;
    }
    case Kind::vod: {
        const VodItem& v = _catalogues->vod[at];
        switch (role) {
        case streamId:
            return v.streamId();
        case name:
            return QString::fromStdString(v.name());
        case icon:
            return QString::fromStdString(v.streamIcon());
        case containerExtension:
            return QString::fromStdString(v.containerExtension());
        case rating:
            return optionalText(v.rating());
        case ratingShown:
            return search_rows::showsRating(v.rating());
        }
        break;
    }
    case Kind::series: {
        const Series& s = _catalogues->series[at];
        switch (role) {
        case seriesId:
            return s.seriesId();
        case name:
            return QString::fromStdString(s.name());
        case cover:
            return QString::fromStdString(s.cover());
        case plot:
            return optionalText(s.plot());
        case rating:
            return optionalText(s.rating());
        case ratingShown:
            return search_rows::showsRating(s.rating());
        }
        break;
    }
    }
    return {};
}

// The keys come from roleNames, so a row copied out this way has the same field names that a
// delegate sees.
QVariantMap SearchResultModel::get(int row) const {
    QVariantMap map;
    if (row < 0 || row >= count())
        return map;
    const auto roles = roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(index(row), it.key()));
    return map;
}

// The models are children of this object, which deletes them; the bare pointers stay valid for its
// whole life.
SearchScreenState::SearchScreenState(QObject* parent)
    : PageActions(parent), _timers(qtTimerSource()),
      _channelResults(new SearchResultModel(SearchResultModel::Kind::channels, this)),
      _vodResults(new SearchResultModel(SearchResultModel::Kind::vod, this)),
      _seriesResults(new SearchResultModel(SearchResultModel::Kind::series, this)) {}

// The pending callback captures a bare `this`, so it must not fire once destruction has begun.
SearchScreenState::~SearchScreenState() {
    if (_debounce)
        _debounce->stop();
}

// Dropping the existing timer makes the next edit create one from the new source; otherwise edit
// would go on using the old one.
void SearchScreenState::setTimers(std::shared_ptr<TimerSource> timers) {
    _timers = std::move(timers);
    _debounce.reset();
}

// The shown text catches up with the field only here. `loading` and `loaded` notify through the
// same signal, so this is called after they change.
void SearchScreenState::rebuild() {
    _shownText = _fieldText;
    emit changed();
}

// Does nothing without a source, during a load or after a successful one. A failed load leaves
// `_loaded` false, so a later call tries again.
QCoro::Task<void> SearchScreenState::loadAll(Api source) {
    if (!source || _loaded || _loading)
        co_return;
    // The object may be destroyed while a request or the index build is awaited, so no member is
    // touched after the awaits until this pointer has been checked.
    QPointer<SearchScreenState> self(this);
    _loading = true;
    rebuild();

    // The three requests run together; each is waited for even when another has failed.
    auto channelsRequest = source->liveChannels({});
    auto vodRequest = source->movies({});
    auto seriesRequest = source->series({});
    auto channels = co_await settled(std::move(channelsRequest));
    auto vod = co_await settled(std::move(vodRequest));
    auto series = co_await settled(std::move(seriesRequest));

    std::shared_ptr<const SearchCatalogues> catalogues;
    // All three answers are needed: if one is absent nothing is built, and the catalogues held so
    // far stay as they are.
    if (channels && vod && series) {
        // Lower-casing 100,000 names takes tens of milliseconds: not on the UI thread.
        auto building = QtConcurrent::run(
            [c = std::move(*channels), v = std::move(*vod), s = std::move(*series)]() mutable {
                // The vectors move into the task and on into the build, so the records are not
                // copied; that is why the lambda is mutable.
                return std::make_shared<const SearchCatalogues>(
                    SearchCatalogues::build(std::move(c), std::move(v), std::move(s)));
            });
        std::shared_ptr<const SearchCatalogues> built = co_await building;
        catalogues = std::move(built);
    }
    if (!self)
        co_return;
    _loading = false;
    if (catalogues) {
        _catalogues = std::move(catalogues);
        _loaded = true;
    }
    // The catalogues are stored before this check, so a finished load is kept even when only the
    // signal and the filter pass are skipped.
    if (!shown())
        co_return;
    rebuild();
    // A query typed while the catalogues loaded is answered now, without another key.
    applyFilter(_fieldText);
}

// A null pointer counts as not loaded, and the filter pass that follows then empties the results.
void SearchScreenState::setCatalogues(std::shared_ptr<const SearchCatalogues> catalogues) {
    _catalogues = std::move(catalogues);
    _loaded = _catalogues != nullptr;
    _loading = false;
    rebuild();
    applyFilter(_fieldText);
}

// A QCoro task starts when called and runs on after its Task object is dropped, so the load
// outlives this call.
void SearchScreenState::load(const QVariant& source) {
    [[maybe_unused]] auto running = loadAll(sourceOf(source));
}

// The field text is stored at once, so a load that ends before the timer fires already filters by
// it. Keys at 0, 100 and 200 ms lead to a single pass at 500 ms.
void SearchScreenState::edit(const QString& text) {
    _fieldText = text;
    if (!_debounce)
        _debounce = _timers->createTimer();
    _debounce->start(std::chrono::milliseconds(debounceMs), false, [this, text] { applyFilter(text); });
}

// A blank query, or one without catalogues, gives three empty lists. With " News" the key is "
// news", which is found in "World News" but not in "News at Ten".
void SearchScreenState::applyFilter(const QString& query) {
    std::vector<std::size_t> channels, vod, series;
    if (!query.trimmed().isEmpty() && _catalogues) {
        // The query is lower-cased but not trimmed: its own spaces take part in the match.
        const std::string k = lowerText(query.toStdString());
        channels = _catalogues->channelNames.firstMatches(k, maxResults);
        vod = _catalogues->vodNames.firstMatches(k, maxResults);
        series = _catalogues->seriesNames.firstMatches(k, maxResults);
    }
    // The models are updated even with empty lists, because this is what clears the rows of the
    // previous query.
    _channelResults->show(_catalogues, std::move(channels));
    _vodResults->show(_catalogues, std::move(vod));
    _seriesResults->show(_catalogues, std::move(series));
    rebuild();
}

void SearchScreenState::clearQuery() {
    // A pass still pending for the old text would fill the results again behind an empty field.
    if (_debounce)
        _debounce->stop();
    // The field is emptied before the pass, whose rebuild copies it to the shown text.
    _fieldText.clear();
    applyFilter(QString());
}

// A row is an index into the results, not the catalogue: with results {4, 17, 90}, row 2 plays
// channel 90. A filter pass yields rows only when catalogues are held, so a row within the count
// has a record behind it.
void SearchScreenState::playChannelResult(const QVariant& source, int row, const QString& extension) {
    if (row < 0 || row >= _channelResults->count())
        return;
    const LiveChannel& c = _catalogues->channels[_channelResults->rows()[std::size_t(row)]];
    playChannel(sourceOf(source), c.streamId(), c.name(), extension.toStdString());
}

// Gives false for a missing source or a row outside the results, otherwise what playVod answers.
QCoro::Task<bool> SearchScreenState::playVodFromSearch(Api source, int row) {
    if (!source || row < 0 || row >= _vodResults->count())
        co_return false;
    // A copy: the results may change while the subtitle lookup runs.
    const VodItem movie = _catalogues->vod[_vodResults->rows()[std::size_t(row)]];
    auto playing = playVod(std::move(source), movie.streamId(), movie.name(), movie.containerExtension());
    const bool opened = co_await std::move(playing);
    co_return opened;
}

void SearchScreenState::playVodResult(const QVariant& source, int row) {
    [[maybe_unused]] auto running = playVodFromSearch(sourceOf(source), row);
}
