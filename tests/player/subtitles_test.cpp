#include "player/subtitles.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;

namespace {
SubtitleCue cue(long long start, long long end, std::string text) { return {milliseconds(start), milliseconds(end), std::move(text)}; }
} // namespace

TEST(SubtitleTimes, SrtAndVttForms)
{
    struct Case { const char* text; std::optional<long long> srt; std::optional<long long> vtt; };
    const std::optional<long long> none;
    const Case cases[] = {
        {"00:00:01,000", 1000, 1000},
        {"00:00:01.5", 1500, 1500},
        {"00:00:02,05", 2050, 2050},
        {"00:00:01,1234", 1123, 1123},
        {"01:02:03,004", 3723004, 3723004},
        {" 00 : 01 : 02 ", 62000, 62000},      // white space around each number is ignored
        {"+00:00:01", 1000, 1000},
        {"00:00:01,x", 1000, 1000},            // unreadable milliseconds count as 0
        {"01:02.500", none, 62500},           // hours are optional in WebVTT only
        {"01:02,500", none, none},            // and then no "," before the milliseconds
        {"01:02", none, 62000},
        {"00:00:1a,000", none, none},
        {"0:0:0:1", none, none},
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
        EXPECT_EQ(srt ? std::optional<long long>(srt->count()) : none, c.srt) << "srt " << c.text;
        EXPECT_EQ(vtt ? std::optional<long long>(vtt->count()) : none, c.vtt) << "vtt " << c.text;
    }
}

TEST(SubtitleParsing, BlocksAsTables)
{
    struct Case { const char* name; std::string content; std::vector<SubtitleCue> srt; std::vector<SubtitleCue> vtt; };
    const std::vector<Case> cases = {
        {"counter, timing and two lines",
         "1\n00:00:01,000 --> 00:00:02,500\nHello\nWorld\n",
         {cue(1000, 2500, "Hello\nWorld")}, {cue(1000, 2500, "Hello\nWorld")}},
        {"CRLF line ends and a byte-order mark",
         "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nB\r\n",
         {cue(1000, 2000, "A"), cue(3000, 4000, "B")}, {cue(1000, 2000, "A"), cue(3000, 4000, "B")}},
        {"no counter: SRT needs three lines, WebVTT does not",
         "00:00:01.000 --> 00:00:02.000\nHi", {}, {cue(1000, 2000, "Hi")}},
        {"settings after the end time",
         "1\n00:01.000 --> 00:04.000 line:0\nHi", {}, {cue(1000, 4000, "Hi")}},
        {"coordinates after an SRT end time drop the block",
         "1\n00:00:01,000 --> 00:00:02,000 X1:40\nHi", {}, {cue(1000, 2000, "Hi")}},
        {"tags are removed; a cue of nothing but tags stays, empty",
         "1\n00:00:01,000 --> 00:00:02,000\n<i>Hi</i>\n\n2\n00:00:03,000 --> 00:00:04,000\n<b></b>",
         {cue(1000, 2000, "Hi"), cue(3000, 4000, "")}, {cue(1000, 2000, "Hi"), cue(3000, 4000, "")}},
        {"broken blocks are skipped, good ones load",
         "1\n00:00:01,000 --> 00:00:02,000\nGood\n\n2\nno timing here\nBad\n\n3\n00:00:0x,000 --> 00:00:04,000\nBad\n\n"
         "4\n00:00:05,000 --> 00:00:06,000 --> 00:00:07,000\nBad\n\n5\n00:00:08,000 --> 00:00:09,000\n \n\n"
         "6\n00:00:10,000 --> 00:00:11,000\nAlso good",
         {cue(1000, 2000, "Good"), cue(10000, 11000, "Also good")},
         {cue(1000, 2000, "Good"), cue(10000, 11000, "Also good")}},
        {"cues keep file order, reversed ones included",
         "1\n00:00:05,000 --> 00:00:04,000\nBackwards\n\n2\n00:00:01,000 --> 00:00:02,000\nEarly",
         {cue(5000, 4000, "Backwards"), cue(1000, 2000, "Early")}, {cue(5000, 4000, "Backwards"), cue(1000, 2000, "Early")}},
        {"WebVTT header, note and style blocks",
         "WEBVTT - title\n\nNOTE a note\n\nSTYLE\n::cue { color: red }\n\nid1\n00:00:01.000 --> 00:00:02.000\nOne\n\n"
         "00:03.000 --> 00:04.000 align:start\nTwo",
         {cue(1000, 2000, "One")}, {cue(1000, 2000, "One"), cue(3000, 4000, "Two")}},
        {"empty and blank files", " \n\n \n", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSrt(c.content), c.srt) << c.name;
        EXPECT_EQ(parseVtt(c.content), c.vtt) << c.name;
    }
}

TEST(SubtitleParsing, FormatChosenByAddressOrFirstWord)
{
    const std::string vttOnly = "00:01.000 --> 00:02.000\nHi";   // only WebVTT reads a cue from this
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.VTT", vttOnly).size(), 1u);
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.srt", "  \n WEBVTT\n\n" + vttOnly).size(), 1u);
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.srt", vttOnly).size(), 0u);
    EXPECT_EQ(parseSubtitleFile("http://h/sub/1.srt", "webvtt\n\n" + vttOnly).size(), 0u); // upper case only
}

TEST(SubtitleParsing, TextAtPosition)
{
    const std::vector<SubtitleCue> cues = {cue(1000, 3000, "First"), cue(2000, 4000, "Second"), cue(6000, 5000, "Never")};
    struct Case { long long at; const char* text; };
    for (const Case& c : {Case{999, ""}, Case{1000, "First"}, Case{2500, "First"}, Case{3000, "First"},
                          Case{3001, "Second"}, Case{4000, "Second"}, Case{5500, ""}})
        EXPECT_EQ(subtitleTextAt(cues, milliseconds(c.at)), c.text) << c.at;
}
