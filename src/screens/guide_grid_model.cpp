/*
 * Serves channels as list rows and answers programme queries for them from a stored guide. load or
 * setChannels fills _all, _filter derives the shown _channels from it, and _map matches those to
 * guide keys. _channels and _keys share their row numbers, so they have to change together.
 * Queries pass through _key and then windowOf, reading the store at each call.
 */
#include "screens/guide_grid_model.h"

#include "core/errors.h"
#include "providers/favorites_provider.h"
#include "providers/guide_provider.h"
#include "providers/shared_list.h"
#include "screens/guide_grid.h"
#include "services/source.h"

#include <algorithm>

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

// Times go out as double, the number type of QML, which holds whole seconds like these exactly.
QVariantMap programmeMap(const StoredProgramme& p) {
    return {{"title", QString::fromStdString(p.title)},
            {"description", QString::fromStdString(p.description)},
            {"start", double(p.start)},
            {"stop", double(p.stop)}};
}

// Keeps the order, so an index found among the cells also fits the rows.
std::vector<guide_grid::Cell> cellsOf(const std::vector<StoredProgramme>& rows) {
    std::vector<guide_grid::Cell> cells;
    cells.reserve(rows.size());
    for (const auto& p : rows)
        cells.push_back({p.start, p.stop});
    return cells;
}

} // namespace

GuideGridModel::GuideGridModel(QObject* parent) : QAbstractListModel(parent) {}

QObject* GuideGridModel::guide() const {
    return _guide.data();
}

void GuideGridModel::setGuide(QObject* guide) {
    auto* holder = qobject_cast<GuideProvider*>(guide);
    if (holder == _guide)
        return;
    // Without this the former guide would go on triggering _map here.
    if (_guide)
        disconnect(_guide, nullptr, this, nullptr);
    _guide = holder;
    if (_guide)
        connect(_guide, &GuideProvider::changed, this, [this] {
            _map();
            // An empty list has no last index to report. InGuideRole is the one role read from the
            // keys.
            if (!_channels.empty())
                emit dataChanged(index(0), index(int(_channels.size()) - 1), {InGuideRole});
            emit programmesChanged();
        });
    _map();
    emit guideChanged();
    emit programmesChanged();
}

void GuideGridModel::_map() {
    // Sized even without a guide, because data() indexes _keys by row without a check of its own.
    _keys.assign(_channels.size(), std::nullopt);
    _rowsByKey.clear();
    if (!_guide)
        return;
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        _keys[i] = _guide->channelKey(_channels[i].epgChannelId(), _channels[i].name());
        // emplace leaves an existing entry alone, so if rows 3 and 7 share a key, the map keeps 3.
        if (_keys[i])
            _rowsByKey.emplace(*_keys[i], int(i));
    }
}

int GuideGridModel::rowOfGuideChannel(const std::string& key) const {
    const auto found = _rowsByKey.find(key);
    return found == _rowsByKey.end() ? -1 : found->second;
}

void GuideGridModel::setChannels(std::vector<LiveChannel> channels) {
    _all = std::move(channels);
    _filter();
}

// A full reset, with the keys mapped before endResetModel lets views read the rows again. With
// favouritesOnly set but no favourites object, the whole list is shown.
void GuideGridModel::_filter() {
    beginResetModel();
    if (_favouritesOnly && _favourites) {
        _channels.clear();
        for (const auto& c : _all)
            if (_favourites->isFavorite(c.streamId(), FavoriteType::live))
                _channels.push_back(c);
    } else {
        _channels = _all;
    }
    _map();
    endResetModel();
    emit countChanged();
}

QObject* GuideGridModel::favourites() const {
    return _favourites.data();
}

void GuideGridModel::setFavourites(QObject* favourites) {
    auto* holder = qobject_cast<FavoritesProvider*>(favourites);
    if (holder == _favourites)
        return;
    if (_favourites)
        disconnect(_favourites, nullptr, this, nullptr);
    _favourites = holder;
    if (_favourites)
        connect(_favourites, &FavoritesProvider::changed, this, [this] {
            if (_favouritesOnly)
                _filter();
        });
    emit filterChanged();
    if (_favouritesOnly)
        _filter();
}

void GuideGridModel::setFavouritesOnly(bool only) {
    if (only == _favouritesOnly)
        return;
    _favouritesOnly = only;
    emit filterChanged();
    _filter();
}

// Both arguments are taken by value so that they live in the coroutine across the wait.
QCoro::Task<void> GuideGridModel::load(SourcePtr source, std::string categoryId) {
    if (!source)
        co_return;
    // Each load takes a new number; an earlier one that finishes late finds its number outdated
    // and drops its result.
    const int generation = ++_generation;
    _loading = true;
    _error.clear();
    emit loadingChanged();
    std::optional<std::string> category;
    if (!categoryId.empty())
        category = categoryId;
    // The model may be destroyed during the wait, which turns this pointer null.
    QPointer<GuideGridModel> self(this);
    std::vector<LiveChannel> channels;
    QString failure;
    try {
        auto request = source->liveChannels(category);
        channels = co_await std::move(request);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(errorText(e));
    }
    // self is tested first, since _generation is a member and must not be read once the model is
    // gone. An outdated load leaves _loading to the newer one.
    if (!self || generation != _generation)
        co_return;
    _loading = false;
    _error = failure;
    // A failed load keeps the channels already shown. On success the rows are in place before
    // loadingChanged goes out.
    if (failure.isEmpty())
        setChannels(std::move(channels));
    emit loadingChanged();
}

void GuideGridModel::load(const QVariant& source, const QString& categoryId) {
    // The task is not awaited; the outcome shows through loadingChanged, error and the rows.
    [[maybe_unused]] auto running = load(sourceFromVariant(source), categoryId.toStdString());
}

int GuideGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_channels.size());
}

QVariant GuideGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_channels.size()))
        return {};
    const LiveChannel& c = _channels[std::size_t(index.row())];
    switch (role) {
    case NameRole:
        return QString::fromStdString(c.name());
    case NumberRole:
        return c.num();
    case LogoRole:
        return QString::fromStdString(c.streamIcon());
    case StreamIdRole:
        return c.streamId();
    case ArchivedRole:
        return c.tvArchive();
    case InGuideRole:
        return _keys[std::size_t(index.row())].has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideGridModel::roleNames() const {
    return {{NameRole, "name"},         {NumberRole, "number"},     {LogoRole, "logo"},
            {StreamIdRole, "streamId"}, {ArchivedRole, "archived"}, {InGuideRole, "inGuide"}};
}

// Null covers no guide, no store, a row out of range and an unmatched channel, so callers can
// dereference the store after a non-null result. The pointer reaches into _keys and is good until
// the next _map.
const std::string* GuideGridModel::_key(int row) const {
    if (!_guide || !_guide->store() || row < 0 || row >= int(_keys.size()) || !_keys[std::size_t(row)])
        return nullptr;
    return &*_keys[std::size_t(row)];
}

namespace {
std::vector<StoredProgramme> windowOf(const GuideStore& store, const std::string& key, std::int64_t from,
                                      std::int64_t to) {
    try {
        return store.window(key, from, to);
    } catch (const std::exception&) {
        return {}; // a damaged file reads as no guide; the next fetch replaces it
    }
}
} // namespace

QVariantList GuideGridModel::programmes(int row, double from, double to) const {
    QVariantList out;
    const std::string* key = _key(row);
    if (!key)
        return out;
    for (const auto& p : windowOf(*_guide->store(), *key, std::int64_t(from), std::int64_t(to)))
        out.append(programmeMap(p));
    return out;
}

QVariantMap GuideGridModel::programmeAt(int row, double time) const {
    const std::string* key = _key(row);
    if (!key)
        return {};
    const auto t = std::int64_t(time);
    // With programmes from 18:00 to 19:00 and 20:00 to 21:00, a time of 19:30 yields the second,
    // whose stop is the first after that moment.
    const auto rows = windowOf(*_guide->store(), *key, t - kDay, t + kDay);
    const auto found = guide_grid::cellAt(cellsOf(rows), t);
    return found ? programmeMap(rows[*found]) : QVariantMap{};
}

// Finds the current programme by its exact start, so a start the store no longer holds gives an
// empty map, and GuideCursor::step then moves only the axis.
QVariantMap GuideGridModel::neighbour(int row, double start, int direction) const {
    const std::string* key = _key(row);
    if (!key)
        return {};
    const auto s = std::int64_t(start);
    const auto rows = windowOf(*_guide->store(), *key, s - kDay, s + kDay);
    const auto at = std::find_if(rows.begin(), rows.end(), [s](const auto& p) { return p.start == s; });
    if (at == rows.end())
        return {};
    const auto next = guide_grid::step(cellsOf(rows), std::size_t(at - rows.begin()), direction);
    return next ? programmeMap(rows[*next]) : QVariantMap{};
}

int GuideGridModel::selectAction(int row, double start, double stop, double now) const {
    // A row out of range counts as not archived, so a finished programme there gives Details.
    const bool archived = row >= 0 && row < int(_channels.size()) && _channels[std::size_t(row)].tvArchive();
    switch (
        guide_grid::selectAction({std::int64_t(start), std::int64_t(stop)}, archived, std::int64_t(now))) {
    case guide_grid::SelectAction::Play:
        return Play;
    case guide_grid::SelectAction::Replay:
        return Replay;
    case guide_grid::SelectAction::Details:
        break;
    }
    return Details;
}

QVariantMap GuideGridModel::channel(int row) const {
    if (row < 0 || row >= int(_channels.size()))
        return {};
    const LiveChannel& c = _channels[std::size_t(row)];
    return {{"name", QString::fromStdString(c.name())},
            {"streamId", double(c.streamId())},
            {"archived", c.tvArchive()}};
}

// The first match wins when a channel is listed twice. GuideCursor::followPlayer leaves the focus
// alone on -1.
int GuideGridModel::rowOf(qint64 streamId) const {
    const auto found = std::find_if(_channels.begin(), _channels.end(),
                                    [streamId](const LiveChannel& c) { return c.streamId() == streamId; });
    return found == _channels.end() ? -1 : int(found - _channels.begin());
}
