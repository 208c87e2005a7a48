/*
 * Checks how subtitle files become timed cues, from raw bytes to the text shown at a position. The
 * lower steps are tested first: the two time parsers, the SubRip and WebVTT parsers on the same
 * content, and the choice between them by address or first word. readSubtitleFile is then given
 * whole files, where bytes are decoded to UTF-8 before the chosen parser runs. The lookups by
 * position work on a finished cue list. Nearly all tests are tables, and the two formats have
 * separate expected results wherever they may read the same input differently.
 */
#include "player/subtitles.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;

namespace {
// Takes plain milliseconds so that the tables stay readable. Cues are expected at the bottom
// unless a row says otherwise.
SubtitleCue cue(long long start, long long end, std::string text, bool top = false) {
    return {milliseconds(start), milliseconds(end), std::move(text), top};
}

// UTF-16 bytes of ASCII or BMP text, with its byte-order mark.
QByteArray utf16(std::u16string_view text, bool littleEndian) {
    // The mark's byte order tells the decoder which way round the units are: FF FE for
    // little-endian, FE FF for big-endian.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const char16_t c : text) {
        // Splits one 16-bit unit into bytes: U+65E5 gives high 65 and low E5, appended as E5 65
        // for little-endian and 65 E5 for big-endian.
        const char high = char(c >> 8), low = char(c & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}
} // namespace

TEST(SubtitleTimes, SrtAndVttForms) {
    // One text goes to both time parsers. An empty optional means the time is unreadable, which
    // must stay distinct from a time of 0.
    struct Case {
        const char* text;
        std::optional<long long> srt;
        std::optional<long long> vtt;
    };
    const std::optional<long long> none;
    // The fraction is read by place and not as a count of milliseconds: "5" is 500, "05" is 50,
    // and "1234" is cut to 123. In "01:02:03,004" the sum is 3600000 + 120000 + 3000 + 4 =
    // 3723004. For the largest row, 2562047788015 hours are 9223372036854000000 ms, leaving 775807
    // ms, about 13 minutes, before a signed 64-bit count overflows; adding 59:59,999 goes past
    // that and must give no value.
    const Case cases[] = {
        {"00:00:01,000", 1000, 1000},
        {"00:00:01.5", 1500, 1500},
        {"00:00:02,05", 2050, 2050},
        {"00:00:01,1234", 1123, 1123},
        {"01:02:03,004", 3723004, 3723004},
        {" 00 : 01 : 02 ", 62000, 62000}, // white space around each number is ignored
        {"+00:00:01", 1000, 1000},
        {"00:00:01,x", 1000, 1000}, // unreadable milliseconds count as 0
        {"01:02.500", none, 62500}, // hours are optional in WebVTT only
        {"01:02,500", none, none},  // and then no "," before the milliseconds
        {"01:02", none, 62000},
        {"00:00:1a,000", none, none},
        // A colon before the milliseconds, as some files write them.
        {"00:00:04:609", 4609, 4609},
        {"01:02:03:4", 3723400, 3723400},
        {"0:0:0:1", 100, 100},
        {"00:00:04:609.5", none, none},
        {"00:00:04:6x9", 4000, 4000}, // unreadable milliseconds count as 0, as after a ","
        {"00:00:04:609:1", none, none},
        {"", none, none},
        {"12", none, none},
        // Times past what milliseconds can count are unreadable, not wrapped around.
        {"2562047788015:00:00,000", 9223372036854000000, 9223372036854000000},
        {"2562047788015:59:59,999", none, none},
        {"9999999999999999:00:00,000", none, none},
        {"99999999999999999:00.000", none, none},
    };
    for (const auto& c : cases) {
        const auto srt = _parseSrtTime(c.text);
        const auto vtt = _parseVttTime(c.text);
        // Unwraps to a plain count, so that a missing value compares with none and a failure
        // prints a number.
        EXPECT_EQ(srt ? std::optional<long long>(srt->count()) : none, c.srt) << "srt " << c.text;
        EXPECT_EQ(vtt ? std::optional<long long>(vtt->count()) : none, c.vtt) << "vtt " << c.text;
    }
}

// The same content runs through both parsers, so each row shows where the formats agree and where
// they part.
TEST(SubtitleParsing, BlocksAsTables) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<SubtitleCue> srt;
        std::vector<SubtitleCue> vtt;
    };
    // Several rows hinge on small differences. A time without hours, as in "00:01.000", is a cue
    // for WebVTT and nothing for SubRip, which explains the empty or shorter SubRip lists. A cue
    // whose text is just white space is dropped, while one made of tags stays with empty text. A
    // line with two arrows is broken. Cues are not sorted, and one that ends before it starts is
    // still kept.
    const std::vector<Case> cases = {
        {"counter, timing and two lines",
         "1\n00:00:01,000 --> 00:00:02,500\nHello\nWorld\n",
         {cue(1000, 2500, "Hello\nWorld")},
         {cue(1000, 2500, "Hello\nWorld")}},
        {"CRLF line ends and a byte-order mark",
         "\xEF\xBB\xBF"
         "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nB\r\n",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")},
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"no counter line",
         "00:00:01.000 --> 00:00:02.000\nHi",
         {cue(1000, 2000, "Hi")},
         {cue(1000, 2000, "Hi")}},
        {"settings after the end time (line:0 only places the cue at the top)",
         "1\n00:01.000 --> 00:04.000 line:0\nHi",
         {},
         {cue(1000, 4000, "Hi", true)}},
        {"words after the end time: SubRip coordinates, WebVTT settings",
         "1\n00:00:01,000 --> 00:00:02,000 X1:40\nHi",
         {cue(1000, 2000, "Hi")},
         {cue(1000, 2000, "Hi")}},
        {"tags are removed; a cue of nothing but tags stays, empty",
         "1\n00:00:01,000 --> 00:00:02,000\n<i>Hi</i>\n\n2\n00:00:03,000 --> 00:00:04,000\n<b></b>",
         {cue(1000, 2000, "Hi"), cue(3000, 4000, "")},
         {cue(1000, 2000, "Hi"), cue(3000, 4000, "")}},
        {"broken blocks are skipped, good ones load",
         "1\n00:00:01,000 --> 00:00:02,000\nGood\n\n2\nno timing here\nBad\n\n3\n00:00:0x,000 --> "
         "00:00:04,000\nBad\n\n"
         "4\n00:00:05,000 --> 00:00:06,000 --> 00:00:07,000\nBad\n\n5\n00:00:08,000 --> 00:00:09,000\n \n\n"
         "6\n00:00:10,000 --> 00:00:11,000\nAlso good",
         {cue(1000, 2000, "Good"), cue(10000, 11000, "Also good")},
         {cue(1000, 2000, "Good"), cue(10000, 11000, "Also good")}},
        {"cues keep file order, reversed ones included",
         "1\n00:00:05,000 --> 00:00:04,000\nBackwards\n\n2\n00:00:01,000 --> 00:00:02,000\nEarly",
         {cue(5000, 4000, "Backwards"), cue(1000, 2000, "Early")},
         {cue(5000, 4000, "Backwards"), cue(1000, 2000, "Early")}},
        {"WebVTT header, note and style blocks",
         "WEBVTT - title\n\nNOTE a note\n\nSTYLE\n::cue { color: red }\n\nid1\n00:00:01.000 --> "
         "00:00:02.000\nOne\n\n"
         "00:03.000 --> 00:04.000 align:start\nTwo",
         {cue(1000, 2000, "One")},
         {cue(1000, 2000, "One"), cue(3000, 4000, "Two")}},
        {"empty and blank files", " \n\n \n", {}, {}},
    };
    // Both parsers return normally for broken content: a bad block costs that block and not the
    // file.
    for (const auto& c : cases) {
        EXPECT_EQ(parseSrt(c.content), c.srt) << c.name;
        EXPECT_EQ(parseVtt(c.content), c.vtt) << c.name;
    }
}

TEST(SubtitleParsing, FormatChosenByAddressOrFirstWord) {
    // The number of cues therefore reveals which parser ran: 1 for WebVTT, 0 for SubRip.
    const std::string vttOnly = "00:01.000 --> 00:02.000\nHi"; // only WebVTT reads a cue from this
    // The extension is matched whatever its case. When it is not the WebVTT one, a leading WEBVTT
    // still selects that format, even after blanks and empty lines.
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.VTT", vttOnly).size(), 1u);
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.srt", "  \n WEBVTT\n\n" + vttOnly).size(), 1u);
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.srt", vttOnly).size(), 0u);
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.srt", "webvtt\n\n" + vttOnly).size(), 0u); // upper case only
}

TEST(SubtitleParsing, TextAtPosition) {
    // The first two overlap from 2000 to 3000, and the third ends before it starts, so no position
    // lies within it.
    const std::vector<SubtitleCue> cues = {cue(1000, 3000, "First"), cue(2000, 4000, "Second"),
                                           cue(6000, 5000, "Never")};
    struct Case {
        long long at;
        const char* text;
    };
    // Both ends of a cue belong to it: at 3000 the first is still shown, and at 3001 the second
    // takes over. In the overlap, at 2500, the cue earlier in the list wins. A position outside
    // the cues gives empty text.
    for (const Case& c : {Case{999, ""}, Case{1000, "First"}, Case{2500, "First"}, Case{3000, "First"},
                          Case{3001, "Second"}, Case{4000, "Second"}, Case{5500, ""}})
        EXPECT_EQ(subtitleTextAt(cues, milliseconds(c.at)), c.text) << c.at;
}

// Files as they come from real servers and real subtitle tools, one fault each, read by the function
// the player and orv-cli use (decoding, then the format's parser).
TEST(SubtitleFiles, ReadAsPlayersReadThem) {
    // A body written as a plain literal ends at its first zero byte when it becomes a QByteArray.
    // That is why UTF-16 bodies, full of zero bytes, come from utf16() instead.
    struct Case {
        const char* name;
        const char* url;
        QByteArray contentType;
        QByteArray body;
        std::vector<SubtitleCue> cues;
    };
    // The extension picks the parser for the rows below, so a row that should test the other
    // format needs the other address.
    const char* srt = "http://h/s.srt";
    const char* vtt = "http://h/s.vtt";
    // The encoding is settled in a fixed order: a byte-order mark first, then the declared
    // charset, then a guess. The UTF-16 row declares ISO-8859-1 and is still read by its mark. In
    // the guess, bytes that are valid UTF-8 are taken as such; otherwise 93, 94 and 80 become
    // curly quotes and the euro sign of Windows-1252. Tags go before entities are decoded, so
    // "&lt;i&gt;" survives as visible "<i>". An unknown entity stays as written, and "&#0;"
    // becomes the replacement character U+FFFD.
    const std::vector<Case> cases = {
        // Text decoding.
        {"UTF-8 served without a charset",
         srt,
         "text/plain",
         "1\n00:00:01,000 --> 00:00:02,000\ncaf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
         {cue(1000, 2000, "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC")}},
        {"Windows-1252 without a charset",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\ncaf\xE9 \x93q\x94 \x80",
         {cue(1000, 2000, "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC")}},
        {"UTF-16 LE with its mark",
         srt,
         "text/plain; charset=iso-8859-1",
         utf16(u"1\r\n00:00:01,000 --> 00:00:02,000\r\n\u00E9t\u00E9 \u65E5", true),
         {cue(1000, 2000, "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5")}},
        {"UTF-16 BE with its mark",
         vtt,
         "",
         utf16(u"WEBVTT\n\n00:01.000 --> 00:02.000\n\u00E9t\u00E9", false),
         {cue(1000, 2000, "\xC3\xA9t\xC3\xA9")}},
        {"UTF-8 mark outranks the declared charset",
         srt,
         "text/plain; charset=windows-1252",
         "\xEF\xBB\xBF"
         "1\n00:00:01,000 --> 00:00:02,000\n\xC3\xA9",
         {cue(1000, 2000, "\xC3\xA9")}},
        {"a declared charset outranks the guess",
         srt,
         "text/plain; charset=\"ISO-8859-1\"",
         "1\n00:00:01,000 --> 00:00:02,000\n\xC3\xA9",
         {cue(1000, 2000, "\xC3\x83\xC2\xA9")}},
        // SubRip.
        {"old Mac line ends (CR only)",
         srt,
         "",
         "1\r00:00:01,000 --> 00:00:02,000\rA\r\r2\r00:00:03,000 --> 00:00:04,000\rB\r",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"a separator line of white space",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n \t\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"no counter lines, one-line cues",
         srt,
         "",
         "00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\nB",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"no blank line between cues",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"coordinates after the timing",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000  X1:40 X2:600 Y1:20 Y2:50\nA",
         {cue(1000, 2000, "A")}},
        {"{\\an8} places the cue at the top",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}Top\n\n2\n00:00:03,000 --> "
         "00:00:04,000\n{\\an2}{\\i1}Bottom{\\i0}",
         {cue(1000, 2000, "Top", true), cue(3000, 4000, "Bottom")}},
        {"the older {\\a6} too; braces without a backslash are text",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\n{\\a6}{Laughs} Ha",
         {cue(1000, 2000, "{Laughs} Ha", true)}},
        {"HTML-like tags removed",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\n<font color=\"#ff0000\">Red</font> <i>it</i>\n<b>bold</b>",
         {cue(1000, 2000, "Red it\nbold")}},
        {"entities decoded after the tags are gone",
         srt,
         "",
         "1\n00:00:01,000 --> 00:00:02,000\nTom &amp; Jerry &lt;i&gt; &#233;&#xE9;&nbsp;! &bogus; & &#0;",
         {cue(1000, 2000, "Tom & Jerry <i> \xC3\xA9\xC3\xA9\xC2\xA0! &bogus; & \xEF\xBF\xBD")}},
        // WebVTT.
        {"header lines, NOTE, STYLE and REGION blocks",
         vtt,
         "",
         "WEBVTT\nKind: captions\nLanguage: en\n\nNOTE first\nsecond line\n\nSTYLE\n::cue { color: lime }\n\n"
         "REGION\nid:r1 width:40%\n\n00:01.000 --> 00:02.000\nA",
         {cue(1000, 2000, "A")}},
        {"cue identifier and settings",
         vtt,
         "",
         "WEBVTT\n\nintro-1\n00:00:01.000 --> 00:00:02.000 align:start position:10% size:50%\nA",
         {cue(1000, 2000, "A")}},
        {"line:0 places the cue at the top",
         vtt,
         "",
         "WEBVTT\n\n00:01.000 --> 00:02.000 line:0\nTop\n\n00:03.000 --> 00:04.000 line:-1\nBottom",
         {cue(1000, 2000, "Top", true), cue(3000, 4000, "Bottom")}},
        {"a timing line ends the cue before it",
         vtt,
         "",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n00:03.000 --> 00:04.000\nB",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"the header's block ends at a timing line",
         vtt,
         "",
         "WEBVTT\n00:01.000 --> 00:02.000\nA",
         {cue(1000, 2000, "A")}},
        {"classes, voices, languages and timestamps removed",
         vtt,
         "",
         "WEBVTT\n\n00:01.000 --> 00:04.000\n<v Bob>Hi</v> <c.yellow.bg_blue>there</c>\n<lang fr>oui</lang> "
         "<00:02.000>late",
         {cue(1000, 4000, "Hi there\noui late")}},
        {"ruby annotation in parentheses",
         vtt,
         "",
         "WEBVTT\n\n00:01.000 --> 00:02.000\n<ruby>\xE6\xBC\xA2<rt>kan</rt></ruby>!",
         {cue(1000, 2000, "\xE6\xBC\xA2(kan)!")}},
        {"entities in WebVTT",
         vtt,
         "",
         "WEBVTT\n\n00:01.000 --> 00:02.000\n&lt;3 &amp; &#x1F600;",
         {cue(1000, 2000, "<3 & \xF0\x9F\x98\x80")}},
        {"CR line ends in WebVTT",
         vtt,
         "",
         "WEBVTT\r\r00:01.000 --> 00:02.000\rA\r\r00:03.000 --> 00:04.000\rB",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
    };
    // Compares whole cue lists, so an extra cue made from a header, note or counter line fails as
    // surely as a missing one.
    for (const auto& c : cases)
        EXPECT_EQ(readSubtitleFile(c.url, c.body, c.contentType), c.cues) << c.name;
}

// A charset fixed by a mark or a declaration is binding: bytes it cannot hold raise OrvException
// and no cues are returned.
TEST(SubtitleFiles, BytesTheirEncodingForbidsFailTheLoad) {
    const QByteArray cueLines = "1\n00:00:01,000 --> 00:00:02,000\n";
    // E9 opens a three-byte sequence in UTF-8, but the file ends there. Here the declaration makes
    // that an error, and in the next case the mark does.
    EXPECT_THROW(readSubtitleFile("a.srt", cueLines + "\xE9", "text/plain; charset=utf-8"), OrvException);
    EXPECT_THROW(readSubtitleFile("a.srt", "\xEF\xBB\xBF" + cueLines + "\xE9", ""), OrvException);
    // The length of 2 is given because the added bytes begin with zero and would otherwise count
    // as an empty string. In little-endian order they form D800, a high surrogate with no partner.
    EXPECT_THROW(readSubtitleFile("a.srt", utf16(u"1", true).append("\x00\xD8", 2), ""),
                 OrvException); // lone surrogate
    // Two bytes of mark, two for the digit and one more make five, which cannot be split into
    // 16-bit units.
    EXPECT_THROW(readSubtitleFile("a.srt", utf16(u"1", false).append('\0'), ""), OrvException); // odd length
    // Without a mark or a declared charset nothing fails: bytes that are not UTF-8 are Windows-1252.
    EXPECT_EQ(readSubtitleFile("a.srt", cueLines + "\xE9\x81", "").at(0).text, "\xC3\xA9\xC2\x81");
}

TEST(SubtitleParsing, CueAtPositionCarriesItsPlacement) {
    const std::vector<SubtitleCue> cues = {cue(1000, 2000, "Top", true), cue(3000, 4000, "Bottom")};
    // ASSERT and not EXPECT, because the next line dereferences the pointer and must not run on
    // null.
    ASSERT_NE(subtitleCueAt(cues, milliseconds(1500)), nullptr);
    EXPECT_TRUE(subtitleCueAt(cues, milliseconds(1500))->top);
    EXPECT_FALSE(subtitleCueAt(cues, milliseconds(3500))->top);
    // 2500 falls in the gap between the cues. Null is the answer for no cue, so callers have to
    // check before reading the text or placement.
    EXPECT_EQ(subtitleCueAt(cues, milliseconds(2500)), nullptr);
}
