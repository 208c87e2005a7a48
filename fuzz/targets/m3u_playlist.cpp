// Playlists: M3U bytes fed in two pieces split where the first byte says (a CR/LF pair, a
// multi-byte character or a quoted value can fall across the cut), read as a file or as a list
// served from an http address; then every kept entry is unpacked and its archive address built
// with the entry's own catch-up and with the input itself as the template.
#include "fuzz_support.h"

#include "services/playlist/catchup_address.h"
#include "services/playlist/m3u_reader.h"

#include <simdjson.h>

namespace {

bool utf8(const std::string& text) {
    return simdjson::validate_utf8(text.data(), text.size());
}

bool utf8(const std::optional<std::string>& text) {
    return !text || utf8(*text);
}

bool keptScheme(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* kept : {"http", "https", "rtsp", "rtsps", "rtmp", "rtmps", "rtp", "udp"})
        if (scheme == kept)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view input = fuzz::view(data + 1, size - 1);
    const std::size_t cut = input.empty() ? 0 : (data[0] >> 1) % input.size();
    const bool served = data[0] & 1;
    M3uReader reader(served ? "http://panel.example:8080/lists/a/list.m3u?token=x" : "");
    try {
        reader.feed(input.substr(0, cut));
        reader.feed(input.substr(cut));
    } catch (const PlaylistException&) {
        FUZZ_CHECK(false); // no byte limit was set
    }
    Playlist list;
    try {
        list = reader.finish();
    } catch (const PlaylistException& e) {
        FUZZ_CHECK(std::string(e.what()) == M3uReader::noEntriesMessage);
        return 0;
    }
    FUZZ_CHECK(list.liveCount() + list.movieCount() + list.seriesCount() == list.size());
    constexpr std::int64_t start = 1'765'000'000, end = start + 3600, now = start + 7200;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PlaylistEntry e = list.entry(i);
        FUZZ_CHECK(e.kind == list.kind(i));
        FUZZ_CHECK(!e.name.empty() && keptScheme(e.url));
        FUZZ_CHECK(utf8(e.name) && utf8(e.url) && utf8(e.tvgId) && utf8(e.tvgName) && utf8(e.logo));
        FUZZ_CHECK(utf8(e.userAgent) && utf8(e.referrer));
        for (const auto& group : e.groups)
            FUZZ_CHECK(!group.empty() && utf8(group));
        try {
            FUZZ_CHECK(!catchupAddress(e, start, end, now).empty());
        } catch (const PlaylistException&) {
        }
    }
    for (const auto& guide : list.guides())
        FUZZ_CHECK(utf8(guide));
    (void)fillCatchupPlaceholders(input, start, end, now);
    return 0;
}
