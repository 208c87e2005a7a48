#pragma once

// The guide's programme search: every word of the query matched by its beginning, titles first and
// then descriptions, case and accents ignored ("cafe" finds "Café"). It runs off the UI thread on a
// read-only connection of its own; each hit names the guide grid's row of its channel.

#include "services/guide/guide_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

class GuideGridModel;
class GuideProvider;

struct ProgrammeHit {
    StoredProgramme programme;
    bool inTitle = false;
    std::string channelKey;  // the stored guide channel
    std::string channelName; // its display name in the guide, else its id
};

// Searches the guide stored at `guidePath` (nothing when none is stored or the file is damaged);
// programmes not ended at `now` come first.
std::vector<ProgrammeHit> findProgrammes(const std::string& guidePath, const std::string& text, int limit,
                                         std::int64_t now);

class ProgrammeSearch : public QObject {
    Q_OBJECT
    // The guide holder (GuideProvider) and the grid's rows (GuideGridModel) hits are mapped to.
    Q_PROPERTY(QObject* guide READ guide WRITE setGuide NOTIFY setupChanged)
    Q_PROPERTY(QObject* rows READ rows WRITE setRows NOTIFY setupChanged)
    // title, description, start, stop (epoch seconds), inTitle, row (-1: the grid does not show
    // the channel), channelKey (the stored guide channel), channelName.
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY resultsChanged)
    // The query the results answer.
    Q_PROPERTY(QString text READ text NOTIFY resultsChanged)

public:
    static constexpr int limit = 50;

    explicit ProgrammeSearch(QObject* parent = nullptr);

    QObject* guide() const;
    void setGuide(QObject* guide);
    QObject* rows() const;
    void setRows(QObject* rows);
    QVariantList results() const { return _results; }
    bool busy() const { return _busy; }
    QString text() const { return _text; }

    // Starts a search; an earlier one still running is overtaken. Blank text clears the results.
    Q_INVOKABLE void search(const QString& text);

signals:
    void setupChanged();
    void resultsChanged();

private:
    void _show(const QString& text, const std::vector<ProgrammeHit>& hits);

    QPointer<GuideProvider> _guide;
    QPointer<GuideGridModel> _rows;
    QVariantList _results;
    QString _text;
    bool _busy = false;
    int _generation = 0;
};
