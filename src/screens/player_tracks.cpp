/*
 * Keeps the track list the player last reported and turns it into what the picker shows. An update
 * replaces the list, choices() merges it with the panel's subtitle files into one ordered list
 * with the entries in effect marked, and initialChoice() finds the starting entry in that list.
 * Entries cross to QML and back as variant maps. Remembered languages go through an optional
 * store, without which nothing is loaded or kept.
 */
#include "screens/player_tracks.h"

#include <algorithm>

namespace {
// The coroutine owns a reference to the store, so the load can finish even if the PlayerTracks
// that began it is gone.
QCoro::Task<TrackLanguages> loadFrom(std::shared_ptr<TrackLanguageStore> store) {
    co_return co_await store->load();
}
QCoro::Task<TrackLanguages> nothing() {
    co_return TrackLanguages{};
}
} // namespace

namespace {
// Indexed by the value of TrackChoice::Kind: the order must follow the enum, and a new kind needs
// a name here and a higher bound in fromVariant.
const char* const kindNames[] = {"audio", "off", "embedded", "panel"};
}

QVariantMap TrackChoice::toVariant() const {
    return {{QStringLiteral("section"), isSubtitle() ? QStringLiteral("subtitles") : QStringLiteral("audio")},
            {QStringLiteral("label"), QString::fromStdString(label)},
            {QStringLiteral("marked"), marked},
            {QStringLiteral("kind"), QString::fromLatin1(kindNames[int(kind)])},
            {QStringLiteral("id"), id}};
}

// An unknown or missing kind leaves the default, subtitlesOff. "section" is not read back, since
// it follows from the kind.
TrackChoice TrackChoice::fromVariant(const QVariantMap& map) {
    TrackChoice choice;
    const QString kind = map.value(QStringLiteral("kind")).toString();
    for (int i = 0; i < 4; ++i)
        if (kind == QLatin1String(kindNames[i]))
            choice.kind = Kind(i);
    choice.id = map.value(QStringLiteral("id")).toLongLong();
    choice.label = map.value(QStringLiteral("label")).toString().toStdString();
    choice.marked = map.value(QStringLiteral("marked")).toBool();
    return choice;
}

// The comparison covers the selected flags too if MediaTrack's equality does, so false means the
// caller has nothing to refresh.
bool PlayerTracks::update(std::vector<MediaTrack> tracks) {
    if (tracks == _tracks)
        return false;
    _tracks = std::move(tracks);
    return true;
}

// The pointer goes into the stored list and is valid only until the next update() or clear().
const MediaTrack* PlayerTracks::find(MediaTrackKind kind, long long id) const {
    for (const auto& track : _tracks)
        if (track.kind == kind && track.id == id)
            return &track;
    return nullptr;
}

QVariantList PlayerTracks::list(MediaTrackKind kind) const {
    QVariantList list;
    for (const auto& track : _tracks)
        if (track.kind == kind)
            list.append(QVariantMap{{QStringLiteral("id"), track.id},
                                    {QStringLiteral("label"), QString::fromStdString(track.label())},
                                    {QStringLiteral("selected"), track.selected}});
    return list;
}

bool PlayerTracks::embeddedSubtitleOn() const {
    return std::any_of(_tracks.begin(), _tracks.end(),
                       [](const MediaTrack& t) { return t.kind == MediaTrackKind::subtitle && t.selected; });
}

bool PlayerTracks::hasChoices(bool panelSubtitles) const {
    const auto audio = std::count_if(_tracks.begin(), _tracks.end(),
                                     [](const MediaTrack& t) { return t.kind == MediaTrackKind::audio; });
    // The last test is true when any track is not audio: one audio and one subtitle track give 2 >
    // 1, while a single audio track gives 1 > 1 and no choice.
    return panelSubtitles || audio > 1 || _tracks.size() > size_t(audio);
}

std::vector<TrackChoice> PlayerTracks::choices(const std::vector<SubtitleTrack>& panel,
                                               int panelIndex) const {
    using Kind = TrackChoice::Kind;
    std::vector<TrackChoice> out;
    const auto audio = std::count_if(_tracks.begin(), _tracks.end(),
                                     [](const MediaTrack& t) { return t.kind == MediaTrackKind::audio; });
    if (audio > 1)
        for (const auto& track : _tracks)
            if (track.kind == MediaTrackKind::audio)
                out.push_back({Kind::audio, track.id, track.label(), track.selected});
    // An index outside the panel's list counts as no panel file, so "Off" can still be marked.
    const bool panelOn = panelIndex >= 0 && panelIndex < int(panel.size());
    out.push_back({Kind::subtitlesOff, 0, "Off", !panelOn && !embeddedSubtitleOn()});
    for (const auto& track : _tracks)
        if (track.kind == MediaTrackKind::subtitle)
            out.push_back({Kind::embeddedSubtitle, track.id, track.label(), track.selected});
    // The id is the position in `panel`, so it has meaning only against the same list.
    for (size_t i = 0; i < panel.size(); ++i)
        out.push_back(
            {Kind::panelSubtitle, (long long)i, panel[i].language(), panelOn && int(i) == panelIndex});
    return out;
}

// The index counts the audio entries as well: with two audio tracks and subtitles off, "Off" is
// third and the result is 2. An empty list also gives 0.
int PlayerTracks::initialChoice(const std::vector<TrackChoice>& choices) {
    const auto it = std::find_if(choices.begin(), choices.end(),
                                 [](const TrackChoice& c) { return c.isSubtitle() && c.marked; });
    return it == choices.end() ? 0 : int(it - choices.begin());
}

QCoro::Task<TrackLanguages> PlayerTracks::preferred() const {
    return _languages ? loadFrom(_languages) : nothing();
}

// An empty language is not passed on, so choosing an untagged track leaves the earlier preference
// standing.
void PlayerTracks::remember(MediaTrackKind kind, const std::string& language) const {
    if (_languages && !language.empty())
        _languages->remember(kind, language);
}
