// The guide's programme search: accents and case folded, titles before descriptions, programmes
// not ended yet before ended ones, and the guide's own channel names on every hit.
#include "screens/programme_search.h"
#include "services/guide/guide_reader.h"
#include "services/guide/guide_time.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Passed to the search as the current time, so programmes that stop before noon count as ended.
const std::int64_t T12 = *guide_time::parseIsoUtc("2026-12-15T12:00:00Z");

// Start and stop are four digits, HHMM in UTC on the one test day. Title and description go in
// unescaped, so they must not contain markup characters.
std::string programme(const char* channel, const char* start, const char* stop, const char* title,
                      const char* desc = "") {
    return std::string("<programme channel=\"") + channel + "\" start=\"20261215" + start +
           "00 +0000\" stop=\"20261215" + stop + "00 +0000\"><title>" + title + "</title><desc>" + desc +
           "</desc></programme>";
}

TEST(ProgrammeSearch, TitlesFirstUpcomingFirstAccentsFolded) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("guide.sqlite").toStdString();
    // Searching before the file exists must give an empty result, not an exception.
    EXPECT_TRUE(findProgrammes(path, "cafe", 50, T12).empty()) << "no guide stored yet";
    {
        GuideStoreWriter writer(path + ".part");
        GuideReader reader(writer);
        // The channel is declared as "One" but its programmes say "one"; the hits below must still
        // carry its display name.
        reader.feed("<tv><channel id=\"One\"><display-name>BBC One</display-name></channel>"
                    "<channel id=\"two\"><display-name>Canal Dos</display-name></channel>" +
                    programme("two", "0900", "0930", "CAFÉ LATE") +
                    programme("one", "1000", "1100", "Café du matin") +
                    programme("one", "1300", "1400", "Cafe Society") +
                    programme("two", "1230", "1300", "News", "Live from the café") +
                    programme("two", "1400", "1500", "Weather") + "</tv>");
        reader.finish();
        writer.complete(0, 0);
        replaceGuideFile(path + ".part", path);
    }
    std::vector<std::string> found;
    for (const auto& hit : findProgrammes(path, "cafe", 50, T12))
        found.push_back(hit.programme.title + "|" + hit.channelName + "|" + (hit.inTitle ? "title" : "desc"));
    // "Cafe Society" is the only title match still to come. The two ended ones follow, 11:00
    // before 09:30. "News" has not ended either, but matches only in its description, so it comes
    // last.
    EXPECT_EQ(found, (std::vector<std::string>{"Cafe Society|BBC One|title", "Café du matin|BBC One|title",
                                               "CAFÉ LATE|Canal Dos|title", "News|Canal Dos|desc"}));
    // Four programmes match, so the limit is what cuts the result to two.
    EXPECT_EQ(findProgrammes(path, "cafe", 2, T12).size(), 2u);
    EXPECT_TRUE(findProgrammes(path, "\" OR *", 50, T12).empty()) << "query syntax is plain text";
}

} // namespace
