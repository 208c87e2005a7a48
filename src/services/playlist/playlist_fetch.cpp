/*
 * Feeds a playlist's bytes to an M3uReader, from a local file in pieces or from an HTTP body as it
 * arrives, so neither way gathers the whole text first. Both hand the reader the byte limit
 * together with the message for passing it, and both end with finish(), whose exceptions reach the
 * caller unchanged.
 */
#include "services/playlist/playlist_fetch.h"

#include "services/config_settings.h"
#include "services/http.h"

#include <QFile>
#include <QUrl>

#include <memory>

namespace {

constexpr qint64 kFilePiece = 1 << 20;

std::string tooLargeText(std::uint64_t maxBytes) {
    return answerTooLargeMessage(qint64(maxBytes));
}

} // namespace

bool isPlaylistWebAddress(const std::string& source) {
    const QString lower = QString::fromStdString(source.substr(0, 8)).toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

std::uint64_t configuredPlaylistByteLimit() {
    return std::uint64_t(currentConfigSettings().panelAnswerLimitMb) * std::uint64_t(answer_limits::megabyte);
}

Playlist readPlaylistFile(const std::string& path, std::uint64_t maxBytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw PlaylistException("Cannot read the playlist file: " + file.errorString().toStdString());
    M3uReader reader({}, maxBytes, tooLargeText(maxBytes));
    std::string piece(std::size_t(kFilePiece), '\0');
    while (true) {
        const qint64 got = file.read(piece.data(), kFilePiece);
        if (got < 0)
            throw PlaylistException("Cannot read the playlist file: " + file.errorString().toStdString());
        // QFile gives 0 at the end of the file and a negative count on failure, so a read error is
        // not mistaken for the end of the list.
        if (got == 0)
            break;
        reader.feed(std::string_view(piece.data(), std::size_t(got)));
    }
    return reader.finish();
}

QCoro::Task<Playlist> downloadPlaylist(HttpClient& client, std::string address, std::uint64_t maxBytes,
                                       std::chrono::milliseconds idleLimit) {
    // The reader and the flag are shared, so copies of the sink feed the same reader and agree on
    // whether the body has begun.
    auto reader = std::make_shared<M3uReader>(address, maxBytes, tooLargeText(maxBytes));
    auto started = std::make_shared<bool>(false);
    HttpBodySink sink = [reader, started](const QUrl& finalUrl, std::string_view bytes) {
        if (!*started) {
            // Redirects are over once the body arrives: relative entries resolve against where it came from.
            reader->setBaseAddress(finalUrl.toEncoded().toStdString());
            *started = true;
        }
        reader->feed(bytes);
    };
    const QString url = QString::fromStdString(address);
    QCoro::Task<HttpResponse> request = client.stream(url, idleLimit, sink, {}, qint64(maxBytes));
    const HttpResponse response = co_await request;
    // The status is tested before finish(), so a 404 whose body holds no entries is reported as
    // HTTP 404 and not as "no entries".
    if (response.status < 200 || response.status >= 300)
        throw PlaylistException("The playlist address answered HTTP " + std::to_string(response.status));
    co_return reader->finish();
}
