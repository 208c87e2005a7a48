// The subtitles command: reads one subtitle file, local or on a server, exactly as the player does
// (the same decoding, the same SubRip/WebVTT choice and parsers) and prints its cues, one per line:
//   {"start_ms":N,"end_ms":N,"text":"..."}   plus "top":true for a cue placed at the top
// so that a user or a panel operator can check a file without playing a film.
#include "cli.h"

#include "core/errors.h"
#include "player/subtitles.h"
#include "services/http.h"

#include <QFile>
#include <QUrl>

namespace {

bool isWebAddress(const std::string& location) {
    const QString scheme = QUrl(QString::fromStdString(location)).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

struct SubtitleFile {
    QByteArray body;
    QByteArray contentType; // as the server sent it; empty for a local file
};

QCoro::Task<SubtitleFile> fetch(const std::string& location) {
    if (!isWebAddress(location)) {
        QFile file(QString::fromStdString(location));
        if (!file.open(QIODevice::ReadOnly))
            throw OrvException("Cannot read " + location + ": " + file.errorString().toStdString());
        co_return SubtitleFile{file.readAll(), {}};
    }
    // Within the player's own limits, so that a file the player refuses is refused here too.
    HttpClient http;
    const HttpResponse response = co_await downloadSubtitleFile(http, location);
    co_return SubtitleFile{response.body, response.contentType};
}

QCoro::Task<void> run(CliContext& context) {
    const std::string& location = context.args.argument(1, "FILE or URL");
    SubtitleFile file = co_await fetch(location);
    if (const auto type = context.args.value("content-type"))
        file.contentType = QByteArray::fromStdString(*type);
    for (const SubtitleCue& cue : readSubtitleFile(location, file.body, file.contentType)) {
        nlohmann::ordered_json line = {
            {"start_ms", cue.start.count()}, {"end_ms", cue.end.count()}, {"text", cue.text}};
        if (cue.top)
            line["top"] = true;
        context.print(line);
    }
}

const bool registered = registerCommand(
    {"subtitles", "subtitles read FILE|URL [--content-type TYPE]", {"content-type"}, {}, &run, "read"});

} // namespace
