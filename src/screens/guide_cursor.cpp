/*
 * Holds the position of a focus moving over a grid of channels against time. Row moves go through
 * _focusRow, which looks up a programme at the remembered _focusTime; sideways moves go through
 * step, which asks for a neighbour. Both pass the map they get to _setFocus, which may shift the
 * axis, and views follow through the signals. Rows or look-ups have to be set first, since a row
 * count of 0 leaves nothing to focus.
 */
#include "screens/guide_cursor.h"

#include "screens/guide_grid.h"
#include "screens/guide_grid_model.h"
#include "widgets/display_rules.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t kDaySeconds = 86400;

bool isEmpty(const QVariantMap& programme) {
    return !programme.contains(QStringLiteral("start"));
}

std::int64_t secondsOf(const QVariantMap& programme, const char* key) {
    return std::int64_t(programme.value(QLatin1String(key)).toDouble());
}

} // namespace

GuideCursor::GuideCursor(QObject* parent) : QObject(parent) {
    startAt(QDateTime::currentSecsSinceEpoch());
}

void GuideCursor::startAt(std::int64_t now) {
    _now = now;
    // One slot of the recent past stays visible: at 10:47 the slot starts at 10:30 and the axis at
    // 10:00.
    _viewStart = guide_grid::slotStart(_now) - kSlotSeconds;
    _focusTime = _now;
    _row = -1;
    _focusStart = _focusStop = -1;
    _focusProgramme = {};
    emit nowChanged();
    emit viewChanged();
    emit focusChanged();
}

QObject* GuideCursor::rows() const {
    return _rows;
}

void GuideCursor::setRows(QObject* rows) {
    auto* model = qobject_cast<GuideGridModel*>(rows);
    if (model == _rows)
        return;
    _rows = model;
    if (model) {
        // _rows is a QPointer that turns null when the model is destroyed, so each look-up checks
        // it again when called.
        _countOf = [this] { return _rows ? _rows->count() : 0; };
        _programmeAt = [this](int row, double time) {
            return _rows ? _rows->programmeAt(row, time) : QVariantMap();
        };
        _neighbour = [this](int row, double start, int direction) {
            return _rows ? _rows->neighbour(row, start, direction) : QVariantMap();
        };
    } else {
        _countOf = nullptr;
        _programmeAt = nullptr;
        _neighbour = nullptr;
    }
    emit rowsChanged();
}

void GuideCursor::setLookups(std::function<int()> count, ProgrammeAt programmeAt, Neighbour neighbour) {
    _countOf = std::move(count);
    _programmeAt = std::move(programmeAt);
    _neighbour = std::move(neighbour);
}

int GuideCursor::_count() const {
    return _countOf ? _countOf() : 0;
}

void GuideCursor::setNow(double now) {
    if (std::int64_t(now) == _now)
        return;
    _now = std::int64_t(now);
    emit nowChanged();
}

void GuideCursor::_setViewStart(std::int64_t start) {
    if (start == _viewStart)
        return;
    _viewStart = start;
    emit viewChanged();
}

void GuideCursor::setViewSpan(double span) {
    // At least one slot, because step limits the moment to the view end minus one slot, which must
    // not fall before the view start.
    const std::int64_t value = std::max<std::int64_t>(kSlotSeconds, std::int64_t(span));
    if (value == _viewSpan)
        return;
    _viewSpan = value;
    emit viewChanged();
    // A narrower window keeps the focused programme in view.
    if (_focusStart >= 0 &&
        (_focusStart >= _viewStart + _viewSpan - kSlotSeconds / 2 || _focusStop <= _viewStart))
        _setViewStart(guide_grid::slotStart(_focusStart));
}

void GuideCursor::setRowsPerScreen(int rows) {
    rows = std::max(1, rows);
    if (rows == _rowsPerScreen)
        return;
    _rowsPerScreen = rows;
    emit rowsPerScreenChanged();
}

// keepTime is true for row moves, which leave the remembered moment alone. An empty map drops the
// programme but keeps _row and _focusTime, so refresh can look again.
void GuideCursor::_setFocus(const QVariantMap& programme, bool keepTime) {
    if (isEmpty(programme)) {
        _focusStart = _focusStop = -1;
        _focusProgramme = {};
        emit focusChanged();
        return;
    }
    // With the axis at 10:00 and a span of two hours, a programme ending by 10:15 or starting from
    // 11:45 on moves the axis.
    _focusStart = secondsOf(programme, "start");
    _focusStop = secondsOf(programme, "stop");
    _focusProgramme = programme;
    // Keep the focused programme in view: one ending near the left edge or starting near the
    // right edge brings its start to the left edge.
    if (_focusStop <= _viewStart + kSlotSeconds / 2 ||
        _focusStart >= _viewStart + _viewSpan - kSlotSeconds / 2)
        _setViewStart(guide_grid::slotStart(_focusStart));
    // Has to follow the axis shift, as it reads _viewStart: a programme from 09:00 with the axis
    // at 10:00 gives 10:00.
    if (!keepTime)
        _focusTime = guide_grid::focusTime({_focusStart, _focusStop}, _viewStart);
    emit focusChanged();
}

void GuideCursor::_focusRow(int row, bool centre) {
    const int count = _count();
    // std::clamp below needs an upper bound of at least 0.
    if (count == 0)
        return;
    _row = std::clamp(row, 0, count - 1);
    emit rowFocused(_row, centre);
    _setFocus(_programmeAt ? _programmeAt(_row, double(_focusTime)) : QVariantMap(), true);
}

void GuideCursor::focusRow(int row) {
    _focusRow(row, false);
}

void GuideCursor::focusProgrammeOf(int row, const QVariantMap& programme) {
    if (row < 0 || row >= _count())
        return;
    if (row != _row) {
        _row = row;
        emit rowFocused(_row, false);
    }
    _setFocus(programme, false);
}

void GuideCursor::step(int direction) {
    if (_row < 0)
        return;
    direction = direction < 0 ? -1 : 1;
    // A focused programme asks for its neighbour; without one, the look-up starts from the view
    // edge in the direction of travel.
    QVariantMap next;
    if (_focusStart >= 0 && _neighbour)
        next = _neighbour(_row, double(_focusStart), direction);
    else if (_focusStart < 0 && _programmeAt)
        next = _programmeAt(_row, double(direction > 0 ? _viewStart + _viewSpan : _viewStart));
    if (!isEmpty(next)) {
        _setFocus(next, false);
        return;
    }
    // Nothing further on this channel: the axis moves on by itself.
    _setViewStart(_viewStart + direction * kSlotSeconds);
    // The moment moves a slot with the axis and is held inside the window. With both at 10:00 and
    // a two-hour span, a step right gives 10:30 for both, under the limit of 12:00.
    _focusTime = std::max(
        _viewStart, std::min(_viewStart + _viewSpan - kSlotSeconds, _focusTime + direction * kSlotSeconds));
    emit focusChanged();
}

// Axis and moment shift before the look-up, so it searches the new day. With no row focused, -1 is
// clamped to the first row.
void GuideCursor::jumpDays(int days) {
    _setViewStart(_viewStart + days * kDaySeconds);
    _focusTime += days * kDaySeconds;
    _focusRow(_row, false);
    // _focusRow emits nothing when there are no rows, yet _focusTime has changed.
    emit focusChanged();
}

// The moment is set first because _focusRow looks up the programme by it. A start of 20:45 puts
// the axis at 20:30.
void GuideCursor::focusProgrammeAt(int row, double start) {
    _setViewStart(guide_grid::slotStart(std::int64_t(start)));
    _focusTime = std::int64_t(start);
    _focusRow(row, true);
}

// The index is only a hint, used when the row there has the same stream id; otherwise rowOf
// searches. Without a match the focus stays put.
void GuideCursor::followPlayer(int index, double streamId) {
    if (!_rows)
        return;
    int row = -1;
    if (index >= 0 && index < _rows->count() &&
        std::int64_t(_rows->channel(index).value(QStringLiteral("streamId")).toDouble()) ==
            std::int64_t(streamId))
        row = index;
    else
        row = _rows->rowOf(qint64(streamId));
    if (row >= 0)
        _focusRow(row, false);
}

// The axis and _focusTime are kept, so the next focused row opens at the same moment.
void GuideCursor::clear() {
    _row = -1;
    _focusStart = _focusStop = -1;
    _focusProgramme = {};
    emit focusChanged();
}

void GuideCursor::refresh() {
    if (_focusStart < 0 && _row >= 0)
        _focusRow(_row, false);
}

QString GuideCursor::dayBarLabel(int position, const QString& categoryName) const {
    switch (position) {
    case 0:
        return QStringLiteral("Yesterday");
    case 1:
        return QStringLiteral("Today");
    case 2:
        return QStringLiteral("Tomorrow");
    case kFavouritesPosition:
        return QStringLiteral("Favourites");
    case kCategoryPosition:
        return categoryName.isEmpty() ? QStringLiteral("All channels") : categoryName;
    case kSearchPosition:
        return QStringLiteral("Search");
    default:
        return dayText(double(dayStart(_now) + (position - 1) * kDaySeconds));
    }
}

bool GuideCursor::dayBarChosen(int position, bool favouritesOnly, bool categoryChosen) const {
    if (position == kFavouritesPosition)
        return favouritesOnly;
    if (position == kCategoryPosition)
        return categoryChosen;
    if (position < 0 || position >= kDays)
        return false;
    // An hour into the day, so that a day of 23 or 25 hours still names its own date.
    const std::int64_t day = dayStart(_now) + (position - 1) * kDaySeconds;
    return dayStart(_viewStart) == dayStart(day + 3600);
}

// Day positions move the cursor here; the other three only return an action for the caller.
int GuideCursor::pickDayBar(int position) {
    switch (position) {
    case kFavouritesPosition:
        return ToggleFavourites;
    case kCategoryPosition:
        return ChooseCategory;
    case kSearchPosition:
        return SearchProgrammes;
    default:
        break;
    }
    const std::int64_t target = dayStart(_now) + (position - 1) * kDaySeconds;
    // Rounding absorbs clock changes: a gap of 23 hours is 82800 / 86400 = 0.96, which truncation
    // would turn into 0 days.
    jumpDays(int(std::lround(double(target - dayStart(_viewStart)) / double(kDaySeconds))));
    return ShowDay;
}

QString GuideCursor::clockText(double time) {
    return epg_sheet::_formatTime(QDateTime::fromSecsSinceEpoch(qint64(time)));
}

QString GuideCursor::timeRange(double start, double stop) {
    return epg_sheet::timeRange(QDateTime::fromSecsSinceEpoch(qint64(start)),
                                QDateTime::fromSecsSinceEpoch(qint64(stop)));
}

QString GuideCursor::dayText(double time) {
    return QDateTime::fromSecsSinceEpoch(qint64(time)).date().toString(QStringLiteral("ddd d MMM"));
}

// Goes through the local calendar, since rounding epoch seconds down to 86400 would give UTC days.
std::int64_t GuideCursor::dayStart(std::int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time).date().startOfDay().toSecsSinceEpoch();
}
