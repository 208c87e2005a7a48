#pragma once

// Downloading the panel's full guide and storing it, streamed from the network into the guide
// store. Runs on a worker thread: it owns its own network access and event loop there.

#include "services/guide/guide_reader.h"
#include "services/tls_trust.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// The guide size limit of the settings (ConfigSettings::guideLimitMb), in bytes.
std::uint64_t configuredGuideSizeLimit();

struct GuideIngestOptions {
    std::uint64_t sizeLimit = configuredGuideSizeLimit(); // after inflating
    std::chrono::milliseconds idleLimit{60000};           // a download that sends nothing this long fails
    std::optional<CertificatePin> pin;                    // the certificate pinned for the panel, if any
};

struct GuideIngestResult {
    std::int64_t channels = 0, programmes = 0, skipped = 0;
};

// Bytes received so far (as sent, compressed or not) and the announced length (-1 when unknown).
using GuideProgressCallback = std::function<void(std::int64_t received, std::int64_t total)>;

// Downloads `url` and, once the whole document has been read, makes it the guide at `guidePath`.
// On any failure (HTTP status other than 200, an empty or cut-short body, a document that is not
// a guide, the size limit, `cancel` set) the guide at `guidePath` stays as it was and a
// GuideException says why, never naming the address. Blocks the calling thread, which must not be
// the user-interface thread.
GuideIngestResult ingestGuide(const std::string& url, const std::string& guidePath,
                              const GuideIngestOptions& options = {},
                              const GuideProgressCallback& progress = {},
                              const std::atomic<bool>* cancel = nullptr);
