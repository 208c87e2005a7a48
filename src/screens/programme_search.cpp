/*
 * Searches the stored guide for programmes on a worker thread and publishes the hits as a list for
 * QML. search() numbers each query and starts findProgrammes with copies of its inputs; when that
 * finishes, the object's own thread drops the answer if a newer query has begun, or else maps the
 * hits to grid rows and announces them. Results, text and busy share one change signal.
 */
#include "screens/programme_search.h"

#include "core/logging.h"
#include "providers/guide_provider.h"
#include "screens/guide_grid_model.h"
#include "services/guide/guide_text.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <map>

// Runs off the UI thread, so it touches nothing but its arguments and a store it opens itself.
std::vector<ProgrammeHit> findProgrammes(const std::string& guidePath, const std::string& text, int limit,
                                         std::int64_t now) {
    std::vector<ProgrammeHit> hits;
    try {
        const auto store = GuideStore::open(guidePath);
        if (!store)
            return hits;
        std::map<std::string, std::string> names; // channel key -> name, asked once per channel
        for (auto& match : store->searchWords(text, limit, now)) {
            ProgrammeHit hit;
            hit.channelKey = guide_text::channelKey(match.programme.channelId);
            // Several hits often share a channel; the map saves a store lookup for each repeat. A
            // channel that is unknown or has an empty display name is shown by its id.
            auto name = names.find(hit.channelKey);
            if (name == names.end()) {
                const auto channel = store->channelById(match.programme.channelId);
                name = names
                           .emplace(hit.channelKey, channel && !channel->displayName.empty()
                                                        ? channel->displayName
                                                        : match.programme.channelId)
                           .first;
            }
            hit.channelName = name->second;
            hit.inTitle = match.inTitle;
            hit.programme = std::move(match.programme);
            hits.push_back(std::move(hit));
        }
    } catch (const std::exception& e) {
        // A damaged file finds nothing; the next fetch replaces it.
        qCDebug(lcSearch) << "programme search failed:" << e.what();
        // Hits gathered before the failure are dropped too, so the caller gets a whole answer or
        // none.
        hits.clear();
    }
    return hits;
}

ProgrammeSearch::ProgrammeSearch(QObject* parent) : QObject(parent) {}

QObject* ProgrammeSearch::guide() const {
    return _guide.data();
}

// An object of another type casts to null, which search() treats like having no guide.
void ProgrammeSearch::setGuide(QObject* guide) {
    _guide = qobject_cast<GuideProvider*>(guide);
    emit setupChanged();
}

QObject* ProgrammeSearch::rows() const {
    return _rows.data();
}

void ProgrammeSearch::setRows(QObject* rows) {
    _rows = qobject_cast<GuideGridModel*>(rows);
    emit setupChanged();
}

void ProgrammeSearch::search(const QString& text) {
    // Counted up before the blank check, so clearing the text also discards a search still
    // running.
    const int generation = ++_generation;
    if (text.trimmed().isEmpty() || !_guide) {
        _busy = false;
        _show(text, {});
        return;
    }
    // The old results and their text stay in place, still matching each other, until the new
    // answer arrives.
    _busy = true;
    emit resultsChanged();
    // Owned by this object, which is also the connection's context, so no callback runs after it
    // is destroyed.
    auto* watcher = new QFutureWatcher<std::vector<ProgrammeHit>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, text] {
        watcher->deleteLater();
        if (generation != _generation)
            return; // overtaken by a later query
        _busy = false;
        _show(text, watcher->result());
    });
    // The future is set after connecting, so that even a search that ends at once is noticed. The
    // arguments are copied for the worker.
    watcher->setFuture(QtConcurrent::run(findProgrammes, _guide->path(), text.toStdString(), limit,
                                         QDateTime::currentSecsSinceEpoch()));
}

void ProgrammeSearch::_show(const QString& text, const std::vector<ProgrammeHit>& hits) {
    _text = text;
    _results.clear();
    for (const auto& hit : hits) {
        // Rows are looked up when the results are shown; a later change to the grid does not
        // renumber them. The grid's own name for the channel is preferred when it has a row.
        const int row = _rows ? _rows->rowOfGuideChannel(hit.channelKey) : -1;
        const QString name = row >= 0 ? _rows->channel(row).value(QStringLiteral("name")).toString()
                                      : QString::fromStdString(hit.channelName);
        _results.push_back(
            QVariantMap{{QStringLiteral("title"), QString::fromStdString(hit.programme.title)},
                        {QStringLiteral("description"), QString::fromStdString(hit.programme.description)},
                        {QStringLiteral("start"), double(hit.programme.start)},
                        {QStringLiteral("stop"), double(hit.programme.stop)},
                        {QStringLiteral("inTitle"), hit.inTitle},
                        {QStringLiteral("row"), row},
                        {QStringLiteral("channelKey"), QString::fromStdString(hit.channelKey)},
                        {QStringLiteral("channelName"), name}});
    }
    emit resultsChanged();
}
