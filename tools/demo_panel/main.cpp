// orv-demo-panel: serves the demo catalogue, configuration document and streams on 127.0.0.1
// until it is stopped.

#include "panel_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <string>

namespace {

// Ends the process with status 2, for --help as well, so callers need no way back after it. A null
// message prints the help text alone.
[[noreturn]] void usage(const char* message) {
    if (message)
        std::cerr << "orv-demo-panel: " << message << "\n";
    std::cerr
        << "usage: orv-demo-panel [--port N] [--port-file FILE] [--seed N] [--channels N --movies N --series "
           "N]\n"
           "                      [--username U --password P] [--media-dir DIR] [--live-category-sizes "
           "N,N,...]\n"
           "                      [--guide-days N] [--guide-gzip none|header|raw]\n"
           "Streams are made once with ffmpeg into DIR and served from there; without it none are served.\n";
    std::exit(2);
}

// strtoll stops at the first character it cannot use, so the text counts only when that is the
// terminator: "80" gives 80, while "80x", "-1" and an empty text end in usage().
long long number(const char* text, const char* flag) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || v < 0)
        usage((std::string(flag) + " needs a non-negative number").c_str());
    return v;
}

} // namespace

int main(int argc, char** argv) {
    PanelOptions options;
    options.mediaInBackground = true; // the panel answers at once; streams follow when made
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h")
            usage(nullptr);
        // Apart from help, each flag takes the next argument as its value, whatever that looks
        // like. This test runs before the flag's name is looked at, so an unknown option in last
        // place is reported as lacking a value.
        if (i + 1 >= argc)
            usage((flag + " needs a value").c_str());
        const char* value = argv[++i];
        if (flag == "--port")
            options.port = int(number(value, "--port"));
        else if (flag == "--port-file")
            portFile = value;
        else if (flag == "--seed")
            options.seed = std::uint64_t(number(value, "--seed"));
        else if (flag == "--channels")
            options.channels = int(number(value, "--channels"));
        else if (flag == "--movies")
            options.movies = int(number(value, "--movies"));
        else if (flag == "--series")
            options.series = int(number(value, "--series"));
        else if (flag == "--username")
            options.username = value;
        else if (flag == "--password")
            options.password = value;
        else if (flag == "--media-dir")
            options.mediaDir = value;
        else if (flag == "--guide-days")
            options.guideDays = int(number(value, "--guide-days"));
        else if (flag == "--guide-gzip") {
            const std::string form = value;
            if (form == "none")
                options.guideCompression = PanelOptions::GuideCompression::None;
            else if (form == "header")
                options.guideCompression = PanelOptions::GuideCompression::ContentEncoding;
            else if (form == "raw")
                options.guideCompression = PanelOptions::GuideCompression::RawGzip;
            else
                usage("--guide-gzip takes none, header or raw");
        } else if (flag == "--live-category-sizes") {
            // The first live categories hold exactly these many channels, in order (e.g. 20000,300).
            std::string list = value;
            // The test is <= so that an empty item at the end is seen too: "20," reaches number()
            // with an empty text and ends in usage(). For "20000,300" `at` goes 0, 6, 10 and stops
            // past the size of 9.
            for (std::size_t at = 0; at <= list.size();) {
                std::size_t comma = list.find(',', at);
                if (comma == std::string::npos)
                    comma = list.size();
                options.leadingLiveCategorySizes.push_back(
                    int(number(list.substr(at, comma - at).c_str(), "--live-category-sizes")));
                at = comma + 1;
            }
        } else
            usage(("unknown option " + flag).c_str());
    }

    // The stop signals are blocked before the server's threads exist (they inherit the mask) and
    // taken here with sigwait, so a stop is never missed.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        // The constructor throws when the port cannot be taken, which ends in status 1 below. The
        // server lives inside the try block, so leaving the loop destroys it, and with that stops
        // and joins it, before main returns 0.
        PanelServer server(options);
        std::cout << "Demo panel on " << server.baseUrl() << "\n"
                  << "Configuration document: " << server.configBaseUrl() << " (project "
                  << PanelServer::configProject << ")\n"
                  << (options.mediaDir.empty() ? std::string("No streams (no --media-dir)")
                                               : "Streams from " + options.mediaDir)
                  << std::endl;
        // The port is asked of the server and not of the options, because with --port 0 the system
        // chooses it.
        if (!portFile.empty()) {
            // Written whole under another name, then renamed, so a reader never sees half a number.
            const std::string temporary = portFile + ".tmp";
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before the rename.
            std::ofstream(temporary) << server.port() << "\n";
            std::rename(temporary.c_str(), portFile.c_str());
        }
        // Makes sure that the outcome of the stream making is printed once and not every second.
        bool told = false;
        for (;;) {
            timespec second{1, 0};
            // Gives the signal's number, or -1 when a second passes without one. The time limit is
            // needed because the thread that makes the streams does not wake this one; its result
            // is polled below.
            if (sigtimedwait(&stopSignals, nullptr, &second) > 0)
                break;
            // Without a media folder neither branch comes true, and the loop just waits for a
            // signal.
            if (!told && server.mediaReady()) {
                std::cout << "Streams ready" << std::endl;
                told = true;
            } else if (!told && !server.mediaFailure().empty()) {
                std::cerr << "orv-demo-panel: no streams: " << server.mediaFailure() << std::endl;
                told = true;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "orv-demo-panel: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
