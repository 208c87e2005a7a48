#include "player/subtitles.h"

#include "core/errors.h"
#include "services/http.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <climits>
#include <exception>

using std::chrono::milliseconds;

namespace {

// Subtitle files often start with a byte-order mark; it counts as white space here.
bool isWhiteSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimmed(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isWhiteSpace(s.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString trimmedStart(const QString& s) {
    qsizetype begin = 0;
    while (begin < s.size() && isWhiteSpace(s.at(begin)))
        ++begin;
    return s.mid(begin);
}

const QRegularExpression& markupTag() {
    static const QRegularExpression re(QStringLiteral("<[^>]+>"));
    return re;
}

// A decimal integer with optional sign; surrounding white space is ignored.
std::optional<long long> parseDecimal(const QString& text) {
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
long long millisecondsPiece(const QStringList& secondPieces) {
    if (secondPieces.size() < 2)
        return 0;
    QString piece = secondPieces.at(1);
    while (piece.size() < 3)
        piece.append(u'0');
    return parseDecimal(piece.left(3)).value_or(0);
}

std::optional<milliseconds> fromParts(std::optional<long long> hours, std::optional<long long> minutes,
                                      const QString& secondsPart) {
    const QStringList pieces = secondsPart.split(u'.');
    const auto seconds = parseDecimal(pieces.at(0));
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    // The fields may hold any number of digits; a time past what milliseconds can count is as
    // unreadable as one with letters in it.
    long long total = millisecondsPiece(pieces);
    for (const auto& [value, unit] :
         {std::pair{*hours, 3'600'000LL}, {*minutes, 60'000LL}, {*seconds, 1000LL}}) {
        long long part = 0;
        if (__builtin_mul_overflow(value, unit, &part) || __builtin_add_overflow(total, part, &total))
            return std::nullopt;
    }
    return milliseconds(total);
}

std::optional<milliseconds> srtTime(const QString& text) {
    QString s = text;
    s.replace(u',', u'.');
    QStringList parts = s.split(u':');
    // Some files put a colon before the milliseconds ("00:00:04:609"); other readers take it.
    if (parts.size() == 4 && !parts.at(2).contains(u'.') && !parts.at(3).contains(u'.'))
        parts = {parts.at(0), parts.at(1), parts.at(2) + u'.' + parts.at(3)};
    if (parts.size() != 3)
        return std::nullopt;
    return fromParts(parseDecimal(parts.at(0)), parseDecimal(parts.at(1)), parts.at(2));
}

std::optional<milliseconds> vttTime(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() == 3 || parts.size() == 4)
        return srtTime(text);
    if (parts.size() == 2)
        return fromParts(0LL, parseDecimal(parts.at(0)), parts.at(1));
    return std::nullopt;
}

// Every line of a file, whatever its line ends: CRLF, LF, or the old Mac CR alone.
QStringList linesOf(const QString& content) {
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

bool isBlank(const QString& line) {
    return trimmed(line).isEmpty();
}

// "&amp;", "&lt;", "&gt;", "&nbsp;" and their kin, "&#233;" and "&#xE9;". Anything else that starts
// with "&" is text; a reference to no character shows as U+FFFD.
QString decodeEntities(const QString& text) {
    static const std::pair<const char16_t*, char16_t> named[] = {
        {u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},       {u"nbsp", u'\u00A0'},
        {u"quot", u'"'}, {u"apos", u'\''}, {u"lrm", u'\u200E'}, {u"rlm", u'\u200F'},
    };
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype semicolon = text.at(i) == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semicolon < 0 || semicolon - i > 10) {
            out.append(text.at(i++));
            continue;
        }
        const QString name = text.mid(i + 1, semicolon - i - 1);
        std::optional<char32_t> decoded;
        if (name.startsWith(u'#') && name.size() > 1) {
            const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
            bool ok = false;
            const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            const bool digitsOnly =
                !name.mid(hex ? 2 : 1).isEmpty() && !name.contains(u'+') && !name.contains(u'-');
            if (ok && digitsOnly)
                decoded = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)
                              ? U'\uFFFD'
                              : char32_t(value);
        } else {
            for (const auto& [entity, character] : named)
                if (name == QStringView(entity))
                    decoded = character;
        }
        if (!decoded) {
            out.append(text.at(i++));
            continue;
        }
        out.append(QString::fromUcs4(&*decoded, 1));
        i = semicolon + 1;
    }
    return out;
}

// HTML-like markup: every "<...>" goes.
QString withoutTags(const QString& text) {
    return QString(text).remove(markupTag());
}

// SubRip files converted from SubStation carry {\...} override blocks. They are removed; an
// alignment of 7 to 9 ("\an8", or the older "\a5" to "\a7") asks for the top of the picture.
QString withoutOverrides(const QString& text, bool& top) {
    static const QRegularExpression block(QStringLiteral("\\{\\\\[^}]*\\}"));
    static const QRegularExpression alignment(QStringLiteral("\\\\a(n?)(\\d+)"));
    if (!text.contains(QStringLiteral("{\\")))
        return text;
    QString out;
    qsizetype from = 0;
    for (auto blocks = block.globalMatch(text); blocks.hasNext();) {
        const auto match = blocks.next();
        out.append(QStringView(text).mid(from, match.capturedStart() - from));
        from = match.capturedEnd();
        for (auto tags = alignment.globalMatch(match.captured()); tags.hasNext();) {
            const auto tag = tags.next();
            const int value = tag.captured(2).toInt();
            top = tag.captured(1).isEmpty() ? (value >= 5 && value <= 7) : (value >= 7 && value <= 9);
        }
    }
    out.append(QStringView(text).mid(from));
    return out;
}

// The lines of a cue joined and trimmed; nothing when that leaves no text.
std::optional<QString> joinedText(const QStringList& lines) {
    const QString text = trimmed(lines.join(u'\n'));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Times of a timing line: the start before "-->", the end after it. Nothing when the line holds
// more than one arrow or either time is unreadable; `rest` receives what follows the end time.
template <typename ParseTime>
std::optional<std::pair<milliseconds, milliseconds>> timingOf(const QString& line, ParseTime parseTime,
                                                              QString& rest) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QStringList times = line.split(QStringLiteral("-->"));
    if (times.size() != 2)
        return std::nullopt;
    const QString right = trimmed(times.at(1));
    const qsizetype gap = right.indexOf(spaces);
    const auto start = parseTime(trimmed(times.at(0)));
    const auto end = parseTime(gap < 0 ? right : right.left(gap));
    if (!start || !end)
        return std::nullopt;
    rest = gap < 0 ? QString() : trimmed(right.mid(gap));
    return std::pair{*start, *end};
}

// A counter line: digits only (white space around them allowed).
bool isCounter(const QString& line) {
    const QString s = trimmed(line);
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// The cue text of a WebVTT file shown as plain text: ruby annotations go in parentheses after their
// base, every other tag (<c.x>, <v Speaker>, <lang en>, <i>, <00:01.000> ...) is removed.
QString vttShownText(const QString& text) {
    static const QRegularExpression annotation(QStringLiteral("<rt(?:[.\\s][^>]*)?>([^<]*)(?:</rt>)?"));
    QString out = text;
    out.replace(annotation, QStringLiteral("(\\1)"));
    return decodeEntities(withoutTags(out));
}

// A WebVTT cue setting that puts the cue in the upper half: "line:0", "line:1", "line:20%".
bool placedAtTop(const QString& settings) {
    for (const QString& setting :
         settings.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!setting.startsWith(QStringLiteral("line:")))
            continue;
        QString value = setting.mid(5).section(u',', 0, 0);
        const bool percent = value.endsWith(u'%');
        if (percent)
            value.chop(1);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return percent ? number < 50 : number >= 0;
    }
    return false;
}

// Windows-1252's characters for the bytes 0x80 to 0x9F; its five unassigned bytes map to the C1
// controls of the same number, as browsers do. Every other byte is the Latin-1 character.
constexpr char16_t windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        out[i] = QChar(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t(byte));
    }
    return out;
}

std::optional<QString> strictly(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    const bool utf16 = encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE;
    if (utf16 && bytes.size() % 2 != 0)
        return std::nullopt; // a half character at the end
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The UTF-16 decoder passes unpaired surrogates through; they are as broken as bad UTF-8.
    if (decoder.hasError() || (utf16 && !QStringView(text).isValidUtf16()))
        return std::nullopt;
    return text;
}

// The charset parameter of a Content-Type header, lower case; "" when there is none.
std::string declaredCharset(const QByteArray& contentType) {
    for (const QByteArray& parameter : contentType.split(';')) {
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower().toStdString();
    }
    return {};
}
} // namespace

std::optional<milliseconds> _parseSrtTime(const std::string& text) {
    return srtTime(QString::fromStdString(text));
}

std::optional<milliseconds> _parseVttTime(const std::string& text) {
    return vttTime(QString::fromStdString(text));
}

std::string decodeSubtitleText(const QByteArray& body, const QByteArray& contentType) {
    const auto decodeOrThrow = [&](QStringConverter::Encoding encoding, qsizetype markSize,
                                   const char* name) {
        const auto text = strictly(encoding, QByteArrayView(body).sliced(markSize));
        if (!text)
            throw OrvException(std::string("Invalid ") + name + " data in the subtitle file");
        return text->toStdString();
    };
    if (body.startsWith("\xEF\xBB\xBF"))
        return decodeOrThrow(QStringConverter::Utf8, 3, "UTF-8");
    if (body.startsWith("\xFF\xFE"))
        return decodeOrThrow(QStringConverter::Utf16LE, 2, "UTF-16");
    if (body.startsWith("\xFE\xFF"))
        return decodeOrThrow(QStringConverter::Utf16BE, 2, "UTF-16");
    if (!declaredCharset(contentType).empty())
        return decodeBody(body, contentType);
    if (const auto text = strictly(QStringConverter::Utf8, body))
        return text->toStdString();
    return fromWindows1252(body).toStdString();
}

std::vector<SubtitleCue> parseSrt(const std::string& content) {
    const QStringList lines = linesOf(QString::fromStdString(content));
    std::vector<SubtitleCue> cues;
    std::optional<SubtitleCue> open; // the cue whose text lines are being read
    QStringList text;
    const auto finish = [&] {
        if (!open)
            return;
        if (const auto joined = joinedText(text)) {
            const QString shown = withoutOverrides(*joined, open->top);
            open->text = decodeEntities(withoutTags(shown)).toStdString();
            cues.push_back(std::move(*open));
        }
        open.reset();
        text.clear();
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.contains(QStringLiteral("-->"))) {
            // A timing line always ends the cue before it; an unreadable one starts nothing, and
            // the lines up to the next timing line are skipped with it.
            finish();
            QString coordinates; // X1:.. X2:.. Y1:.. Y2:.., not used
            if (const auto times = timingOf(line, srtTime, coordinates))
                open = SubtitleCue{times->first, times->second, {}};
        } else if (isBlank(line)) {
            finish();
        } else if (open) {
            // A counter right before a timing line belongs to the next cue even without a blank line.
            if (isCounter(line) && i + 1 < lines.size() && lines.at(i + 1).contains(QStringLiteral("-->")))
                finish();
            else
                text.append(line);
        }
    }
    finish();
    return cues;
}

std::vector<SubtitleCue> parseVtt(const std::string& content) {
    QString body = trimmedStart(QString::fromStdString(content));
    body.replace(QChar(0), QChar(0xFFFD));
    const QStringList lines = linesOf(body);
    qsizetype i = 0;
    const auto atEnd = [&] { return i >= lines.size(); };

    // The header line and the lines that follow it up to the first blank line (or a timing line).
    if (lines.at(0).startsWith(QStringLiteral("WEBVTT"))) {
        ++i;
        while (!atEnd() && !lines.at(i).isEmpty() && !lines.at(i).contains(QStringLiteral("-->")))
            ++i;
    }

    std::vector<SubtitleCue> cues;
    while (!atEnd()) {
        while (!atEnd() && lines.at(i).isEmpty())
            ++i;
        // One block: an optional identifier line, the timing line, the text up to a blank line or
        // the next timing line. Blocks without a timing line (NOTE, STYLE, REGION) give nothing.
        std::optional<SubtitleCue> cue;
        QStringList text;
        bool seenArrow = false;
        for (int lineCount = 1; !atEnd(); ++lineCount) {
            const QString& line = lines.at(i);
            if (line.contains(QStringLiteral("-->"))) {
                if (lineCount > 2 || seenArrow)
                    break; // begins the next block
                seenArrow = true;
                cue.reset();
                QString settings;
                if (const auto times = timingOf(line, vttTime, settings))
                    cue = SubtitleCue{times->first, times->second, {}, placedAtTop(settings)};
                text.clear();
                ++i;
                continue;
            }
            ++i;
            if (line.isEmpty())
                break;
            text.append(line);
        }
        if (!cue)
            continue;
        if (const auto joined = joinedText(text)) {
            cue->text = vttShownText(*joined).toStdString();
            cues.push_back(std::move(*cue));
        }
    }
    return cues;
}

std::vector<SubtitleCue> parseSubtitleFile(const std::string& url, const std::string& content) {
    const bool vttAddress = QString::fromStdString(url).toLower().endsWith(QStringLiteral(".vtt"));
    const bool vttBody = trimmedStart(QString::fromStdString(content)).startsWith(QStringLiteral("WEBVTT"));
    return vttAddress || vttBody ? parseVtt(content) : parseSrt(content);
}

std::vector<SubtitleCue> readSubtitleFile(const std::string& url, const QByteArray& body,
                                          const QByteArray& contentType) {
    return parseSubtitleFile(url, decodeSubtitleText(body, contentType));
}

const SubtitleCue* subtitleCueAt(const std::vector<SubtitleCue>& cues, milliseconds position) {
    for (const auto& cue : cues)
        if (cue.covers(position))
            return &cue;
    return nullptr;
}

std::string subtitleTextAt(const std::vector<SubtitleCue>& cues, milliseconds position) {
    const SubtitleCue* cue = subtitleCueAt(cues, position);
    return cue ? cue->text : std::string();
}

namespace {

struct ParsedFile {
    std::vector<SubtitleCue> cues;
    std::exception_ptr error;
};

// Made in an ordinary function, not inside a co_await expression: GCC 12 destroys a capturing
// lambda built there twice.
QFuture<ParsedFile> parseOnWorker(QByteArray body, QByteArray contentType, std::string url) {
    return QtConcurrent::run(
        [body = std::move(body), contentType = std::move(contentType), url = std::move(url)] {
            ParsedFile parsed;
            try {
                parsed.cues = readSubtitleFile(url, body, contentType);
            } catch (...) {
                parsed.error = std::current_exception();
            }
            return parsed;
        });
}

} // namespace

QCoro::Task<HttpResponse> downloadSubtitleFile(HttpClient& http, std::string url) {
    // The address comes from the panel: only web addresses are fetched, never local files or
    // other schemes the network layer would also open.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw OrvException("Not a subtitle address");
    // A subtitle file is small: one that keeps coming, or takes longer than this, is not one.
    HttpResponse response =
        co_await http.get(address.toString(), std::chrono::seconds(30), {}, answer_limits::subtitleFile);
    if (response.status != 200)
        throw OrvException("Subtitle download answered " + std::to_string(response.status));
    co_return response;
}

QCoro::Task<std::vector<SubtitleCue>> downloadSubtitleCues(HttpClient& http, std::string url) {
    const HttpResponse response = co_await downloadSubtitleFile(http, url);
    // A panel may serve a file of tens of megabytes, which takes seconds to read: that happens on a
    // worker, so the player keeps drawing and answering keys meanwhile.
    QFuture<ParsedFile> job = parseOnWorker(response.body, response.contentType, url);
    ParsedFile parsed = co_await job;
    if (parsed.error)
        std::rethrow_exception(parsed.error);
    co_return std::move(parsed.cues);
}
