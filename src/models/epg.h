#pragma once

#include "core/panel_json_types.h"

#include <QDateTime>
#include <string>
#include <string_view>

// One entry of a channel's short programme guide, with the time arithmetic the rows and the guide
// sheet show. Every getter that depends on "now" reads the clock anew; the overloads taking `now`
// exist so that callers holding one instant (and tests) get consistent answers.
class EpgProgram {
public:
    EpgProgram() = default;
    EpgProgram(std::string title, std::string description, QDateTime start, QDateTime end)
        : _title(std::move(title)), _description(std::move(description)), _start(std::move(start)),
          _end(std::move(end)) {}

    const std::string& title() const { return _title; }
    const std::string& description() const { return _description; }
    const QDateTime& start() const { return _start; }
    const QDateTime& end() const { return _end; }

    bool isNow() const { return isNow(QDateTime::currentDateTime()); }
    bool isNow(const QDateTime& now) const;
    bool isPast() const { return isPast(QDateTime::currentDateTime()); }
    bool isPast(const QDateTime& now) const;
    // 0.0 to 1.0 while on; 1.0 once over; 0.0 before it starts.
    double progress() const { return progress(QDateTime::currentDateTime()); }
    double progress(const QDateTime& now) const;
    // Whole minutes from start to end, toward zero; negative when the end is before the start.
    long long durationMinutes() const;

    // Throws OrvException when "start" or "end" holds a non-text value (and is needed), or when
    // timestamps lie outside the date-time range. `now` stands in for times that do not parse.
    static EpgProgram fromJson(panel_json::Object json);
    static EpgProgram fromJson(panel_json::Object json, const QDateTime& now);

    bool operator==(const EpgProgram&) const = default;

private:
    // Panels send titles Base64-encoded; anything that is not Base64 of UTF-8 is kept as it came.
    static std::string _decodeBase64(std::string_view text);

    std::string _title;
    std::string _description;
    QDateTime _start;
    QDateTime _end;
};
