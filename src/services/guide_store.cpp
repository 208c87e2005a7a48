/*
 * Builds a guide database in SQLite and answers lookups from it. The writer fills a fresh file
 * inside one transaction, with one row per channel key and one programme per channel and start;
 * complete adds the word index and summary, commits, closes and syncs, after which
 * replaceGuideFile can rename the file over the current guide. GuideStore opens the result
 * read-only, and its queries lean on what the writer prepared: folded keys, the longest duration
 * and the word index.
 */
#include "services/guide_store.h"

#include "services/guide_text.h"

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// programme_slot does two jobs: it makes a repeated channel and start collide, and it lets window
// walk one channel's programmes by start. title_key holds the folded title, so searchTitles need
// not fold rows while searching.
const char* kSchema = R"(
    CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;
    CREATE TABLE channels(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, xmltv_id TEXT NOT NULL,
                          display_name TEXT NOT NULL DEFAULT '', name_key TEXT NOT NULL DEFAULT '');
    CREATE TABLE programmes(id INTEGER PRIMARY KEY, channel INTEGER NOT NULL, start INTEGER NOT NULL,
                            stop INTEGER NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL,
                            title_key TEXT NOT NULL);
    -- One programme per channel and start: the first one read is kept.
    CREATE UNIQUE INDEX programme_slot ON programmes(channel, start);
)";

[[noreturn]] void storeFailure(sqlite3* db, const std::string& what) {
    throw GuideException("The guide store failed (" + what + ": " +
                         (db ? sqlite3_errmsg(db) : "no database") + ")");
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so text must stay alive and
// unchanged until the statement has been stepped; callers therefore hold computed keys in named
// locals. An empty string is bound as empty text, not NULL, which the NOT NULL columns accept.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// A statement that finalises itself.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
            storeFailure(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(handle); }
    operator sqlite3_stmt*() const { return handle; }
};

// A key that is not in the table reads as 0, while a file without a meta table makes the prepare
// throw.
std::int64_t metaValue(sqlite3* db, const char* key) {
    Statement statement(db, "SELECT value FROM meta WHERE key = ?");
    sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
    return sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
}

// An FTS5 query that matches every word of `text` by its beginning; each word is quoted, so the
// text's own punctuation is never query syntax.
std::string wordQuery(const std::string& text) {
    std::string query, word;
    // Ends the current word, if there is one. "Tom & Jerry" becomes "Tom"* AND "Jerry"*; text with
    // no word in it gives an empty query, which searchWords answers with no matches.
    auto flush = [&] {
        if (word.empty())
            return;
        if (!query.empty())
            query += " AND ";
        query += '"' + word + "\"*";
        word.clear();
    };
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as part of a word, so a multi-byte character is not cut apart.
        if (u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            word.push_back(c);
        else
            flush();
    }
    flush();
    return query;
}

} // namespace

struct GuideStoreWriter::Channels {
    // Spares a database lookup per programme; its size is also the channel count stored in the
    // summary.
    std::unordered_map<std::string, std::int64_t> rows; // key -> row id
    std::unordered_map<std::int64_t, bool> named;       // rows that have their display name
};

GuideStoreWriter::GuideStoreWriter(std::string path)
    : _path(std::move(path)), _channels(std::make_unique<Channels>()) {
    std::remove(_path.c_str());
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, and its message has to be
        // copied before the close frees it.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw GuideException("Cannot create the guide file (" + message + ")");
    }
    ::chmod(_path.c_str(), 0600);
    // The file is thrown away unless it is completed, so it needs no journal while it is filled.
    _exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -16384;"
          "PRAGMA temp_store = FILE;");
    _exec(kSchema);
    _exec("BEGIN");
    _insertChannel = _prepare("INSERT INTO channels(key, xmltv_id) VALUES (?, ?)");
    _nameChannel = _prepare("UPDATE channels SET display_name = ?, name_key = ? WHERE id = ?");
    _insertProgramme = _prepare("INSERT OR IGNORE INTO programmes(channel, start, stop, title, description, "
                                "title_key) VALUES (?, ?, ?, ?, ?, ?)");
}

GuideStoreWriter::~GuideStoreWriter() {
    // Statements go before the connection, since sqlite3_close refuses while one is open. After
    // complete they are null, and finalising null does nothing.
    sqlite3_finalize(_insertChannel);
    sqlite3_finalize(_nameChannel);
    sqlite3_finalize(_insertProgramme);
    if (_db)
        sqlite3_close(_db);
    if (!_completed)
        std::remove(_path.c_str());
}

void GuideStoreWriter::_exec(const char* sql) {
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        storeFailure(_db, "write");
}

sqlite3_stmt* GuideStoreWriter::_prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        storeFailure(_db, "prepare");
    return statement;
}

// Finds the row of a key or creates it. A programme may come before its channel: it passes no
// name, so the row starts unnamed and is filled in when channel brings one. The stored id keeps
// the spelling first seen for the key.
std::int64_t GuideStoreWriter::_channelRow(const std::string& key, const std::string& id,
                                           const std::string* displayName) {
    std::int64_t row;
    if (const auto it = _channels->rows.find(key); it != _channels->rows.end()) {
        row = it->second;
    } else {
        sqlite3_reset(_insertChannel);
        bindText(_insertChannel, 1, key);
        bindText(_insertChannel, 2, id);
        if (sqlite3_step(_insertChannel) != SQLITE_DONE)
            storeFailure(_db, "channel");
        row = sqlite3_last_insert_rowid(_db);
        _channels->rows.emplace(key, row);
    }
    // The first display name given for a channel is its name.
    if (displayName && !displayName->empty() && !_channels->named[row]) {
        // An empty name does not get this far, so a later non-empty one can still become the
        // channel's name.
        _channels->named[row] = true;
        const std::string nameKey = guide_text::nameKey(*displayName);
        sqlite3_reset(_nameChannel);
        bindText(_nameChannel, 1, *displayName);
        bindText(_nameChannel, 2, nameKey);
        sqlite3_bind_int64(_nameChannel, 3, row);
        if (sqlite3_step(_nameChannel) != SQLITE_DONE)
            storeFailure(_db, "channel");
    }
    return row;
}

void GuideStoreWriter::channel(const GuideChannel& channel) {
    _channelRow(channel.key, channel.id, &channel.displayName);
}

// Returns false when the channel already has a programme at this start. The insert reports success
// either way, so sqlite3_changes tells the cases apart: of two entries at 18:00 the second is
// dropped, even under another title, and affects neither the count nor _longest.
bool GuideStoreWriter::programme(const GuideProgramme& p) {
    const std::int64_t row = _channelRow(p.channelKey, p.channelId, nullptr);
    const std::string titleKey = guide_text::searchKey(p.title);
    sqlite3_reset(_insertProgramme);
    sqlite3_bind_int64(_insertProgramme, 1, row);
    sqlite3_bind_int64(_insertProgramme, 2, p.start);
    sqlite3_bind_int64(_insertProgramme, 3, p.stop);
    bindText(_insertProgramme, 4, p.title);
    bindText(_insertProgramme, 5, p.description);
    bindText(_insertProgramme, 6, titleKey);
    if (sqlite3_step(_insertProgramme) != SQLITE_DONE)
        storeFailure(_db, "programme");
    if (sqlite3_changes(_db) == 0)
        return false;
    ++_programmes;
    // window depends on this maximum to know how far back a programme still running may have
    // started.
    if (p.stop - p.start > _longest)
        _longest = p.stop - p.start;
    return true;
}

// The index refers to the text in programmes instead of holding a copy, so it is rebuilt once the
// last row is in; detail='column' still records which column a word is in, as the filters of
// searchWords need. skipped is stored as given: programmes that programme() refused are part of it
// only if the caller added them.
void GuideStoreWriter::complete(std::int64_t skipped, std::int64_t storedAt) {
    // Word search over titles and descriptions, accents removed; built once the rows are in.
    _exec("CREATE VIRTUAL TABLE programme_words USING fts5(title, description, content='programmes', "
          "content_rowid='id', tokenize='unicode61 remove_diacritics 2', detail='column');"
          "INSERT INTO programme_words(programme_words) VALUES('rebuild');");
    {
        // The block finalises this statement before the close below, which would fail while it is
        // open.
        Statement meta(_db, "INSERT INTO meta(key, value) VALUES (?, ?)");
        const std::pair<const char*, std::int64_t> values[] = {
            {"channels", std::int64_t(_channels->rows.size())},
            {"programmes", _programmes},
            {"skipped", skipped},
            {"stored_at", storedAt},
            {"longest", _longest},
        };
        for (const auto& [key, value] : values) {
            sqlite3_reset(meta);
            sqlite3_bind_text(meta, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_int64(meta, 2, value);
            if (sqlite3_step(meta) != SQLITE_DONE)
                storeFailure(_db, "summary");
        }
    }
    _exec("COMMIT");
    sqlite3_finalize(_insertChannel);
    sqlite3_finalize(_nameChannel);
    sqlite3_finalize(_insertProgramme);
    // Cleared so that the destructor does not finalise them a second time.
    _insertChannel = _nameChannel = _insertProgramme = nullptr;
    if (sqlite3_close(_db) != SQLITE_OK)
        storeFailure(_db, "close");
    _db = nullptr;
    // Written without sync while filled: made durable once, before it can replace the old guide.
    const int fd = ::open(_path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw GuideException("Cannot write the guide file to disk");
    }
    ::close(fd);
    // Set last: a throw anywhere above leaves it false, and the destructor then deletes the file.
    _completed = true;
}

void replaceGuideFile(const std::string& completedPath, const std::string& guidePath) {
    // rename swaps the name in one step, so whoever opens the path gets the old file or the new
    // one, and a reader that has the old one open keeps it. On failure the new file is deleted and
    // the current guide stays.
    if (std::rename(completedPath.c_str(), guidePath.c_str()) != 0) {
        std::remove(completedPath.c_str());
        throw GuideException("Cannot put the new guide in place");
    }
}

// --- reading ---------------------------------------------------------------------------------

std::string GuideStore::pathIn(const std::string& dataDirectory) {
    return dataDirectory + "/guide.sqlite";
}

std::unique_ptr<GuideStore> GuideStore::open(const std::string& path) {
    // A missing file gives null, which keeps "no guide yet" apart from a file that cannot be
    // opened, which throws.
    if (::access(path.c_str(), F_OK) != 0)
        return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw GuideException("Cannot open the stored guide (" + message + ")");
    }
    // The store owns the connection from here on, so it is closed if the next line throws. SQLite
    // reads a file lazily, and that line is the first to notice content that is not a database.
    std::unique_ptr<GuideStore> store(new GuideStore(db));
    store->_longest = metaValue(db, "longest");
    return store;
}

GuideStore::GuideStore(sqlite3* db) : _db(db) {}

GuideStore::~GuideStore() {
    sqlite3_close(_db);
}

GuideSummary GuideStore::summary() const {
    GuideSummary summary;
    summary.channels = metaValue(_db, "channels");
    summary.programmes = metaValue(_db, "programmes");
    summary.skipped = metaValue(_db, "skipped");
    summary.storedAt = metaValue(_db, "stored_at");
    return summary;
}

std::optional<StoredGuideChannel> GuideStore::channelById(const std::string& id) const {
    Statement statement(_db, "SELECT key, xmltv_id, display_name FROM channels WHERE key = ?");
    // Folding comes first, so " BBC1.uk " looks for "bbc1.uk". Keys are unique, so a single step
    // is enough.
    const std::string key = guide_text::channelKey(id);
    bindText(statement, 1, key);
    if (sqlite3_step(statement) != SQLITE_ROW)
        return std::nullopt;
    return StoredGuideChannel{columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)};
}

std::vector<StoredGuideChannel> GuideStore::channels() const {
    Statement statement(_db, "SELECT key, xmltv_id, display_name FROM channels ORDER BY id");
    std::vector<StoredGuideChannel> out;
    while (sqlite3_step(statement) == SQLITE_ROW)
        out.push_back({columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)});
    return out;
}

// Reads columns by position: each query passed in must select channel id, start, stop, title and
// description in this order.
std::vector<StoredProgramme> GuideStore::_rows(sqlite3_stmt* statement) const {
    std::vector<StoredProgramme> out;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        StoredProgramme p;
        p.channelId = columnText(statement, 0);
        p.start = sqlite3_column_int64(statement, 1);
        p.stop = sqlite3_column_int64(statement, 2);
        p.title = columnText(statement, 3);
        p.description = columnText(statement, 4);
        out.push_back(std::move(p));
    }
    // A loop ended by an error throws, so a partial list is not mistaken for the whole answer.
    if (step != SQLITE_DONE)
        storeFailure(_db, "read");
    return out;
}

std::vector<StoredProgramme> GuideStore::window(const std::string& channelKey, std::int64_t from,
                                                std::int64_t to) const {
    // No programme is longer than the longest one stored, so the index is searched from there.
    Statement statement(_db,
                        "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description "
                        "FROM channels c JOIN programmes p ON p.channel = c.id "
                        "WHERE c.key = ? AND p.start >= ? AND p.start < ? AND p.stop > ? ORDER BY p.start");
    // Compared as it is, so the caller must pass the folded key, not the id as written in the
    // guide.
    bindText(statement, 1, channelKey);
    // With a longest duration of 10800 and from at 18:00, starts are read from 15:00 on. A
    // programme from 17:30 to 18:30 is found; one from 16:00 to 18:00 is dropped by the stop test,
    // and one starting exactly at to is outside.
    sqlite3_bind_int64(statement, 2, from - _longest);
    sqlite3_bind_int64(statement, 3, to);
    sqlite3_bind_int64(statement, 4, from);
    return _rows(statement);
}

std::vector<StoredProgramme> GuideStore::searchTitles(const std::string& text, int limit) const {
    // instr compares bytes, so '%' and '_' are plain characters here.
    Statement statement(_db, "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description "
                             "FROM programmes p JOIN channels c ON c.id = p.channel "
                             "WHERE instr(p.title_key, ?) > 0 ORDER BY p.start, c.xmltv_id, p.id LIMIT ?");
    // Folded like title_key, so "CAFÉ" finds "Café". instr cannot use an index, so the search goes
    // through the title keys of the whole table.
    const std::string key = guide_text::searchKey(text);
    bindText(statement, 1, key);
    sqlite3_bind_int(statement, 2, limit);
    return _rows(statement);
}

// Titles are searched first and descriptions fill the places left, each group by start and then
// channel id. A column filter wants all words in that one column, so words split between title and
// description match neither. The second query leaves out title matches, so a programme is not
// listed twice.
std::vector<GuideStore::Match> GuideStore::searchWords(const std::string& text, int limit) const {
    std::vector<Match> out;
    const std::string query = wordQuery(text);
    if (query.empty() || limit <= 0)
        return out;
    const char* sql[] = {
        "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description FROM programme_words w "
        "JOIN programmes p ON p.id = w.rowid JOIN channels c ON c.id = p.channel "
        "WHERE programme_words MATCH ? ORDER BY p.start, c.xmltv_id LIMIT ?",
        "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description FROM programme_words w "
        "JOIN programmes p ON p.id = w.rowid JOIN channels c ON c.id = p.channel "
        "WHERE programme_words MATCH ? AND p.id NOT IN "
        "(SELECT rowid FROM programme_words WHERE programme_words MATCH ?) ORDER BY p.start, c.xmltv_id "
        "LIMIT ?",
    };
    const std::string inTitle = "title : (" + query + ")";
    const std::string inDescription = "description : (" + query + ")";
    {
        Statement statement(_db, sql[0]);
        bindText(statement, 1, inTitle);
        sqlite3_bind_int(statement, 2, limit);
        for (auto& p : _rows(statement))
            out.push_back({std::move(p), true});
    }
    // With a limit of 5 and 3 title matches, the second query may add 2.
    if (int(out.size()) < limit) {
        Statement statement(_db, sql[1]);
        bindText(statement, 1, inDescription);
        bindText(statement, 2, inTitle);
        sqlite3_bind_int(statement, 3, limit - int(out.size()));
        for (auto& p : _rows(statement))
            out.push_back({std::move(p), false});
    }
    return out;
}
