// A playlist as a source: the catalogue it gives, the ids that survive a changed list, the
// addresses it plays and replays, and how it is saved.

#include "core/protected_stream.h"
#include "panel_server.h"
#include "services/panel_source.h"
#include "services/playlist/playlist_source.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/store_files.h"
#include "support/test_panel.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// A loopback server answering /list.m3u with whatever the test last set.
struct ListServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards body and status, which the test writes from its own thread while the handler reads
    // them on a thread of the server.
    std::mutex lock;
    std::string body;
    int status = 200;

    // Returns only once the server is running, so a test can open the address at once and the
    // destructor's stop() meets a running server.
    ListServer() {
        server.Get("/list.m3u", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard guard(lock);
            res.status = status;
            res.set_content(body, "audio/x-mpegurl");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The join can return only after stop() has ended listen_after_bind.
    ~ListServer() {
        server.stop();
        thread.join();
    }
    // Text and status change under one lock, so a request sees either the old pair or the new one.
    // Leaving out the status sets it back to 200 after an earlier error.
    void serve(std::string text, int answer = 200) {
        std::lock_guard guard(lock);
        body = std::move(text);
        status = answer;
    }
    // The route matches the path alone, so the query does not affect the answer. It is there so
    // that the failure test can look for its token in the messages.
    std::string address() const {
        return "http://127.0.0.1:" + std::to_string(port) + "/list.m3u?token=secret";
    }
};

// A failed open leaves await as an exception, so a source that is returned has read its list.
// Tests of failures therefore call open() themselves.
std::shared_ptr<PlaylistSource> opened(const std::string& address, std::vector<std::string> guides = {}) {
    auto source = std::make_shared<PlaylistSource>(SavedSource::playlist({}, address, std::move(guides)));
    await(source->open());
    return source;
}

std::vector<std::string> categoryNames(const std::vector<StreamCategory>& categories) {
    std::vector<std::string> names;
    for (const auto& c : categories)
        names.push_back(c.categoryName());
    return names;
}

// Puts live channels and films into one map and leaves series out. Names are the keys, so a list
// used with this needs distinct names: of two equal ones only the later id would remain.
std::map<std::string, long long> idsByName(PlaylistSource& source) {
    std::map<std::string, long long> ids;
    for (const auto& ch : await(source.liveChannels(std::nullopt)))
        ids[ch.name()] = ch.streamId();
    for (const auto& m : await(source.movies(std::nullopt)))
        ids[m.name()] = m.streamId();
    return ids;
}

// Nine entries: four live channels, two films and three episodes of one series. The first channel
// is in two groups, the episodes are out of order, and the licence line stands between its #EXTINF
// and the address. Both tests that use this text depend on its four live channels.
constexpr const char* kCatalogue =
    R"(#EXTM3U url-tvg="http://g.example/own.xml" x-tvg-url="http://g.example/user.xml"
#EXTINF:-1 tvg-id="one.uk" tvg-chno="7" tvg-logo="http://l/1.png" group-title="News;UK",One
http://h.example/live/one.m3u8
#EXTINF:-1 tvg-id="two.uk" group-title="News" catchup="shift" catchup-days="3",Two
http://h.example/live/two.m3u8?auth=abc
#EXTINF:-1,Loose
http://h.example/loose.ts
#EXTINF:-1 group-title="Films",A Film (2020)
http://h.example/movie/a.mkv
#EXTINF:-1 group-title="Shows",Ducks S01E02
http://h.example/series/ducks-102.mp4
#EXTINF:-1 group-title="Shows",Ducks - S01 E01
http://h.example/series/ducks-101.mp4
#EXTINF:-1 group-title="Shows",Ducks 2x01
http://h.example/series/ducks-201.mp4
#EXTINF:-1 group-title="Shows",Special without a mark
http://h.example/series/special.mp4
#EXTINF:-1 group-title="Locked",Locked
#KODIPROP:inputstream.adaptive.license_type=com.widevine.alpha
http://h.example/live/locked.mpd
)";

} // namespace

// The guides passed in repeat one that the list's header already names, user.xml, to show that it
// comes out once.
TEST(PlaylistSource, ListsCategoriesItemsAndAddressesOfTheReadList) {
    ListServer server;
    server.serve(kCatalogue);
    const auto source = opened(server.address(), {"http://g.example/user.xml", "http://g.example/mine.xml"});

    // Categories follow their first appearance among the live entries. "News;UK" yields two of
    // them, the ungrouped channel yields the uncategorised one, and Films and Shows are absent
    // because they hold no live channel.
    EXPECT_EQ(categoryNames(await(source->liveCategories())),
              (std::vector<std::string>{"News", "UK", playlist_source::uncategorisedName, "Locked"}));
    const auto all = await(source->liveChannels(std::nullopt));
    // Four, not five: the channel that is in both News and UK is listed once when no category is
    // asked for.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name(), "One");
    EXPECT_EQ(all[0].num(), 7);
    EXPECT_EQ(all[0].streamIcon(), "http://l/1.png");
    EXPECT_EQ(all[0].epgChannelId(), "one.uk");
    EXPECT_FALSE(all[0].tvArchive());
    EXPECT_TRUE(all[1].tvArchive());
    EXPECT_EQ(all[2].num(), 3); // no number of its own: its place among the live channels
    // A category id is "group:" followed by the group's name, and "none" stands for the entries
    // without a group. An unknown group gives an empty list, not an error.
    const auto news = await(source->liveChannels("group:News"));
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(await(source->liveChannels("group:UK")).size(), 1u);
    EXPECT_EQ(await(source->liveChannels("none")).at(0).name(), "Loose");
    EXPECT_TRUE(await(source->liveChannels("group:Nowhere")).empty());
    // The address comes back as the list wrote it, query included; the "ts" asked for does not
    // change its m3u8.
    EXPECT_EQ(source->liveAddress(news[1].streamId(), "ts"), "http://h.example/live/two.m3u8?auth=abc");
    EXPECT_EQ(source->liveAddress(12345, "ts"), "");
    // A channel that needs a licence gets the address the player refuses as protected.
    EXPECT_EQ(source->liveAddress(all[3].streamId(), "ts"), protectedStreamAddress);

    // Films by group, the entry without an episode mark among them; series by name.
    EXPECT_EQ(categoryNames(await(source->movieCategories())), (std::vector<std::string>{"Films", "Shows"}));
    const auto films = await(source->movies(std::nullopt));
    ASSERT_EQ(films.size(), 2u);
    // The extension is taken from the address. Asking for "mp4" in the next check still returns
    // the .mkv address.
    EXPECT_EQ(films[0].containerExtension(), "mkv");
    EXPECT_EQ(source->movieAddress(films[0].streamId(), "mp4"), "http://h.example/movie/a.mkv");
    EXPECT_EQ(films[1].name(), "Special without a mark");
    const auto shows = await(source->series("group:Shows"));
    // "Ducks S01E02", "Ducks - S01 E01" and "Ducks 2x01" write their marks differently but reduce
    // to the same name, so they form one series.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].name(), "Ducks");
    const auto seasons = await(source->seasons(shows[0].seriesId()));
    ASSERT_EQ(seasons.size(), 2u);
    EXPECT_EQ(seasons[0].seasonNumber(), 1);
    // The list has episode 2 before episode 1; seasons and episodes are expected in order of their
    // numbers. The first episode is thus the second one listed, ducks-101.mp4.
    ASSERT_EQ(seasons[0].episodes().size(), 2u);
    EXPECT_EQ(seasons[0].episodes()[0].episodeNum(), 1);
    EXPECT_EQ(seasons[0].episodes()[1].episodeNum(), 2);
    EXPECT_EQ(seasons[1].seasonNumber(), 2);
    EXPECT_EQ(source->episodeAddress(seasons[0].episodes()[0].id(), "mp4"),
              "http://h.example/series/ducks-101.mp4");

    // Catch-up through the entry's own rules; none where the entry has none or the time is too old.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const std::string utc = std::to_string(start.toSecsSinceEpoch());
    // The start is an hour ago, inside the three days of the entry; the check with addDays(-5)
    // moves it outside them.
    const std::string replay = source->catchupAddress(news[1].streamId(), start, 30);
    // The address already has a query, so the times are joined on with an ampersand. The value of
    // lutc depends on the moment of the call, so only the text before it is compared.
    EXPECT_EQ(replay.rfind("http://h.example/live/two.m3u8?auth=abc&utc=" + utc + "&lutc=", 0), 0u) << replay;
    EXPECT_EQ(source->catchupAddress(news[0].streamId(), start, 30), "");
    EXPECT_EQ(source->catchupAddress(news[1].streamId(), start.addDays(-5), 30), "");

    // The list's guides first, then the user's that it does not already name.
    EXPECT_EQ(source->guideAddresses(),
              (std::vector<std::string>{"http://g.example/own.xml", "http://g.example/user.xml",
                                        "http://g.example/mine.xml"}));
    // A playlist reports no account, and channelGuide gives an empty list even for a channel with
    // a tvg-id.
    EXPECT_FALSE(source->account());
    EXPECT_TRUE(await(source->channelGuide(news[0].streamId(), 10)).empty());
}

// Favourites, history and resume are keyed by these ids: they must not move when the list is
// reordered, grows, or its addresses' tokens change.
TEST(PlaylistSource, IdsSurviveAReorderedAndChangedList) {
    ListServer server;
    // Each entry tests another basis for an id: a tvg-id of its own, a tvg-id shared by two
    // channels, no tvg-id with a changing token, and two addresses that differ only in their
    // query.
    server.serve(R"(#EXTM3U
#EXTINF:-1 tvg-id="bbc1",BBC One
http://h/bbc1.ts?token=1
#EXTINF:-1 tvg-id="dup",Shared id A
http://h/a.ts
#EXTINF:-1 tvg-id="dup",Shared id B
http://h/b.ts
#EXTINF:-1,No id
http://h/plain/noid.m3u8?token=1
#EXTINF:-1,Query one
http://h/stream.php?id=1
#EXTINF:-1,Query two
http://h/stream.php?id=2
#EXTINF:-1,A film
http://h/movie/film.mp4
)");
    auto first = idsByName(*opened(server.address()));
    ASSERT_EQ(first.size(), 7u);
    std::set<long long> distinct;
    for (const auto& [name, id] : first) {
        distinct.insert(id);
        EXPECT_GT(id, 0);
        // Up to 2^53 a double holds every whole number exactly, so an id below it survives any
        // place that stores numbers as doubles.
        EXPECT_LT(id, 1LL << 53);
    }
    EXPECT_EQ(distinct.size(), first.size()) << "every entry of this list has an id of its own";

    // The two channels that share "dup" have changed places, so telling them apart by their order
    // would swap their ids. BBC One has moved to another path and keeps only its tvg-id, and a new
    // channel shifts the positions after it.
    server.serve(R"(#EXTM3U
#EXTINF:-1,A film
http://h/movie/film.mp4
#EXTINF:-1,Query two
http://h/stream.php?id=2
#EXTINF:-1,New channel
http://h/new.ts
#EXTINF:-1 tvg-id="dup",Shared id B
http://h/b.ts
#EXTINF:-1,No id
http://h/plain/noid.m3u8?token=2
#EXTINF:-1 tvg-id="bbc1",BBC One
http://h/elsewhere/bbc1.ts?token=2
#EXTINF:-1 tvg-id="dup",Shared id A
http://h/a.ts
#EXTINF:-1,Query one
http://h/stream.php?id=1
)");
    // This is a new source and the test hands it nothing from the first one, so equal ids have to
    // come from the list itself.
    const auto source = opened(server.address());
    auto second = idsByName(*source);
    // A name missing from the second list would be added by operator[] with id 0. Every first id
    // is above 0, so that fails too.
    for (const auto& [name, id] : first)
        EXPECT_EQ(second[name], id) << name;
    // The old ids must lead to the new addresses, which is what keeps a saved favourite playable
    // after the tokens change.
    EXPECT_EQ(source->liveAddress(first["BBC One"], "ts"), "http://h/elsewhere/bbc1.ts?token=2");
    EXPECT_EQ(source->liveAddress(first["No id"], "ts"), "http://h/plain/noid.m3u8?token=2");
}

// A mark may be in either case, have a space between its parts or use the 3x04 form. "Show - s1
// e12 - Title" gives Show, 1 and 12: the separator before the mark is trimmed and the text after
// it dropped. In "Show.S10E100.1080p" dots separate the parts and the episode has three digits.
TEST(PlaylistSource, EpisodeMarks) {
    struct Case {
        const char* name;
        const char* series;
        long long season, episode;
    };
    for (const Case& c : std::initializer_list<Case>{{"Show S01E02", "Show", 1, 2},
                                                     {"Show - s1 e12 - Title", "Show", 1, 12},
                                                     {"The Show 3x04", "The Show", 3, 4},
                                                     {"Show.S10E100.1080p", "Show", 10, 100}}) {
        const auto mark = playlist_source::episodeMark(c.name);
        // Stops the test when no mark is found, since the lines below dereference it.
        ASSERT_TRUE(mark) << c.name;
        EXPECT_EQ(mark->seriesName, c.series) << c.name;
        EXPECT_EQ(mark->season, c.season) << c.name;
        EXPECT_EQ(mark->episode, c.episode) << c.name;
    }
    // The near misses: a picture size, a name without numbers, an S inside a word, a letter
    // straight after the episode, and a season without an episode.
    for (const char* name : {"Film 1920x1080", "Season Finale", "BS01E02", "Show S01E02x", "S01"})
        EXPECT_FALSE(playlist_source::episodeMark(name)) << name;
}

TEST(PlaylistSource, FailuresOfReadingAreTheOpenFailure) {
    ListServer server;
    struct Case {
        std::string body;
        int status;
        std::string message;
    };
    for (const Case& c :
         {Case{"#EXTM3U\n# nothing\n", 200, "Not a playlist: no entries"}, Case{"gone", 404, "HTTP 404"}}) {
        server.serve(c.body, c.status);
        // Each case gets a source of its own, so no state of a failed open reaches the next one.
        PlaylistSource source(SavedSource::playlist({}, server.address()));
        try {
            await(source.open());
            // Reached only if open() did not throw. It records the failure without throwing, so
            // the handler below does not run for it.
            ADD_FAILURE() << "opened: " << c.message;
        } catch (const OrvException& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
            // The address of the server ends in token=secret, so a message that quoted it whole
            // would be caught here.
            EXPECT_EQ(e.message().find("secret"), std::string::npos) << e.message();
        }
    }
    // A plain path is read as a file, and its failure has to be a PlaylistException in particular.
    PlaylistSource missing(SavedSource::playlist({}, "/nonexistent/list.m3u"));
    EXPECT_THROW(await(missing.open()), PlaylistException);
}

TEST(PlaylistSource, ReadsAFileAndIsWhatMakeSourceGivesForAPlaylist) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.m3u"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kCatalogue);
    file.close();
    const SavedSource saved = SavedSource::playlist({}, path.toStdString());
    // No name was given, so the file name without its directory serves as one.
    EXPECT_EQ(saved.name(), "mine.m3u");
    const SourcePtr source = makeSource(saved);
    // makeSource returns the common pointer type, so only the casts show that the class follows
    // the kind of the saved entry.
    ASSERT_TRUE(std::dynamic_pointer_cast<PlaylistSource>(source));
    await(source->open());
    EXPECT_EQ(await(source->liveChannels(std::nullopt)).size(), 4u);
    EXPECT_EQ(source->saved(), saved);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<PanelSource>(makeSource(SavedSource::panel("p", "http://p", "u", "pw"))));
}

TEST(SavedPlaylist, RoundTripsAndOldEntriesStayPanels) {
    // Without a name, an address on the web is called by its host alone; port, path and query, and
    // with them the credentials, stay out of it.
    EXPECT_EQ(SavedSource::playlist({}, "https://lists.example:8443/get.php?username=u&password=p").name(),
              "lists.example");
    EXPECT_EQ(SavedSource::playlist("Mine", "http://x/a.m3u").name(), "Mine");

    // The guides, the offset, the last use and the trusted value are all filled in, so the
    // comparison after the round trip has something to check in each.
    const SavedSource playlist =
        SavedSource::playlist("Home", "http://x/a.m3u?token=t", {"http://g/1.xml"}, -1.5)
            .withLastUsed(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
            .trusting("AB:CD");
    const auto json = playlist.toJson();
    EXPECT_EQ(json["kind"], "playlist");
    const SavedSource back = SavedSource::fromJson(json);
    EXPECT_EQ(back, playlist);
    EXPECT_EQ(back.kind(), SavedSource::Kind::Playlist);
    EXPECT_EQ(back.playlistRecord().guideOffsetHours, -1.5);
    // For a playlist the secret is the whole address, since its query may hold a token; for a
    // panel it is the password.
    EXPECT_EQ(back.secret(), "http://x/a.m3u?token=t");
    // Renaming an entry keeps its identity, while a panel with the same address is a different
    // source.
    EXPECT_EQ(back.identity(), SavedSource::playlist("Other", "http://x/a.m3u?token=t").identity());
    EXPECT_NE(back.identity(), SavedSource::panel("Home", "http://x/a.m3u?token=t", "", "").identity());

    // This entry has no "kind" at all, and has to be read as a panel.
    const auto old = SavedSource::fromJson(
        nlohmann::ordered_json::parse(R"({"name":"n","url":"http://p","username":"u","password":"pw"})"));
    EXPECT_EQ(old.kind(), SavedSource::Kind::Panel);
    EXPECT_EQ(old.secret(), "pw");
    // The guides are a text where a list belongs, and the entry has no address either; it is
    // refused with an exception.
    EXPECT_THROW(SavedSource::fromJson(
                     nlohmann::ordered_json::parse(R"({"name":"n","kind":"playlist","guides":"x"})")),
                 OrvException);
}

// The playlist's address often carries credentials: the store seals it like a password.
TEST(SavedPlaylist, TheStoreSealsTheAddress) {
    QTemporaryDir dir;
    const std::string address = "http://lists.example/get.php?username=u&password=Sup3rSecretWord";
    {
        // The inner block destroys the storage and then its thread before the files are searched,
        // so the search sees them as the closed store leaves them.
        StoreThread thread{storeFilesIn(dir.path())};
        StorageService storage{thread};
        await(storage.saveSource(SavedSource::playlist("Home", address, {"http://g/1.xml"}, 2)));
        const auto entries = await(storage.getSavedSourceEntries());
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].source.kind(), SavedSource::Kind::Playlist);
        // Reading through the service gives the address back in the clear, so sealing is invisible
        // to callers.
        EXPECT_EQ(entries[0].source.secret(), address);
        EXPECT_EQ(entries[0].source.playlistRecord().guides, std::vector<std::string>{"http://g/1.xml"});
    }
    // Hidden files and subdirectories are included, so that the check does not depend on how the
    // store names or places its files.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched for the password, a word unusual enough not to turn up by
        // chance.
        EXPECT_FALSE(file.readAll().contains("Sup3rSecretWord")) << file.fileName().toStdString();
    }
}

// Reads a list produced by the test panel instead of one written by hand, so the panel's output
// and the reader are checked against each other.
TEST(PlaylistSource, TheDemoPanelsStandaloneListOpensWithCategoriesAndReplay) {
    PanelServer panel(liveOnlyPanel(10, 1));
    const auto source = opened(panel.baseUrl() + "/playlist.m3u");
    EXPECT_FALSE(await(source->liveCategories()).empty());
    // No guides were passed to opened(), so this one address comes from the list.
    EXPECT_EQ(source->guideAddresses(), std::vector<std::string>{panel.baseUrl() + "/epg.xml.gz"});
    const auto channels = await(source->liveChannels(std::nullopt));
    ASSERT_EQ(channels.size(), 10u);
    // Guards the loop below: if no channel had an archive, its replay checks would all be skipped
    // and the test would pass without them.
    bool replayed = false;
    for (const auto& ch : channels) {
        EXPECT_EQ(source->liveAddress(ch.streamId(), "ts").rfind(panel.baseUrl() + "/live/", 0), 0u);
        if (!ch.tvArchive())
            continue;
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-7200);
        // The programme began two hours ago. The length of 60 has to reach the address unchanged,
        // as duration=60.
        const std::string replay = source->catchupAddress(ch.streamId(), start, 60);
        EXPECT_EQ(replay.rfind(panel.baseUrl() + "/streaming/timeshift.php?", 0), 0u) << replay;
        EXPECT_NE(replay.find("&duration=60"), std::string::npos) << replay;
        replayed = true;
    }
    EXPECT_TRUE(replayed);
}
