/*
 * Has ffmpeg make a small set of playable files in a cache folder, loads them whole and hands them
 * out as shared read-only strings. The constructor looks for two mark files and, when one is
 * missing, takes a file lock, builds in a working folder, moves the results into place and writes
 * the mark last. Afterwards the object is only read. The live playlist and the segment lookup
 * share no state: both work from the sequence number, which follows from the time alone. Subtitle
 * texts are built in code and need no files.
 */
#include "media.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Bump when the files change shape, so that old caches are made again.
constexpr const char* kReadyMark = "ready-v2";
constexpr const char* kTracksMark = "tracks-v1"; // the film with several tracks, made after the rest
constexpr int kPictures = 8;                     // posters and logos, each used by every eighth record

// Blocks until the encoder ends and throws for any result but exit status 0. `args` is a copy of
// its own because argv points into its strings, which must stay unchanged until execvp.
void runFfmpeg(std::vector<std::string> args) {
    // -nostdin keeps ffmpeg off the panel's terminal, and -y lets it overwrite files without a
    // question that nobody would answer.
    args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"});
    // Built before the fork so that the child allocates nothing: in a program with several threads
    // another one may hold the allocator's lock at that moment.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Read before the fork, for the child to compare with its parent later.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("ffmpeg could not be started");
    if (pid == 0) {
        // ffmpeg dies with the panel: a panel stopped while it makes its streams leaves no
        // encoder running on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl. The death signal would then never come,
        // so the child leaves by itself.
        if (getppid() != parent)
            _exit(127);
        // Arguments go straight to the program (no shell), so folder names cannot change the command.
        execvp("ffmpeg", argv.data());
        // Reached only when execvp fails; 127 is the shell's status for a command not found and is
        // reported below as ffmpeg not being installed. _exit skips the exit handlers and stream
        // buffers copied from the parent.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs, so the wait is taken
    // up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // WEXITSTATUS means something only after a normal exit, hence the WIFEXITED test before it; a
    // child killed by a signal also counts as failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(WIFEXITED(status) && WEXITSTATUS(status) == 127
                                     ? "ffmpeg is not installed"
                                     : "ffmpeg failed to make the demo streams");
}

// Holds the whole file in memory. Those who ask for it later share this one string, so serving a
// film does not copy it.
std::shared_ptr<const std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing demo media file " + path.filename().string());
    std::ostringstream data;
    data << in.rdbuf();
    return std::make_shared<const std::string>(data.str());
}

// The mark is written last, after each file has reached its final place. A run stopped before that
// leaves no mark, and the next one clears the working folder and starts again. That folder lies
// inside `dir` so that the renames stay within one file system.
void generate(const fs::path& dir) {
    const fs::path work = dir / "making";
    fs::remove_all(work);
    fs::create_directories(work / "hls");
    fs::create_directories(work / "images");
    // Source of the films and segments below, which copy its packets. At 10 frames a second
    // keyint=20 puts a key frame every 2 seconds, equal to kSegmentSeconds, and scenecut=0 adds
    // none in between; change these together.
    const std::string live = (work / "live.ts").string();
    // One encode: a test card with a running clock and a tone; a key frame every two seconds so
    // that the stream cuts into HLS segments without re-encoding.
    runFfmpeg({"-f",
               "lavfi",
               "-i",
               "testsrc2=size=320x180:rate=10",
               "-f",
               "lavfi",
               "-i",
               "sine=frequency=440:sample_rate=44100:beep_factor=4",
               "-t",
               std::to_string(DemoMedia::kLiveSeconds),
               "-c:v",
               "libx264",
               "-preset",
               "veryfast",
               "-crf",
               "30",
               "-tune",
               "zerolatency",
               "-pix_fmt",
               "yuv420p",
               "-x264-params",
               "keyint=20:min-keyint=20:scenecut=0",
               "-c:a",
               "aac",
               "-b:a",
               "48k",
               "-ac",
               "1",
               "-f",
               "mpegts",
               live});
    // aac_adtstoasc is needed because AAC in a transport stream carries ADTS headers, which MP4
    // does not use. +faststart moves the index to the front, so playing can begin before the whole
    // file is there.
    runFfmpeg({"-i", live, "-t", std::to_string(DemoMedia::kMovieSeconds), "-c", "copy", "-bsf:a",
               "aac_adtstoasc", "-movflags", "+faststart", (work / "movie.mp4").string()});
    runFfmpeg({"-i", live, "-t", std::to_string(DemoMedia::kMovieSeconds), "-c", "copy",
               (work / "movie.mkv").string()});
    // Takes the first 2 * 30 = 60 seconds, which gives seg0.ts to seg29.ts. The index.m3u8 written
    // beside them is not loaded, as livePlaylist() writes its own.
    runFfmpeg({"-i", live, "-t", std::to_string(DemoMedia::kSegmentSeconds * DemoMedia::kSegmentCount), "-c",
               "copy", "-f", "hls", "-hls_time", std::to_string(DemoMedia::kSegmentSeconds), "-hls_list_size",
               "0", "-hls_segment_filename", (work / "hls" / "seg%d.ts").string(),
               (work / "hls" / "index.m3u8").string()});
    // Posters and channel logos: frames of the moving test cards, each one different.
    runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=240x360:rate=1", "-frames:v", std::to_string(kPictures),
               "-q:v", "5", (work / "images" / "poster%d.jpg").string()});
    runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x160:rate=1", "-frames:v", std::to_string(kPictures),
               (work / "images" / "logo%d.png").string()});
    for (const char* name : {"live.ts", "movie.mp4", "movie.mkv"})
        fs::rename(work / name, dir / name);
    for (const char* sub : {"hls", "images"}) {
        // A rename replaces a file but not a folder with content, so an old folder has to go
        // first.
        fs::remove_all(dir / sub);
        fs::rename(work / sub, dir / sub);
    }
    fs::remove_all(work);
    std::ofstream(dir / kReadyMark) << "made by the demo panel\n";
}

// The embedded subtitle tracks of the tracks film, as SubRip for ffmpeg to mux.
std::string embeddedSubtitle(const std::string& greeting) {
    std::string out;
    int n = 1;
    // A cue every 6 seconds, each 4.5 seconds long. The first runs from 00:00:01,000 to
    // 00:00:05,500; the last starts at t = 175 and ends at 00:02:59,500, just inside the film's
    // 180 seconds.
    for (int t = 1; t < DemoMedia::kMovieSeconds; t += 6) {
        char timing[64];
        std::snprintf(timing, sizeof timing, "00:%02d:%02d,000 --> 00:%02d:%02d,500", t / 60, t % 60,
                      (t + 4) / 60, (t + 4) % 60);
        out += std::to_string(n++) + "\n" + timing + "\n" + greeting + " " + std::to_string(t) + "\n\n";
    }
    return out;
}

// Two audio languages (the card's tone in English, a higher one in Spanish) and two subtitle tracks,
// named as a film from a shop names them.
void generateTracksFilm(const fs::path& dir) {
    // A folder and a mark of its own let a cache that already holds the other files gain this film
    // without making them again. It reads movie.mp4 from `dir`, so generate() must have finished
    // before.
    const fs::path work = dir / "making-tracks";
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "en.srt") << embeddedSubtitle("English subtitle at");
    std::ofstream(work / "es.srt") << embeddedSubtitle("Subt\xC3\xADtulo en espa\xC3\xB1ol a los");
    // Inputs 0 to 3 are the film, the second tone and the two subtitle files, and the -map options
    // take them in that order. The tone has no end of its own, so -t is what stops the encode. The
    // zero dispositions leave both subtitle tracks without a default mark.
    runFfmpeg({"-i",
               (dir / "movie.mp4").string(),
               "-f",
               "lavfi",
               "-i",
               "sine=frequency=660:sample_rate=44100",
               "-i",
               (work / "en.srt").string(),
               "-i",
               (work / "es.srt").string(),
               "-map",
               "0:v",
               "-map",
               "0:a",
               "-map",
               "1:a",
               "-map",
               "2",
               "-map",
               "3",
               "-t",
               std::to_string(DemoMedia::kMovieSeconds),
               "-c:v",
               "copy",
               "-c:a:0",
               "copy",
               "-c:a:1",
               "aac",
               "-b:a:1",
               "48k",
               "-ac:a:1",
               "1",
               "-c:s",
               "srt",
               "-metadata:s:a:0",
               "language=eng",
               "-metadata:s:a:0",
               "title=English",
               "-metadata:s:a:1",
               "language=spa",
               "-metadata:s:a:1",
               "title=Espa\xC3\xB1ol",
               "-metadata:s:s:0",
               "language=eng",
               "-metadata:s:s:1",
               "language=spa",
               "-metadata:s:s:1",
               "title=Espa\xC3\xB1ol",
               "-disposition:s:0",
               "0",
               "-disposition:s:1",
               "0",
               (work / "tracks.mkv").string()});
    // The film moves into place before its mark is written, for the same reason as in generate().
    fs::rename(work / "tracks.mkv", dir / "tracks.mkv");
    fs::remove_all(work);
    std::ofstream(dir / kTracksMark) << "made by the demo panel\n";
}

} // namespace

DemoMedia::DemoMedia(std::string dir) : _dir(std::move(dir)) {
    const fs::path root(_dir);
    fs::create_directories(root);
    // A first look without the lock, so that a complete cache costs no waiting.
    if (!fs::exists(root / kReadyMark) || !fs::exists(root / kTracksMark)) {
        // Test programs running side by side share the cache: one makes it, the others wait.
        int lock = ::open((root / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
            throw std::runtime_error("cannot lock the demo media folder");
        // Blocks while another process holds the lock; an interrupted wait is repeated.
        while (flock(lock, LOCK_EX) < 0 && errno == EINTR) {
        }
        try {
            // Looked at again under the lock: a process that had to wait finds the marks written
            // by the other one and makes nothing. Closing the descriptor gives the lock back, on
            // the error path too.
            if (!fs::exists(root / kReadyMark))
                generate(root);
            if (!fs::exists(root / kTracksMark))
                generateTracksFilm(root);
        } catch (...) {
            ::close(lock);
            throw;
        }
        ::close(lock);
    }
    _liveTs = readFile(root / "live.ts");
    _movieMp4 = readFile(root / "movie.mp4");
    _movieMkv = readFile(root / "movie.mkv");
    _tracksFilm = readFile(root / "tracks.mkv");
    for (int i = 0; i < kSegmentCount; ++i)
        _segments.push_back(readFile(root / "hls" / ("seg" + std::to_string(i) + ".ts")));
    // ffmpeg numbers picture files from 1.
    for (int i = 1; i <= kPictures; ++i) {
        _posters.push_back(readFile(root / "images" / ("poster" + std::to_string(i) + ".jpg")));
        _logos.push_back(readFile(root / "images" / ("logo" + std::to_string(i) + ".png")));
    }
    _ready = true;
}

// The number wraps around the loaded segments: with 30 of them seg65.ts gives segment 5. A name
// that does not fit or a number too large for long long gives null.
DemoMedia::SharedText DemoMedia::hlsSegment(const std::string& name) const {
    // "segN.ts"
    if (name.size() < 7 || name.compare(0, 3, "seg") != 0)
        return nullptr;
    long long sequence = 0;
    try {
        // stoll reads the digits and stops at the dot. It throws when there are no digits or the
        // value overflows.
        sequence = std::stoll(name.substr(3));
    } catch (...) {
        return nullptr;
    }
    if (sequence < 0 || _segments.empty())
        return nullptr;
    return _segments[std::size_t(sequence % (long long)_segments.size())];
}

std::string DemoMedia::livePlaylist(const std::string& segmentPrefix, long long nowMs) const {
    constexpr int kWindow = 5;
    // Counts the 2-second slots since the epoch. At nowMs = 124000 the current slot is 62 and the
    // window covers 58 to 62, with 58 / 30 = 1 restart before it and a discontinuity tag in front
    // of 60.
    const long long current = nowMs / (kSegmentSeconds * 1000LL);
    const long long first = std::max(0LL, current - kWindow + 1);
    const long long count = (long long)_segments.size();
    // Each time the loop starts over the timestamps jump back: a discontinuity.
    const long long discontinuitiesBefore = count ? first / count : 0;
    std::string out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(kSegmentSeconds) +
                      "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) +
                      "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(discontinuitiesBefore) + "\n";
    for (long long seq = first; seq <= current; ++seq) {
        // A restart that falls on the first entry is already counted in the header (first = 60
        // gives 60 / 30 = 2), so a tag there would count it twice.
        if (seq != first && count && seq % count == 0)
            out += "#EXT-X-DISCONTINUITY\n";
        // The name carries the running number, not the wrapped one, so each address in the window
        // is new to the player; hlsSegment() does the wrapping.
        out += "#EXTINF:" + std::to_string(kSegmentSeconds) + ".000,\n" + segmentPrefix + "seg" +
               std::to_string(seq) + ".ts\n";
    }
    return out;
}

std::string DemoMedia::subtitleText(bool vtt, const std::string& languageCode) {
    struct Cue {
        int start, end;
        std::string text;
    };
    std::vector<Cue> cues = {
        {1, 4, "Hello from the Orv demo panel [" + languageCode + "]"},
        {5, 8, "Café, pão e açúcar — à la française"},
        {10, 14, "<i>A cue on two lines,</i>\nthe second one here"},
    };
    // Adds cues at 20, 40 and so on up to 160, as 180 is no longer below the film's length.
    for (int t = 20; t < kMovieSeconds; t += 20)
        cues.push_back({t, t + 4, "Test card at " + std::to_string(t) + " seconds"});
    // WebVTT puts a dot before the milliseconds and SubRip a comma: 75 seconds give 00:01:15.000
    // or 00:01:15,000.
    auto stamp = [vtt](int s) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%c000", s / 3600, s / 60 % 60, s % 60, vtt ? '.' : ',');
        return std::string(buf);
    };
    std::string out = vtt ? "WEBVTT\n\n" : "";
    int n = 1;
    for (const auto& c : cues) {
        out += std::to_string(n++) + "\n" + stamp(c.start) + " --> " + stamp(c.end) + "\n" + c.text + "\n\n";
    }
    return out;
}

std::optional<DemoMedia::SubtitleFile> DemoMedia::awkwardSubtitle(const std::string& name) {
    if (name == "utf8_plain")
        return SubtitleFile{"application/x-subrip",
                            "00:00:01,000 --> 00:00:05,000\n{\\an8}Caf\xC3\xA9 at the top \xE2\x80\x94 "
                            "\xE6\x97\xA5\xE6\x9C\xAC\n\n"
                            "00:00:06,000 --> 00:00:10,000\nTom &amp; Jerry &lt;3\n\n"
                            "00:00:11,000 --> 00:00:15,000\n<i>Back at the bottom</i>\n"};
    // The text is split because a hex escape swallows each hex digit after it: "\x93" followed
    // directly by "Caf" would be read as one number. In Windows-1252, 93 and 94 are curly quotes
    // and 80 is the euro sign.
    if (name == "cp1252")
        return SubtitleFile{"text/plain", "1\r00:00:01,000 --> 00:00:05,000\r\x93"
                                          "Caf\xE9"
                                          "\x94, na\xEFve \x80"
                                          "5\r\r"
                                          "2\r00:00:06,000 --> 00:00:10,000\rSecond line\r"};
    if (name == "utf16") {
        const std::u16string text = u"1\r\n00:00:01,000 --> 00:00:05,000 X1:40 X2:600 Y1:20 "
                                    u"Y2:50\r\n\u00C4rger \u00FCber \u00D6l\r\n  \r\n"
                                    u"2\r\n00:00:06,000 --> 00:00:10,000\r\nZweite Zeile\r\n";
        // FF FE is the byte order mark of little-endian UTF-16, and each unit follows with its low
        // byte first, so U+00C4 becomes C4 00.
        std::string body = "\xFF\xFE";
        for (const char16_t c : text) {
            body.push_back(char(c & 0xFF));
            body.push_back(char(c >> 8));
        }
        return SubtitleFile{"text/plain", body};
    }
    if (name == "styled")
        return SubtitleFile{
            "text/vtt",
            "WEBVTT - styled\nKind: captions\n\nNOTE written by hand\n\nSTYLE\n::cue { color: yellow }\n\n"
            "intro\n00:00:01.000 --> 00:00:05.000 line:0 align:center\n<v Narrator>At the top</v> &amp; "
            "more\n"
            "00:00:06.000 --> 00:00:10.000\n<c.loud>Voices</c> and <lang es>idiomas</lang>\n"};
    // The subtitle route takes this as a sign that the name is a language code and uses
    // subtitleText() instead.
    return std::nullopt;
}
