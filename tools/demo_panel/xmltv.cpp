/*
 * Turns a catalogue into an XMLTV guide and can gzip text. The writer lists the channels first,
 * then walks them again for their programmes, appending to one buffer that it hands to the
 * caller's callback whenever it grows large. Both passes take the id from the same function, which
 * is what ties a programme to its channel. Nothing here is random: the variations in time format,
 * category and episode follow from stream ids and start times, so equal input gives equal text.
 */
#include "xmltv.h"

#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <iterator>
#include <stdexcept>

namespace xmltv {

namespace {

const char* const kCategories[] = {"News", "Sports", "Movie",  "Documentary",
                                   "Kids", "Music",  "Series", "Talk & Show"};

// Appends to out instead of returning a string. Apostrophes stay as they are because the
// attributes written here use double quotes.
void escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
}

// XMLTV time of an epoch second. Some channels write their times an hour ahead with "+0100",
// some without seconds, as real guides mix them.
std::string timeText(long long epoch, long long streamId) {
    const bool shifted = streamId % 7 == 0;
    const bool noSeconds = streamId % 5 == 0;
    // The digits move an hour ahead and the offset says so, so the instant is unchanged: epoch 0
    // on stream 7 gives "19700101010000 +0100". A stream id divisible by 35 gets both variations.
    const std::time_t t = std::time_t(epoch + (shifted ? 3600 : 0));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[40];
    if (noSeconds)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d %s", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, shifted ? "+0100" : "+0000");
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d %s", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, shifted ? "+0100" : "+0000");
    return buffer;
}

} // namespace

std::string channelId(const ChannelRecord& channel) {
    return channel.epgChannelId.empty() ? "byname-" + std::to_string(channel.streamId) + ".demo"
                                        : channel.epgChannelId;
}

void write(const Catalogue& catalogue, long long now, int days,
           const std::function<void(std::string_view)>& out) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                       "<tv generator-info-name=\"orv-demo-panel\">\n";
    for (const auto& channel : catalogue.channels) {
        text += "  <channel id=\"";
        escaped(text, channelId(channel));
        text += "\">\n    <display-name>";
        escaped(text, channel.name);
        text += "</display-name>\n  </channel>\n";
        if (text.size() > 256 * 1024) {
            out(text);
            text.clear();
        }
    }
    // Integer division cuts to midnight UTC. With now = 200000 and days = 3, the day number is 2,
    // so the range runs from 86400 to 432000: yesterday, today and two more days.
    const long long from = (now / 86400 - 1) * 86400;
    const long long to = (now / 86400 + days) * 86400;
    for (const auto& channel : catalogue.channels) {
        const std::string id = channelId(channel);
        for (const auto& entry : catalogue.schedule(channel, from, to)) {
            text += "  <programme start=\"" + timeText(entry.start, channel.streamId) + "\" stop=\"" +
                    timeText(entry.stop, channel.streamId) + "\" channel=\"";
            escaped(text, id);
            text += "\">\n    <title lang=\"en\">";
            escaped(text, entry.title);
            text += "</title>\n    <desc lang=\"en\">";
            escaped(text, entry.description);
            // What real guides carry besides: a category, an episode number, a picture.
            text += "</desc>\n    <category lang=\"en\">";
            // Start 86400 on stream 3 is quarter hour 96, and (96 + 3) % 8 = 3 picks
            // "Documentary"; the episode below becomes "S7 E1".
            escaped(text,
                    kCategories[std::size_t(entry.start / 900 + channel.streamId) % std::size(kCategories)]);
            text += "</category>\n    <episode-num system=\"onscreen\">S" +
                    std::to_string(1 + entry.start % 7) + " E" + std::to_string(1 + entry.start / 900 % 24) +
                    "</episode-num>\n    <icon src=\"/images/live/" + std::to_string(channel.streamId) +
                    ".png\" />\n  </programme>\n";
            // Checked after a whole programme, so a piece can exceed 256 KiB but never splits an
            // element. The view passed to out is valid only during the call, since the buffer is
            // then reused.
            if (text.size() > 256 * 1024) {
                out(text);
                text.clear();
            }
        }
    }
    text += "</tv>\n";
    out(text);
}

std::string document(const Catalogue& catalogue, long long now, int days) {
    std::string all;
    write(catalogue, now, days, [&](std::string_view piece) { all.append(piece); });
    return all;
}

std::string gzip(std::string_view text) {
    z_stream zs{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    // Sized for the worst case, so that one deflate call with Z_FINISH can complete.
    out.resize(deflateBound(&zs, uLong(text.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int result = deflate(&zs, Z_FINISH);
    // Released before the result is checked, so the throw below does not leak the zlib state.
    deflateEnd(&zs);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(zs.total_out);
    return out;
}

} // namespace xmltv
