#include "player/subtitles.h"

#include "core/errors.h"
#include "services/http.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <climits>
#include <exception>

using std::chrono::milliseconds;

namespace {

// Subtitle files often start with a byte-order mark; it counts as white space here.
bool isWhiteSpace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

QString trimmed(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isWhiteSpace(s.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString trimmedStart(const QString& s)
{
    qsizetype begin = 0;
    while (begin < s.size() && isWhiteSpace(s.at(begin)))
        ++begin;
    return s.mid(begin);
}

const QRegularExpression& blankLine()
{
    static const QRegularExpression re(QStringLiteral("\r?\n\r?\n"));
    return re;
}

const QRegularExpression& lineEnd()
{
    static const QRegularExpression re(QStringLiteral("\r?\n"));
    return re;
}

const QRegularExpression& markupTag()
{
    static const QRegularExpression re(QStringLiteral("<[^>]+>"));
    return re;
}

// A decimal integer with optional sign; surrounding white space is ignored.
std::optional<long long> parseDecimal(const QString& text)
{
    const QString s = trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    long long value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (LLONG_MAX - (c - u'0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// The piece after the seconds: right-padded with "0" to three digits, cut to three, 0 when unreadable.
long long millisecondsPiece(const QStringList& secondPieces)
{
    if (secondPieces.size() < 2)
        return 0;
    QString piece = secondPieces.at(1);
    while (piece.size() < 3)
        piece.append(u'0');
    return parseDecimal(piece.left(3)).value_or(0);
}

std::optional<milliseconds> fromParts(std::optional<long long> hours, std::optional<long long> minutes,
                                      const QString& secondsPart)
{
    const QStringList pieces = secondsPart.split(u'.');
    const auto seconds = parseDecimal(pieces.at(0));
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    // The fields may hold any number of digits; a time past what milliseconds can count is as
    // unreadable as one with letters in it.
    long long total = millisecondsPiece(pieces);
    for (const auto [value, unit] : {std::pair{*hours, 3'600'000LL}, {*minutes, 60'000LL}, {*seconds, 1000LL}}) {
        long long part = 0;
        if (__builtin_mul_overflow(value, unit, &part) || __builtin_add_overflow(total, part, &total))
            return std::nullopt;
    }
    return milliseconds(total);
}

std::optional<milliseconds> srtTime(const QString& text)
{
    QString s = text;
    s.replace(u',', u'.');
    const QStringList parts = s.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    return fromParts(parseDecimal(parts.at(0)), parseDecimal(parts.at(1)), parts.at(2));
}

std::optional<milliseconds> vttTime(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() == 3)
        return srtTime(text);
    if (parts.size() == 2)
        return fromParts(0LL, parseDecimal(parts.at(0)), parts.at(1));
    return std::nullopt;
}

// The lines after the timing line, joined and trimmed; nothing when that leaves no text.
std::optional<std::string> cueText(const QStringList& lines, qsizetype timingLine)
{
    const QString text = trimmed(lines.mid(timingLine + 1).join(u'\n'));
    if (text.isEmpty())
        return std::nullopt;
    return QString(text).remove(markupTag()).toStdString();
}

qsizetype firstTimingLine(const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(QStringLiteral("-->")))
            return i;
    return -1;
}

QStringList blocksOf(const QString& content)
{
    const QString body = trimmed(content);
    if (body.isEmpty())
        return {};
    return body.split(blankLine());
}

} // namespace

std::optional<milliseconds> _parseSrtTime(const std::string& text) { return srtTime(QString::fromStdString(text)); }

std::optional<milliseconds> _parseVttTime(const std::string& text) { return vttTime(QString::fromStdString(text)); }

std::vector<SubtitleCue> parseSrt(const std::string& content)
{
    std::vector<SubtitleCue> cues;
    for (const QString& block : blocksOf(QString::fromStdString(content))) {
        const QStringList lines = trimmed(block).split(lineEnd());
        if (lines.size() < 3)
            continue;
        const qsizetype timing = firstTimingLine(lines);
        if (timing < 0)
            continue;
        const QStringList times = lines.at(timing).split(QStringLiteral("-->"));
        if (times.size() != 2)
            continue;
        const auto start = srtTime(trimmed(times.at(0)));
        const auto end = srtTime(trimmed(times.at(1)));
        if (!start || !end)
            continue;
        auto text = cueText(lines, timing);
        if (!text)
            continue;
        cues.push_back({*start, *end, std::move(*text)});
    }
    return cues;
}

std::vector<SubtitleCue> parseVtt(const std::string& content)
{
    static const QRegularExpression header(QStringLiteral("^WEBVTT[^\n]*\n*"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString body = QString::fromStdString(content);
    const auto match = header.match(body);
    if (match.hasMatch())
        body.remove(0, match.capturedLength());

    std::vector<SubtitleCue> cues;
    for (const QString& block : blocksOf(body)) {
        const QStringList lines = trimmed(block).split(lineEnd());
        const qsizetype timing = firstTimingLine(lines);
        if (timing < 0)
            continue;
        const QStringList times = lines.at(timing).split(QStringLiteral("-->"));
        if (times.size() != 2)
            continue;
        const QString endToken = trimmed(times.at(1)).split(spaces).at(0);
        const auto start = vttTime(trimmed(times.at(0)));
        const auto end = vttTime(endToken);
        if (!start || !end)
            continue;
        auto text = cueText(lines, timing);
        if (!text)
            continue;
        cues.push_back({*start, *end, std::move(*text)});
    }
    return cues;
}

std::vector<SubtitleCue> parseSubtitleFile(const std::string& url, const std::string& content)
{
    const bool vttAddress = QString::fromStdString(url).toLower().endsWith(QStringLiteral(".vtt"));
    const bool vttBody = trimmedStart(QString::fromStdString(content)).startsWith(QStringLiteral("WEBVTT"));
    return vttAddress || vttBody ? parseVtt(content) : parseSrt(content);
}

std::string subtitleTextAt(const std::vector<SubtitleCue>& cues, milliseconds position)
{
    for (const auto& cue : cues)
        if (cue.covers(position))
            return cue.text;
    return {};
}

namespace {

struct ParsedFile {
    std::vector<SubtitleCue> cues;
    std::exception_ptr error;
};

// Made in an ordinary function, not inside a co_await expression: GCC 12 destroys a capturing
// lambda built there twice.
QFuture<ParsedFile> parseOnWorker(QByteArray body, QByteArray contentType, std::string url)
{
    return QtConcurrent::run([body = std::move(body), contentType = std::move(contentType), url = std::move(url)] {
        ParsedFile parsed;
        try {
            parsed.cues = parseSubtitleFile(url, decodeBody(body, contentType));
        } catch (...) {
            parsed.error = std::current_exception();
        }
        return parsed;
    });
}

} // namespace

QCoro::Task<std::vector<SubtitleCue>> downloadSubtitleCues(HttpClient& http, std::string url)
{
    // The address comes from the panel: only web addresses are fetched, never local files or
    // other schemes the network layer would also open.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw OrvException("Not a subtitle address");
    // A subtitle file is small: one that keeps coming, or takes longer than this, is not one.
    const HttpResponse response =
        co_await http.get(address.toString(), std::chrono::seconds(30), {}, answer_limits::subtitleFile);
    if (response.status != 200)
        throw OrvException("Subtitle download answered " + std::to_string(response.status));
    // A panel may serve a file of tens of megabytes, which takes seconds to read: that happens on a
    // worker, so the player keeps drawing and answering keys meanwhile.
    QFuture<ParsedFile> job = parseOnWorker(response.body, response.contentType, url);
    ParsedFile parsed = co_await job;
    if (parsed.error)
        std::rethrow_exception(parsed.error);
    co_return std::move(parsed.cues);
}
