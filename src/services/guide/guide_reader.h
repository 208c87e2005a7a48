#pragma once

// Reads an XMLTV guide as its bytes arrive: gzip is inflated on the fly, broken UTF-8 is
// mended, expat parses, and every channel and programme that the reading rules accept goes to a
// sink at once. Nothing of the document is kept beyond the element being read and the programmes
// without a stop time, which wait (within a bound) for the next start of their channel in time.

#include "core/errors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct GuideChannel {
    std::string key;         // trimmed, case-folded id: what programmes are matched by
    std::string id;          // the id as first written (trimmed)
    std::string displayName; // first <display-name>, trimmed; may be empty
};

struct GuideProgramme {
    std::string channelKey;
    std::string channelId;            // as written in this programme (trimmed)
    std::int64_t start = 0, stop = 0; // seconds since the Unix epoch
    std::string title, description;
};

class GuideSink {
public:
    virtual ~GuideSink() = default;
    virtual void channel(const GuideChannel& channel) = 0;
    // A programme that passed the reading rules. Of two with the same channel and start the sink
    // keeps the first one and counts the other as skipped.
    virtual void programme(const GuideProgramme& programme) = 0;
};

// Why a guide could not be read; the message is fit for the user.
class GuideException : public OrvException {
public:
    using OrvException::OrvException;
    std::string textForm() const override { return message(); }
};

struct GuideReaderStats {
    std::uint64_t compressedBytes = 0; // as received
    std::uint64_t bytes = 0;           // after inflating
    std::uint64_t channels = 0;        // <channel> elements read
    std::uint64_t programmes = 0;      // handed to the sink
    std::uint64_t skipped = 0;         // programmes left out by the rules
};

class GuideReader {
public:
    static constexpr std::uint64_t kDefaultSizeLimit = 2ull << 30; // 2 GB after inflating

    // `gzipDeclared`: the answer announced Content-Encoding gzip. A body starting with the gzip
    // magic is inflated either way.
    GuideReader(GuideSink& sink, std::uint64_t sizeLimit = kDefaultSizeLimit, bool gzipDeclared = false);
    ~GuideReader();
    GuideReader(const GuideReader&) = delete;
    GuideReader& operator=(const GuideReader&) = delete;

    // Throws GuideException when the bytes cannot be part of a guide.
    void feed(std::string_view bytes);
    // The document ended: throws GuideException when it is incomplete or was no guide.
    void finish();

    const GuideReaderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
