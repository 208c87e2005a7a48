#pragma once

// M3U playlists: a reader fed the bytes as they arrive, and the compact list it leaves.
//
// The reader never holds the body: it keeps only the part of a line that a chunk cut off. Every
// entry it keeps is packed into one byte arena (the texts that repeat across entries, such as
// groups, user agents and the folders of addresses and logos, are stored once and referred to),
// so a read list holds a fraction of the bytes it was read from.

#include "core/errors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A playlist that cannot be read: no entries at all, too large, a file that cannot be opened.
class PlaylistException : public OrvException {
public:
    using OrvException::OrvException;
    std::string textForm() const override { return message(); }
};

enum class PlaylistKind : std::uint8_t { Live, Movie, Series };

struct PlaylistCatchup {
    std::string mode; // lower-cased
    std::optional<std::string> source;
    std::optional<long long> days;
};

// One kept entry, its texts as written in the list (after the encoding was mended).
struct PlaylistEntry {
    std::string name;
    std::vector<std::string> groups;
    PlaylistKind kind = PlaylistKind::Live;
    std::string url; // the address without its `|` headers, resolved when it was relative
    std::optional<std::string> tvgId, tvgName, logo;
    std::optional<long long> number;
    std::optional<double> shift; // hours
    std::optional<PlaylistCatchup> catchup;
    std::optional<std::string> userAgent, referrer;
    bool isProtected = false;
};

// The list as read: entries in file order and what the header said.
class Playlist {
public:
    std::size_t size() const { return _offsets.size(); }
    // The entry at `index` (0-based among kept entries), unpacked.
    PlaylistEntry entry(std::size_t index) const;
    PlaylistKind kind(std::size_t index) const;

    std::size_t liveCount() const { return _counts[0]; }
    std::size_t movieCount() const { return _counts[1]; }
    std::size_t seriesCount() const { return _counts[2]; }
    std::size_t groupCount() const { return _groupCount; }
    std::size_t skipped() const { return _skipped; }
    const std::vector<std::string>& guides() const { return _guides; }
    std::optional<double> shift() const { return _shift; }

    // Heap bytes the list holds, for measuring.
    std::size_t heldBytes() const;

private:
    friend class M3uReader;
    // Every entry's packed record, back to back in blocks that are never moved once filled.
    void append(std::string_view record);
    const char* record(std::size_t index) const {
        const std::uint64_t at = _offsets[index];
        return _blocks[std::size_t(at >> 32)].get() + (at & 0xFFFFFFFFu);
    }
    void trimLastBlock();
    std::vector<std::unique_ptr<char[]>> _blocks;
    std::size_t _blockSize = 0, _blockUsed = 0, _blockBytes = 0;
    std::vector<std::uint64_t> _offsets;                 // block << 32 | where the record starts in it
    std::vector<std::string> _shared;                    // texts stored once, referred to by position
    std::vector<std::vector<std::uint32_t>> _groupLists; // group names (positions in _shared)
    std::size_t _counts[3] = {0, 0, 0};
    std::size_t _groupCount = 0;
    std::size_t _skipped = 0;
    std::vector<std::string> _guides;
    std::optional<double> _shift;
};

class M3uReader {
public:
    // `baseAddress` is the playlist's own http(s) address, against which relative entry addresses
    // resolve; empty for a file (whose relative entries are skipped). `maxBytes` bounds the bytes
    // fed (0: no bound); passing it throws PlaylistException with `tooLargeMessage`.
    explicit M3uReader(std::string baseAddress = {}, std::uint64_t maxBytes = 0,
                       std::string tooLargeMessage = "Playlist too large");
    ~M3uReader();
    M3uReader(const M3uReader&) = delete;
    M3uReader& operator=(const M3uReader&) = delete;

    // The address relative entries resolve against from now on (the final one after redirects).
    void setBaseAddress(std::string baseAddress);
    void feed(std::string_view bytes);
    // Ends the input and gives the list. Throws PlaylistException "Not a playlist: no entries"
    // when the input held no #EXTINF and no address line at all.
    Playlist finish();

    static constexpr const char* noEntriesMessage = "Not a playlist: no entries";

private:
    struct State;
    std::unique_ptr<State> _s;
};

// Reads a whole playlist held in memory (tests, fuzzing).
Playlist readPlaylist(std::string_view bytes, std::string baseAddress = {});

const char* playlistKindName(PlaylistKind kind);
