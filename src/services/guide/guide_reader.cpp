#include "services/guide/guide_reader.h"

#include "services/guide/guide_text.h"
#include "services/guide/guide_time.h"

#include <expat.h>
#include <zlib.h>

#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

constexpr std::size_t kSniffSize = 1024; // bytes looked at for the XML declaration
constexpr std::size_t kInflateChunk = 256 * 1024;
constexpr std::size_t kMaxFieldBytes = 64 * 1024; // longer titles or descriptions are cut
// Programmes waiting for their stop hold at most this much text; beyond it, one without stop is
// skipped, so a document cannot grow the reader's memory with them.
constexpr std::size_t kMaxWaitingBytes = 16 << 20;

enum class Field { None, DisplayName, Title, Description };

} // namespace

struct GuideReader::Impl {
    GuideSink& sink;
    const std::uint64_t sizeLimit;
    bool gzipDeclared;
    GuideReaderStats stats;

    // Inflating.
    bool decided = false; // whether the body is gzip is known
    bool gzip = false;
    bool inflateOpen = false;
    bool inflateEnded = false; // the last gzip member ended exactly
    z_stream zs{};
    std::string inflated;
    std::string firstBytes; // body bytes held until the gzip magic can be seen

    // Encoding: mended as UTF-8 unless the document declares another encoding.
    bool encodingKnown = false;
    bool mend = true;
    std::string sniffed; // text held until the XML declaration has been seen
    guide_text::Utf8Mender mender;
    std::string mended;

    // Parsing.
    XML_Parser parser = nullptr;
    std::exception_ptr failure;
    int depth = 0;
    bool sawRoot = false;
    enum class Element { None, Channel, Programme } element = Element::None;
    Field field = Field::None;
    int fieldDepth = 0;
    std::string text;
    bool haveDisplayName = false, haveTitle = false, haveDescription = false;
    GuideChannel channel;
    std::string programmeChannel, startText, stopText;
    bool hasStop = false;
    GuideProgramme programme;

    // A programme without stop ends where the next programme of its channel in time starts,
    // which only the whole document can tell: it waits, by channel and start, with the earliest
    // later start seen so far. Beside it waits the first programme of the same start that has a
    // stop of its own, which takes its place when it finds no end.
    struct Waiting {
        GuideProgramme programme;
        std::optional<std::int64_t> next;
        std::optional<GuideProgramme> fallback;
    };
    std::unordered_map<std::string, std::map<std::int64_t, Waiting>> waitingForStop; // by channel key
    std::size_t waitingBytes = 0;

    static std::size_t textSize(const GuideProgramme& p) {
        return sizeof(GuideProgramme) + p.title.size() + p.description.size() + p.channelKey.size() +
               p.channelId.size();
    }

    Impl(GuideSink& s, std::uint64_t limit, bool declared)
        : sink(s), sizeLimit(limit), gzipDeclared(declared) {
        parser = XML_ParserCreate(nullptr);
        if (!parser)
            throw GuideException("Out of memory for the guide reader");
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Impl::onStart, &Impl::onEnd);
        XML_SetCharacterDataHandler(parser, &Impl::onText);
        // Entities declared by the document are refused: that rules out expansion bombs and
        // external entities alike. Nothing a DOCTYPE names is ever read.
        XML_SetEntityDeclHandler(parser, &Impl::onEntityDeclaration);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~Impl() {
        if (parser)
            XML_ParserFree(parser);
        if (inflateOpen)
            inflateEnd(&zs);
    }

    [[noreturn]] void fail(const std::string& message) { throw GuideException(message); }

    void stop(std::exception_ptr error) {
        if (!failure)
            failure = error;
        XML_StopParser(parser, XML_FALSE);
    }

    // --- bytes in ----------------------------------------------------------------------------

    void feed(std::string_view bytes) {
        stats.compressedBytes += bytes.size();
        if (!decided) {
            firstBytes.append(bytes);
            if (firstBytes.size() < 2)
                return;
            decide();
            std::string held;
            held.swap(firstBytes);
            route(held);
            return;
        }
        route(bytes);
    }

    void decide() {
        decided = true;
        gzip = gzipDeclared || (firstBytes.size() >= 2 && static_cast<unsigned char>(firstBytes[0]) == 0x1F &&
                                static_cast<unsigned char>(firstBytes[1]) == 0x8B);
        if (gzip) {
            // 15 + 32: a gzip or zlib header, detected automatically.
            if (inflateInit2(&zs, 15 + 32) != Z_OK)
                fail("Out of memory for inflating the guide");
            inflateOpen = true;
        }
    }

    void route(std::string_view bytes) {
        if (gzip)
            inflateBytes(bytes);
        else
            text_in(bytes);
    }

    void inflateBytes(std::string_view bytes) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        zs.avail_in = uInt(bytes.size());
        while (zs.avail_in > 0) {
            if (inflateEnded) {
                // Another gzip member follows (concatenated files are one stream).
                inflateReset(&zs);
                inflateEnded = false;
            }
            inflated.resize(kInflateChunk);
            zs.next_out = reinterpret_cast<Bytef*>(inflated.data());
            zs.avail_out = uInt(inflated.size());
            const int result = inflate(&zs, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                fail("The guide's compressed data is damaged");
            inflated.resize(inflated.size() - zs.avail_out);
            if (result == Z_STREAM_END)
                inflateEnded = true;
            text_in(inflated);
            if (result == Z_BUF_ERROR)
                break; // no progress possible: all input taken
        }
    }

    // The document's own bytes.
    void text_in(std::string_view bytes) {
        stats.bytes += bytes.size();
        if (stats.bytes > sizeLimit)
            fail("The guide is larger than the limit of " + std::to_string(sizeLimit / (1024 * 1024)) +
                 " MB");
        if (!encodingKnown) {
            sniffed.append(bytes);
            if (!declarationSeen())
                return;
            decideEncoding();
            std::string held;
            held.swap(sniffed);
            parseText(held);
            return;
        }
        parseText(bytes);
    }

    // Enough of the start is held to know the encoding: the XML declaration has ended, or
    // there is none.
    bool declarationSeen() const {
        const std::string_view head(sniffed);
        const std::size_t bom = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        if (head.size() < bom + 5)
            return false;
        if (head.compare(bom, 5, "<?xml") != 0)
            return true;
        return head.find("?>") != std::string_view::npos || head.size() >= kSniffSize;
    }

    // Mends as UTF-8 unless a byte order mark or the XML declaration names another encoding,
    // which expat then reads itself.
    void decideEncoding() {
        encodingKnown = true;
        const std::string_view head(sniffed);
        if (head.size() >= 2 &&
            ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'))) {
            mend = false;
            return;
        }
        const std::size_t bom = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        if (head.compare(bom, 5, "<?xml") != 0)
            return;
        const std::size_t end = head.find("?>");
        const std::string_view declaration = head.substr(0, end);
        const std::size_t at = declaration.find("encoding");
        if (at == std::string_view::npos)
            return;
        std::size_t quote = declaration.find_first_of("\"'", at);
        if (quote == std::string_view::npos)
            return;
        const std::size_t close = declaration.find(declaration[quote], quote + 1);
        if (close == std::string_view::npos)
            return;
        const std::string name = guide_text::channelKey(declaration.substr(quote + 1, close - quote - 1));
        mend = name == "utf-8" || name == "utf8";
    }

    void parseText(std::string_view bytes) {
        if (mend) {
            mended.clear();
            mender.feed(bytes, mended);
            parse(mended, false);
        } else {
            parse(bytes, false);
        }
    }

    void parse(std::string_view bytes, bool last) {
        const XML_Status status = XML_Parse(parser, bytes.data(), int(bytes.size()), last);
        if (failure)
            std::rethrow_exception(failure);
        if (status != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(parser);
            fail(std::string("The guide is not valid XML (") + XML_ErrorString(code) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser)) + ")");
        }
    }

    void finish() {
        if (!decided) {
            decide();
            std::string held;
            held.swap(firstBytes);
            route(held);
        }
        if (gzip && !inflateEnded)
            fail("The guide's compressed data ends too early");
        if (!encodingKnown) {
            decideEncoding();
            std::string held;
            held.swap(sniffed);
            parseText(held);
        }
        if (stats.bytes == 0)
            fail("The panel sent an empty guide");
        if (mend) {
            mended.clear();
            mender.finish(mended);
            parse(mended, true);
        } else {
            parse({}, true);
        }
        if (!sawRoot)
            fail("The answer is not a guide");
        // The document is whole: what still waits has its end now, or none.
        for (auto& [key, byStart] : waitingForStop)
            for (auto& [start, waiting] : byStart)
                settle(waiting);
        waitingForStop.clear();
        waitingBytes = 0;
    }

    // --- elements ----------------------------------------------------------------------------

    static const char* attribute(const XML_Char** attributes, const char* name) {
        for (int i = 0; attributes[i]; i += 2)
            if (std::strcmp(attributes[i], name) == 0)
                return attributes[i + 1];
        return nullptr;
    }

    void startField(Field f) {
        field = f;
        fieldDepth = depth;
        text.clear();
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<Impl*>(data);
        try {
            self->start(name, attributes);
        } catch (...) {
            self->stop(std::current_exception());
        }
    }

    void start(const char* name, const XML_Char** attributes) {
        ++depth;
        if (depth == 1) {
            if (std::strcmp(name, "tv") != 0)
                fail("The answer is not a guide (its root element is <" + std::string(name) + ">)");
            sawRoot = true;
            return;
        }
        if (depth == 2) {
            if (std::strcmp(name, "channel") == 0) {
                element = Element::Channel;
                const char* id = attribute(attributes, "id");
                channel.id = guide_text::trimmed(id ? id : "");
                channel.displayName.clear();
                haveDisplayName = false;
            } else if (std::strcmp(name, "programme") == 0) {
                element = Element::Programme;
                const char* ch = attribute(attributes, "channel");
                const char* startValue = attribute(attributes, "start");
                const char* stopValue = attribute(attributes, "stop");
                programmeChannel = ch ? ch : "";
                startText = startValue ? startValue : "";
                hasStop = stopValue != nullptr;
                stopText = stopValue ? stopValue : "";
                programme.title.clear();
                programme.description.clear();
                haveTitle = haveDescription = false;
            } else {
                element = Element::None;
            }
            return;
        }
        if (depth == 3 && field == Field::None) {
            if (element == Element::Channel && !haveDisplayName && std::strcmp(name, "display-name") == 0)
                startField(Field::DisplayName);
            else if (element == Element::Programme && !haveTitle && std::strcmp(name, "title") == 0)
                startField(Field::Title);
            else if (element == Element::Programme && !haveDescription && std::strcmp(name, "desc") == 0)
                startField(Field::Description);
        }
    }

    static void XMLCALL onText(void* data, const XML_Char* s, int length) {
        auto* self = static_cast<Impl*>(data);
        if (self->field != Field::None && self->text.size() < kMaxFieldBytes)
            self->text.append(s, std::size_t(length));
    }

    static void XMLCALL onEnd(void* data, const XML_Char*) {
        auto* self = static_cast<Impl*>(data);
        try {
            self->end();
        } catch (...) {
            self->stop(std::current_exception());
        }
    }

    void end() {
        if (field != Field::None && depth == fieldDepth) {
            const std::string value(guide_text::trimmed(text));
            switch (field) {
            case Field::DisplayName:
                channel.displayName = value;
                haveDisplayName = true;
                break;
            case Field::Title:
                programme.title = value;
                haveTitle = true;
                break;
            case Field::Description:
                programme.description = value;
                haveDescription = true;
                break;
            case Field::None:
                break;
            }
            field = Field::None;
        }
        if (depth == 2) {
            if (element == Element::Channel)
                endChannel();
            else if (element == Element::Programme)
                endProgramme();
            element = Element::None;
        }
        --depth;
    }

    void endChannel() {
        channel.key = guide_text::channelKey(channel.id);
        if (channel.key.empty())
            return;
        ++stats.channels;
        sink.channel(channel);
    }

    void emit(const GuideProgramme& p) {
        sink.programme(p);
        ++stats.programmes;
    }

    // A waiting programme leaves: with the end it found, or replaced by its fallback.
    void settle(Waiting& waiting) {
        if (waiting.next) {
            waiting.programme.stop = *waiting.next;
            emit(waiting.programme);
            if (waiting.fallback)
                ++stats.skipped; // the same start as the waiting one, which came first
        } else {
            ++stats.skipped; // no later start to end at
            if (waiting.fallback)
                emit(*waiting.fallback);
        }
    }

    static std::size_t waitingSize(const Waiting& waiting) {
        return textSize(waiting.programme) + (waiting.fallback ? textSize(*waiting.fallback) : 0);
    }

    // Makes room for `size` more waiting bytes by handing over the programmes that found an end
    // already (a later one, earlier in time, could still have shortened it: with this much text
    // waiting, that is given up). False when there is still no room.
    bool roomFor(std::size_t size) {
        if (waitingBytes + size <= kMaxWaitingBytes)
            return true;
        for (auto channel = waitingForStop.begin(); channel != waitingForStop.end();) {
            auto& byStart = channel->second;
            for (auto it = byStart.begin(); it != byStart.end();) {
                if (it->second.next) {
                    waitingBytes -= waitingSize(it->second);
                    settle(it->second);
                    it = byStart.erase(it);
                } else {
                    ++it;
                }
            }
            channel = byStart.empty() ? waitingForStop.erase(channel) : std::next(channel);
        }
        return waitingBytes + size <= kMaxWaitingBytes;
    }

    void endProgramme() {
        programme.channelKey = guide_text::channelKey(programmeChannel);
        const auto start = guide_time::parseXmltvTime(startText);
        if (programme.channelKey.empty() || !start) {
            ++stats.skipped;
            return;
        }
        programme.start = *start;
        programme.channelId = guide_text::trimmed(programmeChannel);
        const bool titled = haveTitle && !programme.title.empty();
        // The stop, when there is one and it comes after the start.
        const auto parsedStop = hasStop ? guide_time::parseXmltvTime(stopText) : std::nullopt;
        const bool stopUsable = parsedStop && *parsedStop > *start;
        const std::int64_t stop = parsedStop.value_or(0);

        auto byStart = waitingForStop.find(programme.channelKey);
        if (byStart != waitingForStop.end()) {
            auto& waiting = byStart->second;
            if (const auto same = waiting.find(*start); same != waiting.end()) {
                // The waiting one came first; this one stands in if that one finds no end.
                Waiting& first = same->second;
                if (titled && stopUsable && !first.next && !first.fallback && roomFor(textSize(programme))) {
                    programme.stop = stop;
                    first.fallback = programme;
                    waitingBytes += textSize(programme);
                } else {
                    ++stats.skipped;
                }
                return;
            }
            // This start ends the waiting programme just before it in time, if it is the nearest.
            if (auto after = waiting.lower_bound(*start); after != waiting.begin()) {
                auto& before = std::prev(after)->second;
                if (!before.next || *start < *before.next)
                    before.next = *start;
            }
        }

        if (!titled) {
            ++stats.skipped;
            return;
        }
        if (!hasStop) {
            if (!roomFor(textSize(programme))) {
                ++stats.skipped;
                return;
            }
            waitingBytes += textSize(programme);
            waitingForStop[programme.channelKey].emplace(*start,
                                                         Waiting{programme, std::nullopt, std::nullopt});
            return;
        }
        if (!stopUsable) {
            ++stats.skipped;
            return;
        }
        programme.stop = stop;
        emit(programme);
    }

    static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        auto* self = static_cast<Impl*>(data);
        self->stop(
            std::make_exception_ptr(GuideException("The guide declares entities, which are not accepted")));
    }
};

GuideReader::GuideReader(GuideSink& sink, std::uint64_t sizeLimit, bool gzipDeclared)
    : _impl(std::make_unique<Impl>(sink, sizeLimit, gzipDeclared)) {}

GuideReader::~GuideReader() = default;

void GuideReader::feed(std::string_view bytes) {
    _impl->feed(bytes);
}

void GuideReader::finish() {
    _impl->finish();
}

const GuideReaderStats& GuideReader::stats() const {
    return _impl->stats;
}
