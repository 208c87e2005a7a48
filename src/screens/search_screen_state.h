#pragma once

// The search tab's state: the three complete catalogues, loaded once per home screen, and a
// case-insensitive name filter over them with a 300 ms debounce. Names are lower-cased once when
// the catalogues arrive (NameIndex), so a filter pass stays well under a frame on large panels.

#include "core/timer_source.h"
#include "models/channel.h"
#include "models/series.h"
#include "models/vod_item.h"
#include "screens/page_actions.h"
#include "screens/search_index.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

// The catalogues and their name indexes, built together off the UI thread and then shared read-only.
struct SearchCatalogues {
    std::vector<LiveChannel> channels;
    std::vector<VodItem> vod;
    std::vector<Series> series;
    NameIndex channelNames, vodNames, seriesNames;

    static SearchCatalogues build(std::vector<LiveChannel> channels, std::vector<VodItem> vod,
                                  std::vector<Series> series);
};

// One kind of results: positions into the shared catalogues, shown as rows with the record's fields.
class SearchResultModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Kind { channels, vod, series };
    SearchResultModel(Kind kind, QObject* parent);

    int count() const { return int(_rows.size()); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Every role of a row (an empty map outside the list).
    Q_INVOKABLE QVariantMap get(int row) const;

    void show(std::shared_ptr<const SearchCatalogues> catalogues, std::vector<std::size_t> rows);
    const std::vector<std::size_t>& rows() const { return _rows; }

signals:
    void countChanged();

private:
    Kind _kind;
    std::shared_ptr<const SearchCatalogues> _catalogues;
    std::vector<std::size_t> _rows;
};

class SearchScreenState : public PageActions {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // The query field's text as it was at the last rebuild (a filter pass or the load): what the
    // content and the clear button follow.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(SearchResultModel* channelResults READ channelResults CONSTANT)
    Q_PROPERTY(SearchResultModel* vodResults READ vodResults CONSTANT)
    Q_PROPERTY(SearchResultModel* seriesResults READ seriesResults CONSTANT)

public:
    static constexpr int debounceMs = 300;
    static constexpr std::size_t maxResults = 20;

    explicit SearchScreenState(QObject* parent = nullptr);
    ~SearchScreenState() override;

    // Tests drive the debounce by hand.
    void setTimers(std::shared_ptr<TimerSource> timers);

    bool loading() const { return _loading; }
    bool loaded() const { return _loaded; }
    QString text() const { return _shownText; }
    SearchResultModel* channelResults() const { return _channelResults; }
    SearchResultModel* vodResults() const { return _vodResults; }
    SearchResultModel* seriesResults() const { return _seriesResults; }

    // Holds catalogues loaded elsewhere (tests, benchmarks) as if the load had just ended.
    void setCatalogues(std::shared_ptr<const SearchCatalogues> catalogues);

    // Loads the three catalogues once; a failure of any of them stores nothing and is not reported.
    QCoro::Task<void> loadAll(Api source);
    Q_INVOKABLE void load(const QVariant& source);
    // Each edit of the field: filter the new text 300 ms after the last edit of a burst.
    Q_INVOKABLE void edit(const QString& text);
    // One filter pass now; rebuilds.
    Q_INVOKABLE void applyFilter(const QString& query);
    // The clear button: the field is emptied and the results with it, without waiting.
    Q_INVOKABLE void clearQuery();

    // Row actions on the results shown.
    Q_INVOKABLE void playChannelResult(const QVariant& source, int row, const QString& extension);
    QCoro::Task<bool> playVodFromSearch(Api source, int row);
    Q_INVOKABLE void playVodResult(const QVariant& source, int row);
    // The whole series record of a result, for the series detail page.
    Q_INVOKABLE QVariantMap seriesAt(int row) const { return _seriesResults->get(row); }

signals:
    void changed();

private:
    void rebuild();

    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _debounce;
    std::shared_ptr<const SearchCatalogues> _catalogues;
    bool _loaded = false;
    bool _loading = false;
    QString _fieldText;
    QString _shownText;
    SearchResultModel* _channelResults;
    SearchResultModel* _vodResults;
    SearchResultModel* _seriesResults;
};
