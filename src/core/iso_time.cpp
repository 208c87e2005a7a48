/*
 * Writes date-times as ISO text and reads them back through one regular expression. The parser
 * checks the captured fields, counts the time of day from midnight, and then applies the zone, if
 * there is one.
 */
#include "core/iso_time.h"

#include <QRegularExpression>

std::string isoText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

std::optional<QDateTime> parseIsoTime(std::string_view text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto match = pattern.match(QString::fromUtf8(text.data(), qsizetype(text.size())));
    if (!match.hasMatch())
        return std::nullopt;
    // Groups that took no part in the match read as 0, so a date alone means midnight.
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    const QString fraction = match.captured(7);
    // Digits after the third are cut, not rounded, and short fractions are padded: "5" is 500 ms,
    // "123456" is 123 ms.
    const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QDate date(year, month, day);
    // Hour 24 is accepted and rolls over: 24:00 becomes midnight of the next day.
    if (!date.isValid() || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    QDateTime result;
    const QTime midnight(0, 0);
    const qint64 offsetMs = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + ms;
    if (match.captured(8).isEmpty()) {
        result = QDateTime(date, midnight, Qt::LocalTime).addMSecs(offsetMs);
    } else {
        result = QDateTime(date, midnight, Qt::UTC).addMSecs(offsetMs);
        if (!match.captured(9).isEmpty()) {
            // An offset ahead of UTC is subtracted: 09:00+02:00 is held as 07:00 UTC. With "Z" the
            // sign group is empty and nothing is shifted.
            const int zoneMinutes = match.captured(10).toInt() * 60 + match.captured(11).toInt();
            result = result.addSecs(match.captured(9) == QLatin1String("-") ? zoneMinutes * 60
                                                                            : -zoneMinutes * 60);
        }
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}
