#include "media.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Bump when the files change shape, so that old caches are made again.
constexpr const char* kReadyMark = "ready-v1";

void runFfmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Arguments go straight to the program (no shell), so folder names cannot change the command.
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("ffmpeg could not be started");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg failed to make the demo streams");
}

std::shared_ptr<const std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing demo media file " + path.filename().string());
    std::ostringstream data;
    data << in.rdbuf();
    return std::make_shared<const std::string>(data.str());
}

void generate(const fs::path& dir)
{
    const fs::path work = dir / "making";
    fs::remove_all(work);
    fs::create_directories(work / "hls");
    const std::string live = (work / "live.ts").string();
    // One encode: a test card with a running clock and a tone; a key frame every two seconds so
    // that the stream cuts into HLS segments without re-encoding.
    runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=10", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=44100:beep_factor=4", "-t", std::to_string(DemoMedia::kLiveSeconds),
               "-c:v", "libx264", "-preset", "veryfast", "-crf", "30", "-tune", "zerolatency", "-pix_fmt", "yuv420p", "-x264-params",
               "keyint=20:min-keyint=20:scenecut=0", "-c:a", "aac", "-b:a", "48k", "-ac", "1", "-f", "mpegts", live});
    runFfmpeg({"-i", live, "-t", std::to_string(DemoMedia::kMovieSeconds), "-c", "copy", "-bsf:a", "aac_adtstoasc",
               "-movflags", "+faststart", (work / "movie.mp4").string()});
    runFfmpeg({"-i", live, "-t", std::to_string(DemoMedia::kMovieSeconds), "-c", "copy", (work / "movie.mkv").string()});
    runFfmpeg({"-i", live, "-t", std::to_string(DemoMedia::kSegmentSeconds * DemoMedia::kSegmentCount), "-c", "copy",
               "-f", "hls", "-hls_time", std::to_string(DemoMedia::kSegmentSeconds), "-hls_list_size", "0",
               "-hls_segment_filename", (work / "hls" / "seg%d.ts").string(), (work / "hls" / "index.m3u8").string()});
    for (const char* name : {"live.ts", "movie.mp4", "movie.mkv"})
        fs::rename(work / name, dir / name);
    fs::remove_all(dir / "hls");
    fs::rename(work / "hls", dir / "hls");
    fs::remove_all(work);
    std::ofstream(dir / kReadyMark) << "made by the demo panel\n";
}

} // namespace

DemoMedia::DemoMedia(std::string dir) : _dir(std::move(dir))
{
    const fs::path root(_dir);
    fs::create_directories(root);
    if (!fs::exists(root / kReadyMark)) {
        // Test programs running side by side share the cache: one makes it, the others wait.
        int lock = ::open((root / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
            throw std::runtime_error("cannot lock the demo media folder");
        while (flock(lock, LOCK_EX) < 0 && errno == EINTR) {
        }
        try {
            if (!fs::exists(root / kReadyMark))
                generate(root);
        } catch (...) {
            ::close(lock);
            throw;
        }
        ::close(lock);
    }
    _liveTs = readFile(root / "live.ts");
    _movieMp4 = readFile(root / "movie.mp4");
    _movieMkv = readFile(root / "movie.mkv");
    for (int i = 0; i < kSegmentCount; ++i)
        _segments.push_back(readFile(root / "hls" / ("seg" + std::to_string(i) + ".ts")));
    _ready = true;
}

DemoMedia::SharedText DemoMedia::hlsSegment(const std::string& name) const
{
    // "segN.ts"
    if (name.size() < 7 || name.compare(0, 3, "seg") != 0)
        return nullptr;
    long long sequence = 0;
    try {
        sequence = std::stoll(name.substr(3));
    } catch (...) {
        return nullptr;
    }
    if (sequence < 0 || _segments.empty())
        return nullptr;
    return _segments[std::size_t(sequence % (long long)_segments.size())];
}

std::string DemoMedia::livePlaylist(const std::string& segmentPrefix, long long nowMs) const
{
    constexpr int kWindow = 5;
    const long long current = nowMs / (kSegmentSeconds * 1000LL);
    const long long first = std::max(0LL, current - kWindow + 1);
    const long long count = (long long)_segments.size();
    // Each time the loop starts over the timestamps jump back: a discontinuity.
    const long long discontinuitiesBefore = count ? first / count : 0;
    std::string out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(kSegmentSeconds) +
                      "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) +
                      "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(discontinuitiesBefore) + "\n";
    for (long long seq = first; seq <= current; ++seq) {
        if (seq != first && count && seq % count == 0)
            out += "#EXT-X-DISCONTINUITY\n";
        out += "#EXTINF:" + std::to_string(kSegmentSeconds) + ".000,\n" + segmentPrefix + "seg" + std::to_string(seq) + ".ts\n";
    }
    return out;
}

std::string DemoMedia::subtitleText(bool vtt, const std::string& languageCode)
{
    struct Cue {
        int start, end;
        std::string text;
    };
    std::vector<Cue> cues = {
        {1, 4, "Hello from the Orv demo panel [" + languageCode + "]"},
        {5, 8, "Café, pão e açúcar — à la française"},
        {10, 14, "<i>A cue on two lines,</i>\nthe second one here"},
    };
    for (int t = 20; t < kMovieSeconds; t += 20)
        cues.push_back({t, t + 4, "Test card at " + std::to_string(t) + " seconds"});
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
