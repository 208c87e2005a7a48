#pragma once

// Where the guide grid's focus is and what the grid shows around it: the axis start (a 30-minute
// boundary), the focused channel row and programme, and the moment the focus keeps while it moves
// across channels. Left/Right step through a channel's programmes (the axis moves on by itself
// past the last one), Up/Down and a screen of rows keep the moment, the day bar jumps days, and
// the focused programme is always kept in view. Apart from any window: the rows' programmes come
// through two look-ups, which the grid's rows (GuideGridModel) give.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class GuideGridModel;

class GuideCursor : public QObject {
    Q_OBJECT
    // The grid's rows; their programmes and channels are what the focus moves over.
    Q_PROPERTY(QObject* rows READ rows WRITE setRows NOTIFY rowsChanged)
    // The present moment (epoch seconds); the screen moves it on.
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY nowChanged)
    // Seconds of programme the grid's width shows; set by the screen when it is laid out.
    Q_PROPERTY(double viewSpan READ viewSpan WRITE setViewSpan NOTIFY viewChanged)
    Q_PROPERTY(double viewStart READ viewStart NOTIFY viewChanged)
    Q_PROPERTY(double viewEnd READ viewEnd NOTIFY viewChanged)
    // Rows one Page key moves by.
    Q_PROPERTY(int rowsPerScreen READ rowsPerScreen WRITE setRowsPerScreen NOTIFY rowsPerScreenChanged)
    // The focused row (-1: none) and programme (start -1: none).
    Q_PROPERTY(int row READ row NOTIFY focusChanged)
    Q_PROPERTY(double focusStart READ focusStart NOTIFY focusChanged)
    Q_PROPERTY(double focusStop READ focusStop NOTIFY focusChanged)
    Q_PROPERTY(QVariantMap focusProgramme READ focusProgramme NOTIFY focusChanged)
    Q_PROPERTY(double focusTime READ focusTime NOTIFY focusChanged)
    // The day bar: yesterday, today and six days more, then Favourites, the category and Search.
    Q_PROPERTY(int dayBarCount READ dayBarCount CONSTANT)
    Q_PROPERTY(int today READ todayPosition CONSTANT)
    Q_PROPERTY(int favouritesPosition READ favouritesPosition CONSTANT)

public:
    static constexpr int kDays = 8;
    static constexpr int kFavouritesPosition = 8;
    static constexpr int kCategoryPosition = 9;
    static constexpr int kSearchPosition = 10;
    static constexpr std::int64_t kSlotSeconds = 30 * 60;

    // What a day bar position does when it is picked.
    enum DayBarAction { ShowDay, ToggleFavourites, ChooseCategory, SearchProgrammes };
    Q_ENUM(DayBarAction)

    // The programme of `row` for the moment `time`, and the one before (-1) or after (+1) the one
    // starting at `start`: maps with title, description, start, stop; empty when there is none.
    using ProgrammeAt = std::function<QVariantMap(int row, double time)>;
    using Neighbour = std::function<QVariantMap(int row, double start, int direction)>;

    explicit GuideCursor(QObject* parent = nullptr);

    QObject* rows() const;
    void setRows(QObject* rows);
    // For callers without a GuideGridModel: the row count and the two look-ups.
    void setLookups(std::function<int()> count, ProgrammeAt programmeAt, Neighbour neighbour);

    // Starts over at the moment `now`: the axis half an hour before its slot, nothing focused.
    void startAt(std::int64_t now);

    double now() const { return double(_now); }
    void setNow(double now);
    double viewSpan() const { return double(_viewSpan); }
    void setViewSpan(double span);
    double viewStart() const { return double(_viewStart); }
    double viewEnd() const { return double(_viewStart + _viewSpan); }
    int rowsPerScreen() const { return _rowsPerScreen; }
    void setRowsPerScreen(int rows);
    int row() const { return _row; }
    double focusStart() const { return double(_focusStart); }
    double focusStop() const { return double(_focusStop); }
    QVariantMap focusProgramme() const { return _focusProgramme; }
    double focusTime() const { return double(_focusTime); }
    int dayBarCount() const { return kSearchPosition + 1; }
    int todayPosition() const { return 1; }
    int favouritesPosition() const { return kFavouritesPosition; }

    // The focus goes to `row` (clamped to the rows), on its programme at the moment kept; the
    // view shows the row just inside, or centred.
    Q_INVOKABLE void focusRow(int row);
    Q_INVOKABLE void focusRowCentred(int row) { _focusRow(row, true); }
    // The focus goes to a programme of `row` (a map as the look-ups give), as a click does.
    Q_INVOKABLE void focusProgrammeOf(int row, const QVariantMap& programme);
    // Up/Down (±1) or a screen of rows (±rowsPerScreen).
    Q_INVOKABLE void moveRows(int delta) { focusRow(_row + delta); }
    Q_INVOKABLE void pageRows(int direction) { focusRow(_row + direction * _rowsPerScreen); }
    // Left (-1) / Right (+1).
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void jumpDays(int days);
    // The focus goes to the programme starting at `start` on `row` (a search hit), the axis to
    // its start and the row to the middle of the view.
    Q_INVOKABLE void focusProgrammeAt(int row, double start);
    // The player shows the channel of `streamId`, from the rows' position `index`: the focus goes
    // to that row, or to the first row of the channel when the position does not hold it.
    Q_INVOKABLE void followPlayer(int index, double streamId);
    // No row focused (the rows are about to change).
    Q_INVOKABLE void clear();
    // The rows' programmes were read again: a row without a focused programme looks again.
    Q_INVOKABLE void refresh();

    // The day bar.
    Q_INVOKABLE QString dayBarLabel(int position, const QString& categoryName) const;
    Q_INVOKABLE bool dayBarChosen(int position, bool favouritesOnly, bool categoryChosen) const;
    Q_INVOKABLE int pickDayBar(int position);

    // Times and days as the guide writes them (local time).
    Q_INVOKABLE static QString clockText(double time);
    Q_INVOKABLE static QString timeRange(double start, double stop);
    Q_INVOKABLE static QString dayText(double time);
    // The start of the local day of `time`.
    static std::int64_t dayStart(std::int64_t time);

signals:
    void rowsChanged();
    void nowChanged();
    void viewChanged();
    void rowsPerScreenChanged();
    void focusChanged();
    // The focus moved to another row: the view shows it (centred, or just inside).
    void rowFocused(int row, bool centre);

private:
    void _setFocus(const QVariantMap& programme, bool keepTime);
    void _setViewStart(std::int64_t start);
    void _focusRow(int row, bool centre);
    int _count() const;

    QPointer<GuideGridModel> _rows;
    std::function<int()> _countOf;
    ProgrammeAt _programmeAt;
    Neighbour _neighbour;
    std::int64_t _now = 0;
    std::int64_t _viewStart = 0;
    std::int64_t _viewSpan = kSlotSeconds;
    int _rowsPerScreen = 1;
    int _row = -1;
    std::int64_t _focusStart = -1, _focusStop = -1, _focusTime = 0;
    QVariantMap _focusProgramme;
};
