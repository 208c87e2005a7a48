// The full guide's reading rules, each shown by a small document, read whole and byte by byte.

#include "services/guide/guide_reader.h"
#include "services/guide/guide_store.h"
#include "services/guide/guide_text.h"
#include "services/guide/guide_time.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Zero point for the expected rows: every time in the tables below is written as minutes from this
// instant, so 19:30 UTC appears as 90.
const std::int64_t T18 = *guide_time::parseIsoUtc("2026-12-15T18:00:00Z");
// The DOCTYPE only names an external DTD and declares nothing itself. The reader has to accept
// this form while refusing a DOCTYPE that declares entities.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n";

// Only channel "one" is declared here. A body that uses another id either declares it itself or
// tests a programme whose channel was never declared.
std::string tv(const std::string& body) {
    return kHead + "<tv>\n<channel id=\"one\"><display-name>One</display-name></channel>\n" + body +
           "</tv>\n";
}

// "channel start-stop title|description" with times as minutes after 18:00 UTC.
std::string row(const StoredProgramme& p) {
    // Whole-minute division drops seconds, so two times in the same minute look equal in a row.
    // The id is the one read back from the store, which lets a case check the spelling that was
    // kept.
    return p.channelId + " " + std::to_string((p.start - T18) / 60) + "-" +
           std::to_string((p.stop - T18) / 60) + " " + p.title + "|" + p.description;
}

// What the store gives back after a full write and reopen: rows grouped by channel, in the order
// the store lists them, and the skipped count from its summary.
struct Read {
    std::vector<std::string> rows;
    std::int64_t skipped = 0;
};

// Reads `document` into a fresh store, feeding it in pieces of `piece` bytes.
Read readGuide(const std::string& document, std::size_t piece) {
    // Declared before the store, so it is destroyed after it: the folder is removed only once the
    // store opened inside it is gone.
    QTemporaryDir dir;
    const std::string path = dir.filePath("guide.sqlite").toStdString();
    {
        // The writer fills a side file that takes the final path only after complete(). An
        // exception from feed() or finish() leaves this block before that, so no half-written
        // guide lands at the path. The block also ends the writer before the store is opened.
        GuideStoreWriter writer(path + ".part");
        GuideReader reader(writer);
        // The piece size must be above zero or the loop never advances. substr shortens the last
        // piece: 20 bytes in pieces of 7 are fed as 7, 7 and 6.
        for (std::size_t at = 0; at < document.size(); at += piece)
            reader.feed(std::string_view(document).substr(at, piece));
        // An empty document never enters the loop above, so finish() is then called on a reader
        // that has received no bytes at all.
        reader.finish();
        // The reader counts what it skipped and the writer stores that number, so the count has to
        // be taken after finish() and handed over here to be found in the summary below.
        writer.complete(std::int64_t(reader.stats().skipped), 0);
        replaceGuideFile(path + ".part", path);
    }
    Read read;
    const auto store = GuideStore::open(path);
    // The window spans a day on either side of 18:00. A programme outside it would be missing from
    // the rows without being counted as skipped, so new cases should keep their times inside it.
    for (const auto& channel : store->channels())
        for (const auto& p : store->window(channel.key, T18 - 86400, T18 + 86400))
            read.rows.push_back(row(p));
    read.skipped = store->summary().skipped;
    return read;
}

// One reading rule: the body goes inside the document built by tv(), the rows must match in
// content and order, and skipped counts the programmes that were dropped.
struct RuleCase {
    const char* rule;
    std::string body;
    std::vector<std::string> rows;
    std::int64_t skipped;
};

// The skipped counts add up by programme. In the case of equal starts, 19:00 +0100 is 18:00 UTC
// and repeats "First", and the second 19:00 entry repeats "Waiting", which gives 2. "Waiting"
// itself then ends at the 20:00 start of "Next", hence 60-120.
TEST(GuideReading, RulesTable) {
    // Offsets are subtracted to reach UTC: 19:00 +0100 is minute 0 and 17:00 -0300 is minute 120.
    // A skipped programme can still end the one before it: "Bad stop" starts at 19:30 and is
    // dropped for its stop, yet "B" from 19:00 ends there, giving 60-90. In the invalid UTF-8 case
    // the three bytes of an encoded surrogate become three replacement characters, while a
    // sequence that is merely cut short becomes one.
    const std::vector<RuleCase> cases = {
        {"times with seconds and offset, without seconds, without offset (UTC)",
         R"(<programme start="20261215190000 +0100" stop="20261215193000 +0100" channel="one"><title>A</title></programme>
            <programme start="202612151830 +0000" stop="202612151900" channel="one"><title>B</title></programme>
            <programme start="20261215190000" stop="20261215170000 -0300" channel="one"><title>C</title></programme>)",
         {"one 0-30 A|", "one 30-60 B|", "one 60-120 C|"},
         0},
        {"a missing stop takes the channel's next start; the last one without stop is skipped",
         R"(<programme start="20261215180000 +0000" channel="one"><title>A</title></programme>
            <programme start="20261215181500 +0000" channel="two"><title>Other</title></programme>
            <programme start="20261215184500 +0000" stop="20261215190000 +0000" channel="one"><title>B</title></programme>
            <programme start="20261215190000 +0000" channel="one"><title>Last</title></programme>)",
         {"one 0-45 A|", "one 45-60 B|"},
         2},
        {"stop not after start, unreadable times and an empty stop are skipped",
         R"(<programme start="20261215180000 +0000" stop="20261215180000 +0000" channel="one"><title>Zero</title></programme>
            <programme start="20261215190000 +0000" stop="20261215180000 +0000" channel="one"><title>Back</title></programme>
            <programme start="tomorrow" stop="20261215190000 +0000" channel="one"><title>Bad start</title></programme>
            <programme start="20261315180000 +0000" stop="20261215190000 +0000" channel="one"><title>Month 13</title></programme>
            <programme start="20261215180000 +0000" stop="" channel="one"><title>Empty stop</title></programme>
            <programme start="20261215180000 +0000" stop="20261215190000 +99" channel="one"><title>Bad offset</title></programme>
            <programme start="20261215200000 +0000" stop="20261215210000 +0000" channel="one"><title>Good</title></programme>)",
         {"one 120-180 Good|"},
         6},
        {"first title and description, entities and CDATA decoded, ends trimmed, inner space kept",
         R"(<programme start="20261215180000 +0000" stop="20261215190000 +0000" channel="one">
              <title lang="en">  Tom &amp; <![CDATA[Jerry <3]]>   Show  </title><title>Second</title>
              <desc>
                 First &#233;t&#xE9;.  </desc><desc>Other</desc></programme>)",
         {"one 0-60 Tom & Jerry <3   Show|First été."},
         0},
        {"a programme without title or with an empty one is skipped; no description is empty",
         R"(<programme start="20261215180000 +0000" stop="20261215190000 +0000" channel="one"><desc>No title</desc></programme>
            <programme start="20261215190000 +0000" stop="20261215200000 +0000" channel="one"><title>   </title></programme>
            <programme start="20261215200000 +0000" stop="20261215210000 +0000" channel="one"><title>Plain</title></programme>)",
         {"one 120-180 Plain|"},
         2},
        {"the same start (equal instants, ids equal after trimming and case) keeps the first",
         R"(<programme start="20261215180000 +0000" stop="20261215190000 +0000" channel="one"><title>First</title></programme>
            <programme start="20261215190000 +0100" stop="20261215200000 +0100" channel=" ONE "><title>Same instant</title></programme>
            <programme start="20261215190000 +0000" channel="one"><title>Waiting</title></programme>
            <programme start="20261215190000 +0000" stop="20261215193000 +0000" channel="One"><title>Same as waiting</title></programme>
            <programme start="20261215200000 +0000" stop="20261215210000 +0000" channel="one"><title>Next</title></programme>)",
         {"one 0-60 First|", "one 60-120 Waiting|", "one 120-180 Next|"},
         2},
        {"a missing stop takes the next start in time, not in the document",
         R"(<programme start="20261215180000 +0000" channel="one"><title>A</title></programme>
            <programme start="20261215200000 +0000" stop="20261215210000 +0000" channel="one"><title>C</title></programme>
            <programme start="20261215190000 +0000" channel="one"><title>B</title></programme>
            <programme start="20261215193000 +0000" stop="20261215183000 +0000" channel="one"><title>Bad stop</title></programme>)",
         {"one 0-60 A|", "one 60-90 B|", "one 120-180 C|"},
         1},
        {"a programme left without an end does not hold its start against a later one with a stop",
         R"(<programme start="20261215180000 +0000" channel="one"><title>No end</title></programme>
            <programme start="20261215180000 +0000" stop="20261215190000 +0000" channel="one"><title>Kept</title></programme>
            <programme start="20261215180000 +0000" stop="20261215183000 +0000" channel="one"><title>Later</title></programme>
            <programme start="20261215180000 +0000" channel="one"><title>No end either</title></programme>)",
         {"one 0-60 Kept|"},
         3},
        {"programme ids match declared channels case-insensitively; the declared id is shown",
         R"(<channel id="  BBC1.uk "><display-name>BBC One</display-name></channel>
            <programme start="20261215180000 +0000" stop="20261215190000 +0000" channel="bbc1.UK"><title>News</title></programme>)",
         {"BBC1.uk 0-60 News|"},
         0},
        {"invalid UTF-8 becomes U+FFFD, also a sequence cut by the end of a piece",
         "<programme start=\"20261215180000 +0000\" stop=\"20261215190000 +0000\" "
         "channel=\"one\"><title>Caf\xE9 \xF0\x9F\x8E\xAC \xED\xA0\x80 \x01 "
         "\xC3</title><desc>\xE2\x82</desc></programme>",
         {"one 0-60 Caf\xEF\xBF\xBD \xF0\x9F\x8E\xAC \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD "
          "\xEF\xBF\xBD|\xEF\xBF\xBD"},
         0},
    };
    for (const auto& c : cases) {
        // The first size is larger than any body, so the document arrives in one call. Single
        // bytes cut inside every tag, entity and multi-byte character, and sevens cut at shifting
        // places. The result must not depend on where the cuts fall.
        for (const std::size_t piece : {std::size_t(1) << 20, std::size_t(1), std::size_t(7)}) {
            const Read read = readGuide(tv(c.body), piece);
            EXPECT_EQ(read.rows, c.rows) << c.rule << " (pieces of " << piece << ")";
            EXPECT_EQ(read.skipped, c.skipped) << c.rule << " (pieces of " << piece << ")";
        }
    }
}

TEST(GuideReading, DocumentsThatAreNotGuides) {
    // Each level repeats the one before ten times, so the reference in the title stands for 10^8
    // copies of "haha", about 400 MB. The reader has to refuse the declarations rather than expand
    // them.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"haha\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
        "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
        "<tv><programme start=\"20261215180000\" stop=\"20261215190000\" channel=\"one\">"
        "<title>&i;</title></programme></tv>";
    // "says" is a part of the expected message, not all of it. The HTML page is also left
    // unclosed, yet must be reported by its root element. The cut at 150 bytes keeps the head and
    // the channel and ends inside the programme's opening tag.
    const struct {
        const char* what;
        std::string document;
        const char* says;
    } cases[] = {
        {"another root", kHead + "<rss><channel id=\"x\"/></rss>", "not a guide"},
        {"an HTML page", "<html><body>Service unavailable</body>", "not a guide"},
        {"JSON", R"({"user_info":{"auth":0}})", "not valid XML"},
        {"empty", "", "empty"},
        {"cut short",
         tv("<programme start=\"20261215180000\" stop=\"20261215190000\" channel=\"one\"><title>Cut")
             .substr(0, 150),
         "not valid XML"},
        {"entity expansion", laughs, "declares entities"},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        try {
            readGuide(c.document, 4096);
            // This records a failure without ending the test, so the time check and the remaining
            // cases still run.
            ADD_FAILURE() << c.what << ": read as a guide";
        } catch (const GuideException& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
        }
        // Checked whether or not the document was refused, since a reader that gives the right
        // message only after expanding the entities would be wrong too.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.what;
    }
}

TEST(GuideReading, ProgrammesWaitingForTheirStopHoldBoundedText) {
    // 400 channels each leave a programme with a 60 KB title waiting for the next start: 24 MB in
    // all, more than the reader keeps; the ones beyond its bound are skipped, the rest stored.
    const std::string title(60 * 1024, 'x');
    std::string body;
    // None of these channels is declared, and none of the programmes has a stop, so each title has
    // to be held until its channel's 19:00 programme arrives in the second loop.
    for (int channel = 0; channel < 400; ++channel)
        body += "<programme start=\"20261215180000\" channel=\"c" + std::to_string(channel) + "\"><title>" +
                title + "</title></programme>";
    for (int channel = 0; channel < 400; ++channel)
        body += "<programme start=\"20261215190000\" stop=\"20261215200000\" channel=\"c" +
                std::to_string(channel) + "\"><title>Next</title></programme>";
    const Read read = readGuide(tv(body), 1 << 20);
    // A held programme that survived reads "c7 0-60 ...", while the later ones read "c7 60-120
    // Next|" and do not match.
    const auto waited = std::count_if(read.rows.begin(), read.rows.end(), [](const std::string& row) {
        return row.find(" 0-60 ") != std::string::npos;
    });
    // The two limits leave the exact bound open: more than 200 titles of 61,440 bytes must fit,
    // about 12 MB, but not all 400.
    EXPECT_GT(waited, 200);
    EXPECT_LT(waited, 400);
    EXPECT_EQ(read.skipped, 400 - waited);
    // Dropping a held programme must not cost the channel its next one: all 400 "Next" rows are
    // stored.
    EXPECT_EQ(read.rows.size() - std::size_t(waited), 400u);
}

// Public XMLTV documents of other guide tools, read from the folder ORV_REAL_GUIDES names (they are
// not part of this repository): the programmes kept and skipped of each.
TEST(GuideReading, RealDocuments) {
    const char* folder = std::getenv("ORV_REAL_GUIDES");
    // An unset or empty variable skips the test instead of failing it, as the documents exist only
    // where someone has put them.
    if (!folder || !*folder)
        GTEST_SKIP() << "ORV_REAL_GUIDES does not name the folder of real guides";
    const struct {
        const char* file;
        std::int64_t programmes, skipped;
    } cases[] = {
        {"iptv-org-epg/energeek.cl.content.xml", 294, 0},
        {"iptv-org-epg/epg.iptvx.one.content.xml", 230, 0},
        {"iptv-org-epg/epg.iptvx.one.content.xml.gz", 230, 0},
        {"iptv-org-epg/epg.tmacaraibes.com.content.xml", 318, 0},
        {"iptv-org-epg/epgshare01.online.content.xml", 203, 0},
        {"iptv-org-epg/epgshare01.online.content.xml.gz", 203, 0},
        {"iptv-org-epg/makrodigitaltelevision.com.content.xml", 64, 2},
        {"iptv-org-epg/nzxmltv.com.content.xml", 2, 0},
        {"iptv-org-epg/vantagetv.ee.content.xml", 332, 0},
        {"iptv-org-epg/x1co.com.br.content.xml", 91, 0},
        {"iptv-org-epg/epg_grab.base.guide.xml", 6, 0},
        {"iptv-org-epg/epg_grab.custom_channels.guide.xml", 10, 0},
        {"iptv-org-epg/epg_grab.gzip.guide.xml.gz", 3, 0},
        {"iptv-org-epg/epg_grab.multilang.guide.xml", 4, 0},
        {"iptv-org-epg/epg_grab.multiple_channels.guide.xml", 10, 2},
        {"xmltv/clump.xml", 1, 1},
        {"xmltv/clump_extract_1.xml", 1, 2},
        {"xmltv/empty.xml", 0, 0},
        {"xmltv/intervals.xml", 3, 3},
        {"xmltv/length.xml", 1, 0},
        {"xmltv/overlap.xml", 5, 9},
        {"xmltv/sort.xml", 3, 1},
        {"xmltv/sort1.xml", 1, 5},
        {"xmltv/sort2.xml", 1, 2}, // its only programme has the start of one without an end
        {"xmltv/test.xml", 0, 1},
        {"xmltv/test_empty.xml", 0, 1},
        {"xmltv/test_livre.xml", 0, 1},
        {"xmltv/test_remove_some_overlapping.xml", 8, 4},
        {"xmltv/test_sort_by_channel.xml", 1, 2},
    };
    for (const auto& c : cases) {
        QFile file(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray bytes = file.readAll();
        QTemporaryDir dir;
        GuideStoreWriter writer(dir.filePath("guide.part").toStdString());
        GuideReader reader(writer);
        // Compressed files go in as they are, so the reader does the inflating; the .gz entries
        // expect the same counts as their plain twins. The explicit size matters because such data
        // may hold zero bytes.
        reader.feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        reader.finish();
        const GuideSummary summary = writer.complete(std::int64_t(reader.stats().skipped), 0);
        EXPECT_EQ(summary.programmes, c.programmes) << c.file;
        EXPECT_EQ(summary.skipped, c.skipped) << c.file;
    }
}

TEST(GuideReading, DeclaredLatin1IsReadAsLatin1) {
    // The same lone E9 byte becomes U+FFFD in a UTF-8 document; here the declared encoding makes
    // it a valid é, stored as the two bytes C3 A9.
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<tv><programme start=\"20261215180000\" "
        "stop=\"20261215190000\" channel=\"one\"><title>Caf\xE9</title></programme></tv>";
    EXPECT_EQ(readGuide(document, 3).rows, std::vector<std::string>{"one 0-60 Caf\xC3\xA9|"});
}

TEST(GuideReading, SizeLimitCountsInflatedBytes) {
    QTemporaryDir dir;
    GuideStoreWriter writer(dir.filePath("g.part").toStdString());
    GuideReader reader(writer, 1000);
    std::string big = tv(std::string(2000, ' '));
    // The padding is only white space between elements, so the limit of 1000 counts bytes read,
    // not text kept. It must be raised by feed() itself, without waiting for finish().
    EXPECT_THROW(reader.feed(big), GuideException);
}

TEST(GuideText, FoldingAndKeys) {
    // Accents come off, but æ and ø are letters of their own with no base letter to fall back to,
    // so they are only lowercased.
    EXPECT_EQ(guide_text::searchKey("Café CRÈME Ærø"), "cafe creme ærø");
    EXPECT_EQ(guide_text::channelKey("  BBC1.UK \t"), "bbc1.uk");
    EXPECT_EQ(guide_text::nameKey("  BBC One  HD!! "), "bbc one hd");
    EXPECT_EQ(guide_text::nameKey("Télé-Québec"), "tele quebec");
}

TEST(GuideTime, IsoRoundTripAndRejects) {
    EXPECT_EQ(guide_time::isoUtc(T18), "2026-12-15T18:00:00Z");
    EXPECT_EQ(guide_time::parseIsoUtc("2026-12-15T19:00:00+01:00"), T18);
    // An impossible date is refused, not rolled over into March. The leap day checks below do the
    // same for XMLTV times: 29 February exists in 2024 but not in 2023.
    EXPECT_FALSE(guide_time::parseIsoUtc("2026-02-30T18:00:00Z"));
    EXPECT_EQ(guide_time::parseXmltvTime("20240229120000 +0000"),
              *guide_time::parseIsoUtc("2024-02-29T12:00:00Z"));
    EXPECT_FALSE(guide_time::parseXmltvTime("20230229120000 +0000"));
    // Ten digits stop at the hour. Minutes are required; only the seconds may be left out.
    EXPECT_FALSE(guide_time::parseXmltvTime("2026121518"));
}

} // namespace
