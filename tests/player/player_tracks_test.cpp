// The file's own tracks, the picker's entries and the languages remembered for the next film.
#include "player/stored_track_languages.h"
#include "player_fakes.h"
#include "screens/player_tracks.h"
#include "services/store_thread.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
MediaTrack track(MediaTrackKind kind, long long id, std::string language, std::string title, bool selected) {
    return {kind, id, std::move(language), std::move(title), selected};
}
// "label*" for the marked entries, in the picker's order.
std::vector<std::string> shown(const std::vector<TrackChoice>& choices) {
    std::vector<std::string> out;
    for (const auto& c : choices)
        out.push_back(c.label + (c.marked ? "*" : ""));
    return out;
}
const std::vector<SubtitleTrack> panel = {{"English", "http://p/en.srt"}, {"French", "http://p/fr.srt"}};
} // namespace

TEST(PlayerTracks, ThePickersEntriesInOrderWithTheChoiceInEffectMarked) {
    PlayerTracks tracks(nullptr);
    EXPECT_TRUE(tracks.update({track(MediaTrackKind::audio, 1, "eng", "English", false),
                               track(MediaTrackKind::audio, 2, "spa", "", true),
                               track(MediaTrackKind::subtitle, 1, "", "", false),
                               track(MediaTrackKind::subtitle, 2, "spa", "Forced", false)}));
    EXPECT_FALSE(tracks.update(tracks.all())); // the same list is no change

    // The audio track playing is marked; with no subtitles on, "Off" is, and the focus starts there.
    auto choices = tracks.choices(panel, -1);
    EXPECT_EQ(shown(choices), (std::vector<std::string>{"English (eng)", "spa*", "Off*", "Track 1",
                                                        "Forced (spa)", "English", "French"}));
    EXPECT_EQ(PlayerTracks::initialChoice(choices), 2);
    // A panel file shown: it is marked, "Off" is not, and the focus starts on it.
    choices = tracks.choices(panel, 1);
    EXPECT_EQ(shown(choices)[2], "Off");
    EXPECT_EQ(shown(choices)[6], "French*");
    EXPECT_EQ(PlayerTracks::initialChoice(choices), 6);
    // An embedded track selected.
    auto selected = tracks.all();
    selected[3].selected = true;
    tracks.update(selected);
    choices = tracks.choices(panel, -1);
    EXPECT_EQ(shown(choices)[4], "Forced (spa)*");
    EXPECT_EQ(PlayerTracks::initialChoice(choices), 4);

    // Each entry goes to QML and comes back as what it chooses.
    for (const TrackChoice& c : choices)
        EXPECT_EQ(TrackChoice::fromVariant(c.toVariant()), c) << c.label;
    EXPECT_EQ(choices[0].toVariant().value("section").toString(), "audio");
    EXPECT_EQ(choices[2].toVariant().value("section").toString(), "subtitles");

    // One audio track is no choice: the audio section is left out.
    tracks.update({track(MediaTrackKind::audio, 1, "", "", true)});
    EXPECT_FALSE(tracks.hasChoices(false));
    EXPECT_TRUE(tracks.hasChoices(true));
    EXPECT_EQ(shown(tracks.choices({}, -1)), std::vector<std::string>{"Off*"});
    EXPECT_EQ(PlayerTracks::initialChoice({}), 0);
}

TEST(PlayerTracks, ChoosingFromThePickerSwitchesWhatItNames) {
    PlayerPage env;
    env.subtitleFiles["http://p/fr.srt"] = []() -> QCoro::Task<std::vector<SubtitleCue>> { co_return {}; };
    auto page = env.open("http://panel/movie/u/p/1.mp4", false, panel);
    VideoPlayerValue value = env.player().current;
    value.tracks = {track(MediaTrackKind::audio, 1, "eng", "", true),
                    track(MediaTrackKind::audio, 2, "spa", "", false),
                    track(MediaTrackKind::subtitle, 1, "deu", "", false)};
    env.player().report(value);
    const QVariantList choices = page->trackChoices();
    ASSERT_EQ(choices.size(), 6); // eng, spa, Off, deu, English, French
    EXPECT_EQ(page->initialTrackChoice(), 2);

    page->chooseTrack(choices[1].toMap());
    page->chooseTrack(choices[3].toMap());
    EXPECT_EQ(env.player().selections, (std::vector<std::pair<MediaTrackKind, long long>>{
                                           {MediaTrackKind::audio, 2}, {MediaTrackKind::subtitle, 1}}));
    EXPECT_EQ(env.languages->stored.audio, "spa");
    EXPECT_EQ(env.languages->stored.subtitle, "deu");
    page->chooseTrack(choices[5].toMap()); // the panel's French file replaces the embedded track
    EXPECT_EQ(page->subtitleIndex(), 1);
    EXPECT_EQ(env.player().selections.back(), (std::pair{MediaTrackKind::subtitle, 0LL}));
    EXPECT_EQ(page->initialTrackChoice(), 5);
    page->chooseTrack(choices[2].toMap()); // Off
    EXPECT_FALSE(page->subtitlesOn());
}

// The languages go through the store's thread, as every other preference does: one kind's choice
// leaves the other's, and a read after a write sees it.
TEST(PlayerTracks, RememberedLanguagesAreKeptInTheStoreThroughItsThread) {
    QTemporaryDir dir;
    StoreThread thread(storeFilesIn(dir.path()));
    StoredTrackLanguages languages(thread);
    TrackLanguages none = await(languages.load());
    EXPECT_EQ(none.audio, "");
    EXPECT_EQ(none.subtitle, "");

    languages.remember(MediaTrackKind::audio, "spa");
    languages.remember(MediaTrackKind::subtitle, "no");
    languages.remember(MediaTrackKind::audio, "eng");
    const TrackLanguages read = await(languages.load());
    EXPECT_EQ(read.audio, "eng");
    EXPECT_EQ(read.subtitle, "no");
    EXPECT_EQ(thread.getString(StoredTrackLanguages::subtitleKey).result(), "no");

    // The tracks' own rule: a track without a language changes no preference.
    PlayerTracks tracks(std::make_shared<StoredTrackLanguages>(thread));
    tracks.remember(MediaTrackKind::subtitle, "");
    EXPECT_EQ(await(tracks.preferred()).subtitle, "no");
}
