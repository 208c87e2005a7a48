// The playlist reading rules, one small list per case. Every case is read whole, one byte at a
// time and in seven-byte pieces: the reader must give the same list however the bytes arrive.

#include "services/playlist/m3u_reader.h"
#include "services/playlist/playlist_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// One reading rule as a small playlist and the JSON it must give. The expected JSON is partial:
// expectFields looks at the fields it names and ignores the others, so a new field in the reader's
// output does not disturb existing rows.
struct ReadCase {
    const char* what;
    std::string input;
    std::string base;    // the playlist's own address, "" for a file
    // Counts here cover what the entries array cannot show, such as skipped. In the row of
    // schemes, 13 addresses go in, 8 are kept and 5 are skipped.
    const char* summary; // the fields of the summary to check (JSON), "" for none
    // Order and number both matter, since entries are matched by position. An entry with nothing
    // worth checking still needs an object here, or the sizes differ. A field set to null must be
    // present in the output with the value null, not be missing from it.
    const char* entries; // every kept entry, each with the fields to check (a JSON array)
};

// Reads the row's input in pieces of the given size and returns the summary and all entries as one
// JSON value, so that two readings can be compared whole. The piece size must be above zero, or
// the loop never advances.
Json readWith(const ReadCase& c, std::size_t piece) {
    M3uReader reader(c.base);
    // A view, not a copy: substr hands out parts of c.input and cuts the last one short at the
    // end, so 10 bytes in pieces of 7 arrive as 7 and 3.
    const std::string_view all(c.input);
    for (std::size_t at = 0; at < all.size(); at += piece)
        reader.feed(all.substr(at, piece));
    // Called once, after the last piece. What is still pending is settled by then: an #EXTINF with
    // no address before the end of the input has to show up as skipped in the summary.
    const Playlist list = reader.finish();
    Json out = Json::object();
    out["summary"] = playlist_json::summary(list);
    out["entries"] = Json::array();
    // The position is passed along because the JSON of an entry carries its own index, which the
    // first row checks as 0 and 1.
    for (std::size_t i = 0; i < list.size(); ++i)
        out["entries"].push_back(playlist_json::entry(i, list.entry(i)));
    return out;
}

// The fields `expected` names, as `actual` has them.
void expectFields(const Json& actual, const Json& expected, const std::string& where) {
    // Walks the expected fields, not the actual ones, which is what makes a row's JSON partial.
    for (const auto& [key, value] : expected.items()) {
        // Stops before the lookup below, since reading a missing key of a const JSON object is
        // undefined. ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(actual.contains(key)) << where << ": no " << key;
        EXPECT_EQ(actual[key], value) << where << " " << key;
    }
}

// The table of rules, in which several rows settle precedence. Guides from url-tvg come before
// those of x-tvg-url even when written after them, and an address found in both is listed once.
// For user agent and referrer, an attribute beats #EXTVLCOPT, which beats the | part of the
// address: entry C has all three for its user agent and keeps "attr".
const std::vector<ReadCase>& readCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. In the catch-up row, a value that is not a whole number is passed over, not treated
    // as final: entry B has catchup-days "1.5" and tvg-rec "4" and gets 4 days, while C has none
    // of its own and takes the list's 2. In the row of kinds, /Movie/5.ts is live because folder
    // names are matched as written, and 6.mp4/live.m3u8 is live because the film extension is not
    // at the end of the path.
    static const std::vector<ReadCase> cases = {
        {"the header's guides, in order, http(s) only, each once; its shift is the summary's and every "
         "entry's default; a byte-order mark is dropped",
         "\xEF\xBB\xBF#EXTM3U x-tvg-url=\"https://b/x.xml;http://a/g.xml\" "
         "url-tvg=\" http://a/g.xml , ftp://c/g.xml;HTTPS://d/g.xml.gz \" tvg-shift=+2\n"
         "#EXTINF:-1,One\nhttp://h/1.ts\n#EXTINF:-1 tvg-shift=-1.5,Two\nhttp://h/2.ts\n",
         "",
         R"({"entries":2,"live":2,"movies":0,"series":0,"groups":0,"skipped":0,
             "guides":["http://a/g.xml","HTTPS://d/g.xml.gz","https://b/x.xml"],"shift":2})",
         R"([{"index":0,"name":"One","shift":2},{"index":1,"name":"Two","shift":-1.5}])"},
        {"only the first line may be the header; without one nothing is list-wide",
         "#EXTINF:-1,One\nhttp://h/1.ts\n#EXTM3U tvg-shift=3 url-tvg=\"http://a/g.xml\"\n", "",
         R"({"guides":[],"shift":null})", R"([{"name":"One","shift":null}])"},
        {"lines end at LF, CRLF and a lone CR, and are trimmed; blank and unknown # lines are ignored",
         "#EXTM3U\r\n\r\n  #EXTINF:-1,One  \r  http://h/1.ts \r\n# a comment\n#EXT-X-SOMETHING:1\r\r\n"
         "#EXTINF:-1,Two\nhttp://h/2.ts\r",
         "", R"({"entries":2})",
         R"([{"name":"One","url":"http://h/1.ts"},{"name":"Two","url":"http://h/2.ts"}])"},
        {"a line that is not UTF-8 is Windows-1252 (the undefined bytes as C1 controls); UTF-8 lines stay",
         "#EXTINF:-1 group-title=\"Caf\xE9\",Cr\xE8me \x80\x81\x8D\x8F\x90\x9D\x9F\n"
         "http://h/1.ts\n#EXTINF:-1 group-title=\"Caf\xC3\xA9\",\xE2\x82\xAC uno\nhttp://h/2.ts\n",
         "", R"({"groups":1})",
         R"([{"name":"Crème €\u0081\u008d\u008f\u0090\u009dŸ","groups":["Café"]},
             {"name":"€ uno","groups":["Café"]}])"},
        {"attributes: double, single and unquoted values, keys in any case, the first of a repeated key, "
         "an empty one absent; the name after the first comma outside quotes, with commas, quotes and =",
         "#EXTINF:-1 TVG-ID='a.b' tvg-name=\"X, Y\" tvg-logo=http://l/x.png tvg-id=\"second\" "
         "tvg-chno=\"\" tvg-chno=12 group-title=\"\",  Name, with \"quotes\" = and, commas  \n"
         "http://h/1.ts\n",
         "", "",
         R"([{"name":"Name, with \"quotes\" = and, commas","tvg_id":"a.b","tvg_name":"X, Y",
              "logo":"http://l/x.png","number":12,"groups":[]}])"},
        {"an unquoted value ends at the comma that starts the name; the duration may be missing",
         "#EXTINF:-1 tvg-id=abc,The name\nhttp://h/1.ts\n#EXTINF:tvg-id=\"q\",Q\nhttp://h/2.ts\n", "", "",
         R"([{"tvg_id":"abc","name":"The name"},{"tvg_id":"q","name":"Q"}])"},
        {"an empty name takes tvg-name, else the last segment of the address's path",
         "#EXTINF:-1 tvg-name=\"From tvg\",\nhttp://h/1.ts\n#EXTINF:-1,  \nhttp://h/live/chan.m3u8?token=1\n"
         "#EXTINF:-1\nhttp://h/dir/\n",
         "", "",
         R"([{"name":"From tvg","tvg_name":"From tvg"},{"name":"chan.m3u8","tvg_name":null},
             {"name":"dir"}])"},
        {"an #EXTINF followed by another or by the end before an address is skipped",
         "#EXTM3U\n#EXTINF:-1,Lost\n#EXTINF:-1,Kept\nhttp://h/k.ts\n#EXTINF:-1,Last\n", "",
         R"({"entries":1,"skipped":2})", R"([{"name":"Kept"}])"},
        {"#EXTGRP, #EXTVLCOPT and #KODIPROP between #EXTINF and its address apply to it (the first of each)",
         "#EXTINF:-1,One\n#EXTGRP:Sport\n#EXTGRP:Other\n#EXTVLCOPT:http-user-agent=UA/1\n"
         "#EXTVLCOPT:http-user-agent=UA/2\n#EXTVLCOPT:http-referrer=http://r/\n"
         "#KODIPROP:inputstream.adaptive.license_type=com.widevine.alpha\nhttp://h/1.ts\n"
         "#EXTINF:-1,Two\nhttp://h/2.ts\n",
         "", R"({"groups":1})",
         R"([{"name":"One","groups":["Sport"],"user_agent":"UA/1","referrer":"http://r/","protected":true},
             {"name":"Two","groups":[],"user_agent":null,"referrer":null,"protected":false}])"},
        {"a bare address is an entry named by its last segment, with the option lines just before it",
         "#EXTM3U\n#EXTGRP:Radio\n#KODIPROP:inputstream.adaptive.license_key=https://lic/\n"
         "#EXTVLCOPT:http-referrer=http://ref/\nhttp://h/radio/one.aac\nhttp://h/radio/two.aac\n",
         "", R"({"entries":2,"skipped":0})",
         R"([{"name":"one.aac","groups":["Radio"],"referrer":"http://ref/","protected":true},
             {"name":"two.aac","groups":[],"referrer":null,"protected":false}])"},
        {"the | part of an address: &- or |-separated headers, quoted or percent-encoded values; the "
         "attributes and #EXTVLCOPT come first",
         "#EXTINF:-1,A\nhttp://h/a.ts|User-Agent=Mozilla%2F5.0%20X&Referer=http://r/a\n"
         "#EXTINF:-1,B\nhttp://h/b.ts|user-agent=\"Kodi 20\"|referer=\"http://r/b\"\n"
         "#EXTINF:-1 http-user-agent=\"attr\" referrer=\"attr-ref\",C\n#EXTVLCOPT:http-user-agent=opt\n"
         "http://h/c.ts|User-Agent=hdr&Referer=hdr-ref\n"
         "#EXTINF:-1 user-agent=\"plain\",D\n#EXTVLCOPT:http-referrer=opt-ref\nhttp://h/d.ts|Referer=hdr\n",
         "", "",
         R"([{"url":"http://h/a.ts","user_agent":"Mozilla/5.0 X","referrer":"http://r/a"},
             {"url":"http://h/b.ts","user_agent":"Kodi 20","referrer":"http://r/b"},
             {"url":"http://h/c.ts","user_agent":"attr","referrer":"attr-ref"},
             {"url":"http://h/d.ts","user_agent":"plain","referrer":"opt-ref"}])"},
        {"relative addresses resolve against the playlist's http(s) address, as written",
         "#EXTINF:-1,A\nstreams/a%20b.ts?x=1\n#EXTINF:-1,B\n/root/b.ts\n#EXTINF:-1,C\n../up/c.m3u8\n"
         "#EXTINF:-1,D\n//cdn.example/d.ts\n#EXTINF:-1,E\n./e.ts|User-Agent=u\n",
         "https://host:8443/lists/sub/list.m3u?token=s", R"({"entries":5,"skipped":0})",
         R"([{"url":"https://host:8443/lists/sub/streams/a%20b.ts?x=1"},{"url":"https://host:8443/root/b.ts"},
             {"url":"https://host:8443/lists/up/c.m3u8"},{"url":"https://cdn.example/d.ts"},
             {"url":"https://host:8443/lists/sub/e.ts","user_agent":"u"}])"},
        {"relative addresses in a file are skipped",
         "#EXTINF:-1,A\nstreams/a.ts\nhttp://h/kept.ts\n/abs/b.ts\n", "", R"({"entries":1,"skipped":2})",
         R"([{"url":"http://h/kept.ts"}])"},
        {"kept schemes in any case; every other scheme skips the entry",
         "http://h/1\nHTTPS://h/2\nrtsp://h/3\nrtsps://h/4\nrtmp://h/5\nRTMPS://h/6\nrtp://@239.1.1.1:5000\n"
         "udp://@239.1.1.2:1234\nfile:///etc/passwd\ndata:text/plain,x\nftp://h/x\njavascript:alert(1)\n"
         "mms://h/x\n",
         "http://base/list.m3u", R"({"entries":8,"skipped":5})",
         R"([{"url":"http://h/1"},{"url":"HTTPS://h/2"},{"url":"rtsp://h/3"},{"url":"rtsps://h/4"},
             {"url":"rtmp://h/5"},{"url":"RTMPS://h/6"},{"url":"rtp://@239.1.1.1:5000"},
             {"url":"udp://@239.1.1.2:1234"}])"},
        {"groups: group-title split at ';' (trimmed, empties dropped), else #EXTGRP, else none; the "
         "summary counts distinct names",
         "#EXTINF:-1 group-title=\" News ; Sport;;\",A\n#EXTGRP:Ignored\nhttp://h/a\n"
         "#EXTINF:-1 group-title=\" ; \",B\n#EXTGRP:Fallback\nhttp://h/b\n"
         "#EXTINF:-1 group-title=\"Sport\",C\nhttp://h/c\n#EXTINF:-1,D\nhttp://h/d\n",
         "", R"({"groups":3})",
         R"([{"groups":["News","Sport"]},{"groups":["Fallback"]},{"groups":["Sport"]},{"groups":[]}])"},
        {"kind: /series/ and /movie/ folders as written, film extensions in any case",
         "http://h/series/u/p/1.mkv\nhttp://h/movie/u/p/2.ts\nhttp://h/films/3.MKV\nhttp://h/4.webm?x=1\n"
         "http://h/Movie/5.ts\nhttp://h/6.mp4/live.m3u8\nhttp://h/x?file=/movie/7.ts\nhttp://h/8.m4v\n",
         "", R"({"entries":8,"live":3,"movies":4,"series":1})",
         R"([{"kind":"series"},{"kind":"movie"},{"kind":"movie"},{"kind":"movie"},{"kind":"live"},
             {"kind":"live"},{"kind":"live"},{"kind":"movie"}])"},
        {"number: tvg-chno when digits only; logo and ids as written, null when absent",
         "#EXTINF:-1 tvg-chno=\"007\" tvg-logo=\"logos/a b.png\",A\nhttp://h/a\n"
         "#EXTINF:-1 tvg-chno=\"+1\",B\nhttp://h/b\n#EXTINF:-1 tvg-chno=\"1.5\",C\nhttp://h/c\n"
         "#EXTINF:-1 tvg-chno=\"99999999999999999999999\",D\nhttp://h/d\n",
         "", "",
         R"([{"number":7,"logo":"logos/a b.png","tvg_id":null,"tvg_name":null},{"number":null,"logo":null},
             {"number":null},{"number":null}])"},
        {"shift: the entry's (fractional, negative), else the list's; an unreadable one counts as absent",
         "#EXTM3U tvg-shift=\"-3\"\n#EXTINF:-1 tvg-shift=\"0.25\",A\nhttp://h/a\n#EXTINF:-1,B\nhttp://h/b\n"
         "#EXTINF:-1 tvg-shift=\"two\",C\nhttp://h/c\n",
         "", R"({"shift":-3})", R"([{"shift":0.25},{"shift":-3},{"shift":-3}])"},
        {"catch-up: catchup before catchup-type (lower-cased), else the list's, else default with a "
         "source; days from catchup-days, timeshift, tvg-rec, the list's (whole numbers)",
         "#EXTM3U catchup-days=\"2\" catchup-source=\"http://list/{utc}\"\n"
         "#EXTINF:-1 catchup-type=\"xc\" catchup=\"Flussonic\" timeshift=\"5\" tvg-rec=\"9\",A\nhttp://h/a\n"
         "#EXTINF:-1 catchup-type=\"Shift\" catchup-days=\"1.5\" tvg-rec=\"4\",B\nhttp://h/b\n"
         "#EXTINF:-1 catchup-source=\"?utc={utc}\",C\nhttp://h/c\n"
         "#EXTINF:-1,D\nhttp://h/d\n",
         "", "",
         R"([{"catchup":{"mode":"flussonic","source":"http://list/{utc}","days":5}},
             {"catchup":{"mode":"shift","source":"http://list/{utc}","days":4}},
             {"catchup":{"mode":"default","source":"?utc={utc}","days":2}},
             {"catchup":{"mode":"default","source":"http://list/{utc}","days":2}}])"},
        {"catch-up: the list's mode, and none at all without a mode or a source",
         "#EXTM3U catchup=\"append\"\n#EXTINF:-1 catchup-source=\"&a={start}\",A\nhttp://h/a\n"
         "#EXTINF:-1,B\nhttp://h/b\n",
         "", "",
         R"([{"catchup":{"mode":"append","source":"&a={start}","days":null}},
             {"catchup":{"mode":"append","source":null,"days":null}}])"},
        {"without catch-up attributes anywhere the catch-up is null; a #KODIPROP without a licence "
         "protects nothing",
         "#EXTINF:-1 catchup-days=\"3\",A\n#KODIPROP:inputstream.adaptive.manifest_type=mpd\n"
         "#KODIPROP:inputstream.adaptive.license_key=\nhttp://h/a.mpd\n",
         "", "", R"([{"catchup":null,"protected":false}])"},
        {"a list whose every entry is dropped reads as empty, not as a failure",
         "#EXTM3U\n#EXTINF:-1,A\nfile:///x\n#EXTINF:-1,B\n", "", R"({"entries":0,"skipped":2})", "[]"},
    };
    return cases;
}

// Each row is read three times. The whole reading serves as the reference: the piecewise readings
// must equal it completely, including fields the row does not name, and then it alone is checked
// against the row's expectations.
TEST(PlaylistReading, FollowsTheRulesHoweverTheBytesArrive) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.what);
        // One more than the length puts the whole input into a single piece, and would keep the
        // step above zero even for an empty input.
        const Json whole = readWith(c, c.input.size() + 1);
        // Single bytes split everything that spans more than one byte: the byte-order mark, CRLF
        // pairs, UTF-8 characters such as the three bytes of the euro sign, and every keyword. A
        // reader that judged a piece by itself, without keeping the unfinished part, would differ
        // here.
        EXPECT_EQ(readWith(c, 1), whole);
        // Seven-byte pieces can hold the end of one line and the start of the next, so leftover
        // bytes and fresh ones have to be joined in the right order.
        EXPECT_EQ(readWith(c, 7), whole);
        // Tests the first character: an empty string means no summary check, and Json::parse would
        // throw on it.
        if (*c.summary)
            expectFields(whole["summary"], Json::parse(c.summary), "summary");
        const Json expected = Json::parse(c.entries);
        // Guards the indexing below. A mismatch ends the test, so later rows do not run; the dump
        // shows which entries were read. For the row that expects "[]" both sizes are 0 and the
        // loop has nothing to do.
        ASSERT_EQ(whole["entries"].size(), expected.size()) << whole["entries"].dump();
        for (std::size_t i = 0; i < expected.size(); ++i)
            expectFields(whole["entries"][i], expected[i], "entry " + std::to_string(i));
    }
}

// The counterpart of the table's last row. There #EXTINF lines exist but every entry is dropped,
// and the result is an empty list; here nothing in the source ever starts an entry, and
// readPlaylist throws.
TEST(PlaylistReading, ASourceWithoutAnyEntryLineIsNotAPlaylist) {
    // Nothing at all, a lone byte-order mark, a header with comments and blank lines, and a header
    // that names a guide: neither the header nor its guide counts as an entry.
    for (const std::string& input :
         {std::string(), std::string("\xEF\xBB\xBF"), std::string("#EXTM3U\n# only comments\n\r\n"),
          std::string("#EXTM3U url-tvg=\"http://g\"\n")}) {
        try {
            readPlaylist(input);
            ADD_FAILURE() << "read: " << input;
        } catch (const PlaylistException& e) {
            // Both forms of the text are compared exactly, so textForm must not add a prefix to
            // the message.
            EXPECT_STREQ(e.what(), "Not a playlist: no entries");
            EXPECT_EQ(e.textForm(), "Not a playlist: no entries");
        }
    }
    // An HTML page is read as lines: its text is a relative address, skipped in a file.
    EXPECT_EQ(readPlaylist("<html><body>Not found</body></html>\n").skipped(), 1u);
}

// The limit counts bytes across calls, not per call: 60 of the 64 are used by the first feed, and
// the next 10 make 70. Newlines alone form no entries, so it is the raw input that is counted. The
// first feed stands outside EXPECT_THROW, so it has to pass.
TEST(PlaylistReading, TheByteLimitEndsTheReading) {
    M3uReader reader({}, 64, "too large");
    reader.feed(std::string(60, '\n'));
    EXPECT_THROW(reader.feed(std::string(10, '\n')), PlaylistException);
}

// The packed list holds far less than the text it came from, and gives back every field whole.
TEST(PlaylistReading, AManyEntryListIsHeldCompactly) {
    std::string text = "#EXTM3U url-tvg=\"http://epg.example/guide.xml.gz\"\n";
    // An entry comes to about 200 bytes of text, some 4 MB in all. Much of it repeats: the address
    // and logo prefixes are the same throughout, tvg-name equals the name, and i % 40 gives 40
    // distinct groups.
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        text += "#EXTINF:-1 tvg-id=\"ch" + n + ".example\" tvg-name=\"Channel " + n +
                "\" tvg-logo=\"https://logos.example.com/tv/ch" + n + ".png\" group-title=\"Group " +
                std::to_string(i % 40) + "\",Channel " + n +
                "\nhttp://provider.example:8080/live/user/pass/" + n + ".ts\n";
    }
    const Playlist list = readPlaylist(text);
    // Has to hold before entry(19999) is read below, hence ASSERT.
    ASSERT_EQ(list.size(), 20000u);
    EXPECT_EQ(list.groupCount(), 40u);
    // The bound is relative to the text, so it follows changes to the lines above: at about 200
    // bytes an entry it leaves roughly 120 for each.
    EXPECT_LT(double(list.heldBytes()), 0.6 * double(text.size()));
    // The last entry is unpacked after everything before it has been stored, so a wrong position
    // or length in the packed data would show in its fields.
    const PlaylistEntry last = list.entry(19999);
    EXPECT_EQ(last.name, "Channel 19999");
    EXPECT_EQ(last.tvgName, "Channel 19999");
    EXPECT_EQ(last.url, "http://provider.example:8080/live/user/pass/19999.ts");
    EXPECT_EQ(last.logo, "https://logos.example.com/tv/ch19999.png");
    // 19999 = 499 * 40 + 39, so the last entry belongs to Group 39.
    EXPECT_EQ(last.groups, std::vector<std::string>{"Group 39"});
}

} // namespace
