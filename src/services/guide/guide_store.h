#pragma once

// The stored full guide: its own SQLite file in the data folder. A new guide is written beside the
// current one and takes its place only once it is complete, so readers always see a whole guide.

#include "services/guide/guide_reader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct StoredProgramme {
    std::string channelId; // the channel's id as the guide first wrote it
    std::int64_t start = 0, stop = 0;
    std::string title, description;
};

struct StoredGuideChannel {
    std::string key, id, displayName;
};

struct GuideSummary {
    std::int64_t channels = 0, programmes = 0, skipped = 0;
    std::int64_t storedAt = 0; // epoch seconds of the completed ingest
};

// Fills a new guide file. Rows are written on a thread of the writer's own while the caller goes
// on reading the document; what waits between the two is bounded, and the only other memory kept
// is the map from channel key to row id.
class GuideStoreWriter : public GuideSink {
public:
    // Starts a fresh file at `path` (an older file there is removed). Throws GuideException.
    explicit GuideStoreWriter(std::string path);
    ~GuideStoreWriter() override; // an unfinished file is removed

    // Both throw GuideException once writing has failed.
    void channel(const GuideChannel& channel) override;
    void programme(const GuideProgramme& programme) override;

    // Waits for every row handed over, writes the summary (the reader's `skipped` plus the
    // programmes left out here) and closes the file durably. Throws GuideException.
    GuideSummary complete(std::int64_t skipped, std::int64_t storedAt);

private:
    struct Rows;
    struct Handover;
    std::unique_ptr<Rows> _rows;
    std::unique_ptr<Handover> _handover;
};

// Read access to a stored guide. One object per thread.
class GuideStore {
public:
    // The guide file's place in a data folder.
    static std::string pathIn(const std::string& dataDirectory);
    // Nothing when no guide is stored yet. Throws GuideException on a damaged file.
    static std::unique_ptr<GuideStore> open(const std::string& path);
    ~GuideStore();

    GuideSummary summary() const;
    // The channel whose id equals `id` after trimming and case-folding.
    std::optional<StoredGuideChannel> channelById(const std::string& id) const;
    // Every channel, for mapping by display name.
    std::vector<StoredGuideChannel> channels() const;
    // Programmes of one channel (by key) overlapping [from, to), by start.
    std::vector<StoredProgramme> window(const std::string& channelKey, std::int64_t from,
                                        std::int64_t to) const;
    // Programmes whose title contains `text` (case and accents ignored, every character literal),
    // by start then channel.
    std::vector<StoredProgramme> searchTitles(const std::string& text, int limit) const;
    // Word search for people: titles matching every word (by its beginning) first, then
    // descriptions. Within each group, programmes not ended at `now` come first by start, then
    // the ended ones, latest first.
    struct Match {
        StoredProgramme programme;
        bool inTitle = false;
    };
    std::vector<Match> searchWords(const std::string& text, int limit, std::int64_t now) const;

private:
    explicit GuideStore(sqlite3* db);
    std::vector<StoredProgramme> _rows(sqlite3_stmt* statement) const;
    sqlite3* _db;
    std::int64_t _longest = 0;
};

// Moves a completed file into place of the current guide. Throws GuideException.
void replaceGuideFile(const std::string& completedPath, const std::string& guidePath);

// Removes the unfinished download of the guide at `guidePath` ("<guidePath>.part") that a killed
// run left behind; one that a running download (of this process or another) is writing stays.
void removeAbandonedGuideDownload(const std::string& guidePath);
