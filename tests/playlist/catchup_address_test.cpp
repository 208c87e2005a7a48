// Archive addresses by catch-up mode, every placeholder, and the refusals.

#include "services/playlist/catchup_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// 2026-12-18 05:30:15 to 06:15:00 UTC (2685 s), asked at 09:00:00 (12585 s after the start).
constexpr std::int64_t kStart = 1797571815, kEnd = 1797574500, kNow = 1797584400;

// One row of the replay table. entryFor turns mode, source, url and days into a playlist entry,
// and the test passes it with start, end and now to catchupAddress. Rows are filled by position,
// so a new field must go where the existing rows still line up.
struct ReplayCase {
    const char* what;
    std::optional<std::string> mode; // no catch-up at all when absent
    // The address template. Rows for default and append expect a refusal without one; shift,
    // flussonic, fs and xc rows leave it absent and build on url alone.
    std::optional<std::string> source;
    std::string url;
    // Depth of the archive, with no limit when absent. With 1, a now of start + 86400 still gets
    // an address and start + 86401 is refused, so the bound is inclusive.
    std::optional<long long> days;
    std::string expected; // the address, or "error: " and a part of the failure's text
    // Last and with defaults, so a row gives them just when its times matter. A now of kStart - 30
    // makes the offset -30 s, and {offset:60} then rounds down to -1, not towards zero to 0.
    std::int64_t start = kStart, end = kEnd, now = kNow;
};

// Without a mode the catchup member stays unset and the row's source and days are not carried
// over, which is how the "No catch-up for this channel" refusal is provoked.
PlaylistEntry entryFor(const ReplayCase& c) {
    PlaylistEntry e;
    e.name = "Channel";
    e.url = c.url;
    if (c.mode)
        e.catchup = PlaylistCatchup{*c.mode, c.source, c.days};
    return e;
}

TEST(PlaylistReplay, BuildsTheArchiveAddressOfEveryMode) {
    // The divided values follow from the constants: {duration:60} and the minutes in an xc address
    // are both 2685 / 60 = 44, rounded down, while {offset:60} is 12585 / 60 = 209 and
    // {offset:3600} is 3. Changing kStart, kEnd or kNow means recomputing the expected strings.
    const std::vector<ReplayCase> cases = {
        {"default: the epoch placeholders", "default",
         "http://a/{utc}-{utcend}/{start}/{end}/${start}/${end}/{lutc}/{now}/${now}/{timestamp}/${timestamp}/"
         "{duration}/${duration}",
         "http://h/1.ts", std::nullopt,
         "http://a/1797571815-1797574500/1797571815/1797574500/1797571815/1797574500/1797584400/1797584400/"
         "1797584400/1797584400/1797584400/2685/2685"},
        {"default: calendar fields, durations and offsets divided and rounded down", "default",
         "http://a/{Y}/{m}/{d}/{H}/{M}/{S}/{duration:60}/{offset:60}/{offset:3600}", "http://h/1.ts",
         std::nullopt, "http://a/2026/12/18/05/30/15/44/209/3"},
        {"default: formats of the start and the end", "default",
         "${(b)yyyy-MM-dd HH:mm:ss}|${(e)yyyyMMddHHmmss}|${(b)timestamp}|${(e)timestamp}|{utc:Y-m-d H:M:S}|"
         "{utcend:YmdHMS}|{utc:timestamp}",
         "http://h/1.ts", std::nullopt,
         "2026-12-18 05:30:15|20261218061500|1797571815|1797574500|2026-12-18 05:30:15|20261218061500|"
         "1797571815"},
        {"default: unknown placeholders stay as written", "default",
         "http://a/{unknown}/${nope}/{duration:0}/{offset:x}/{utc}/{Q}/{", "http://h/1.ts", std::nullopt,
         "http://a/{unknown}/${nope}/{duration:0}/{offset:x}/1797571815/{Q}/{"},
        {"default: an offset of a programme still to come rounds down", "default", "{offset:60}",
         "http://h/1", std::nullopt, "-1", kStart, kEnd, kStart - 30},
        {"append: the live address and the filled source", "append", "?utc={utc}&dur={duration}",
         "http://h/live/1.m3u8", std::nullopt, "http://h/live/1.m3u8?utc=1797571815&dur=2685"},
        {"shift: a query of its own", "shift", std::nullopt, "http://h/1.ts", std::nullopt,
         "http://h/1.ts?utc=1797571815&lutc=1797584400"},
        {"shift: added to the query there is", "shift", std::nullopt, "http://h/1.ts?token=a", std::nullopt,
         "http://h/1.ts?token=a&utc=1797571815&lutc=1797584400"},
        {"flussonic: an HLS index keeps its query", "flussonic", std::nullopt,
         "http://f/ch/index.m3u8?token=t", std::nullopt, "http://f/ch/archive-1797571815-2685.m3u8?token=t"},
        {"flussonic: the other HLS names", "flussonic", std::nullopt, "http://f/ch/mono.m3u8", std::nullopt,
         "http://f/ch/archive-1797571815-2685.m3u8"},
        {"flussonic: MPEG-TS", "flussonic", std::nullopt, "http://f/ch/mpegts", std::nullopt,
         "http://f/ch/timeshift_abs-1797571815.ts"},
        {"fs: a .ts file", "fs", std::nullopt, "https://f/ch/stream.ts?x=1", std::nullopt,
         "https://f/ch/timeshift_abs-1797571815.ts?x=1"},
        {"xc: a /live address with a port", "xc", std::nullopt, "http://p:8080/live/u/pw/123.m3u8",
         std::nullopt, "http://p:8080/timeshift/u/pw/44/2026-12-18:05-30/123.ts"},
        {"xc: without /live and without extension", "xc", std::nullopt, "https://p/u/pw/55", std::nullopt,
         "https://p/timeshift/u/pw/44/2026-12-18:05-30/55.ts"},
        {"inside the archive: exactly its days back", "shift", std::nullopt, "http://h/1", 1,
         "http://h/1?utc=1797571815&lutc=1797658215", kStart, kEnd, kStart + 86400},
        {"no limit without days", "shift", std::nullopt, "http://h/1", std::nullopt,
         "http://h/1?utc=1797571815&lutc=1897584400", kStart, kEnd, 1897584400},

        {"no catch-up", std::nullopt, std::nullopt, "http://h/1", std::nullopt,
         "error: No catch-up for this channel"},
        {"before the archive", "shift", std::nullopt, "http://h/1", 1, "error: Outside the archive (1 days)",
         kStart, kEnd, kStart + 86401},
        {"an archive of no days", "default", "{utc}", "http://h/1", 0, "error: Outside the archive (0 days)"},
        {"an unknown mode", "vod", std::nullopt, "http://h/1", std::nullopt,
         "error: Unknown catch-up mode \"vod\""},
        {"default without a source", "default", std::nullopt, "http://h/1", std::nullopt, "error: no source"},
        {"append without a source", "append", std::nullopt, "http://h/1", std::nullopt, "error: no source"},
        {"flussonic on another stream name", "flussonic", std::nullopt, "http://f/ch/movie.mp4", std::nullopt,
         "error: flussonic"},
        {"flussonic without a path", "fs", std::nullopt, "http://f", std::nullopt, "error: flussonic"},
        {"xc with too many folders", "xc", std::nullopt, "http://p/a/b/c/d/e", std::nullopt, "error: xc"},
        {"xc with a query", "xc", std::nullopt, "http://p/u/pw/1.ts?x=1", std::nullopt, "error: xc"},
        {"xc with too few folders", "xc", std::nullopt, "http://p/u/1.ts", std::nullopt, "error: xc"},
        {"a programme that ends before it starts", "shift", std::nullopt, "http://h/1", std::nullopt,
         "error: ends before it starts", kEnd, kStart},
    };
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaylistEntry entry = entryFor(c);
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a prefix test.
        if (c.expected.rfind("error: ", 0) == 0) {
            try {
                const std::string address = catchupAddress(entry, c.start, c.end, c.now);
                // Reached when nothing was thrown. It records a failure without throwing or
                // returning, so the remaining rows still run.
                ADD_FAILURE() << "built " << address;
            } catch (const PlaylistException& e) {
                // substr(7) drops the seven characters of "error: "; the rest may stand anywhere
                // in the text, so "no source" matches whatever words surround it.
                EXPECT_NE(e.textForm().find(c.expected.substr(7)), std::string::npos) << e.textForm();
            }
        } else {
            // A PlaylistException thrown here is not caught inside the loop: it fails the test at
            // this row and the later rows do not run.
            EXPECT_EQ(catchupAddress(entry, c.start, c.end, c.now), c.expected);
        }
    }
}

} // namespace
