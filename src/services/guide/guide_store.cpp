/*
 * Stores a parsed guide in an SQLite file and answers queries from it. On the writing side,
 * channels and programmes are collected into batches on the caller's thread and inserted by a
 * second thread, all in one transaction. Completing joins that thread, writes the totals, commits
 * and syncs; only then may the new file be renamed over the old guide. A writer destroyed before
 * that point deletes its file. The reading side opens a finished file read-only and relies on
 * totals saved with it, above all the longest programme length, which limits how far back a time
 * window has to look.
 */
#include "services/guide/guide_store.h"

#include "services/guide/guide_text.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace {

// The word index takes its text from `programmes` (external content) and SQLite does not keep the
// two in step, so each programme row needs its own insert into `programme_words` with the same
// rowid. With detail='column' the index records which column holds a word but not its position:
// column filters such as "title : ..." work, phrase and NEAR queries do not.
const char* kSchema = R"(
    CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;
    CREATE TABLE channels(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, xmltv_id TEXT NOT NULL,
                          display_name TEXT NOT NULL DEFAULT '', name_key TEXT NOT NULL DEFAULT '');
    CREATE TABLE programmes(id INTEGER PRIMARY KEY, channel INTEGER NOT NULL, start INTEGER NOT NULL,
                            stop INTEGER NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL,
                            title_key TEXT NOT NULL);
    -- One programme per channel and start: the first one read is kept.
    CREATE UNIQUE INDEX programme_slot ON programmes(channel, start);
    -- Word search over titles and descriptions, accents removed.
    CREATE VIRTUAL TABLE programme_words USING fts5(title, description, content='programmes',
        content_rowid='id', tokenize='unicode61 remove_diacritics 2', detail='column');
)";

// `what` names the step that failed, so a full disk during an insert reads "The guide store failed
// (programme: database or disk is full)". Call it before any other use of the connection, which
// could replace SQLite's last error message.
[[noreturn]] void storeFailure(sqlite3* db, const std::string& what) {
    throw GuideException("The guide store failed (" + what + ": " +
                         (db ? sqlite3_errmsg(db) : "no database") + ")");
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so `text` must stay alive and
// unchanged until the statement has been stepped. Bind named strings, not temporaries.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

// The text is fetched before its length, because sqlite3_column_bytes then reports the size of
// that same UTF-8 form. SQL NULL becomes an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// A statement that finalises itself.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    // When preparing fails the destructor does not run, but SQLite has then set the handle to
    // null, so nothing is left to finalise. Use it as a local and do not copy it: two copies would
    // finalise the same handle.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
            storeFailure(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(handle); }
    operator sqlite3_stmt*() const { return handle; }
};

// A key without a row gives 0, so a caller cannot tell a missing total from a stored zero.
std::int64_t metaValue(sqlite3* db, const char* key) {
    Statement statement(db, "SELECT value FROM meta WHERE key = ?");
    sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
    return sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
}

// An FTS5 query that matches every word of `text` by its beginning; each word is quoted, so the
// text's own punctuation is never query syntax.
std::string wordQuery(const std::string& text) {
    // For example, `Tom & Jerry's` becomes "Tom"* AND "Jerry"* AND "s"*. Text without any word
    // gives an empty query, which the caller has to catch before running MATCH.
    std::string query, word;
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
        // Bytes from 0x80 up count as word characters, so the multi-byte UTF-8 form of an accented
        // letter is not cut apart. A double quote is not among the accepted characters, so `word`
        // needs no escaping inside its quotes.
        if (u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            word.push_back(c);
        else
            flush();
    }
    flush();
    return query;
}

} // namespace

// The file being filled and the rules for putting rows into it; used by one thread at a time.
struct GuideStoreWriter::Rows {
    std::string path;
    // Held while the file is written, so that a start of the application (this one's next, or a
    // second window's) removes the file only when no download is writing it.
    struct WriterLock {
        int fd = -1;
        // Members are destroyed after the body of ~Rows has run, so the lock is still held while
        // the database is closed and an uncompleted file is deleted.
        ~WriterLock() {
            if (fd >= 0)
                ::close(fd);
        }
    } writerLock;
    sqlite3* db = nullptr;
    sqlite3_stmt* insertChannel = nullptr;
    sqlite3_stmt* nameChannel = nullptr;
    sqlite3_stmt* insertProgramme = nullptr;
    sqlite3_stmt* insertWords = nullptr;
    std::unordered_map<std::string, std::int64_t> channelRows; // key -> row id
    // Separate from channelRows because a channel may get its row from a programme first and its
    // name from a later <channel> element.
    std::unordered_set<std::int64_t> named;                    // rows that have their display name
    std::int64_t longest = 0;                                  // longest programme: bounds window queries
    std::int64_t programmes = 0, duplicates = 0;
    bool completed = false;

    explicit Rows(std::string p) : path(std::move(p)) {
        std::remove(path.c_str());
        if (sqlite3_open_v2(path.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            db = nullptr;
            throw GuideException("Cannot create the guide file (" + message + ")");
        }
        ::chmod(path.c_str(), 0600);
        writerLock.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (writerLock.fd >= 0)
            ::flock(writerLock.fd, LOCK_EX | LOCK_NB);
        // The file is thrown away unless it is completed, so it needs no journal while it is filled.
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -16384;"
             "PRAGMA temp_store = FILE;");
        exec(kSchema);
        // One transaction spans the whole download and is committed in complete(); a commit per
        // row would be far slower.
        exec("BEGIN");
        insertChannel = prepare("INSERT INTO channels(key, xmltv_id) VALUES (?, ?)");
        nameChannel = prepare("UPDATE channels SET display_name = ?, name_key = ? WHERE id = ?");
        insertProgramme =
            prepare("INSERT OR IGNORE INTO programmes(channel, start, stop, title, description, "
                    "title_key) VALUES (?, ?, ?, ?, ?, ?)");
        insertWords = prepare("INSERT INTO programme_words(rowid, title, description) VALUES (?, ?, ?)");
    }

    // Statements go first, since sqlite3_close refuses a connection that still has some. Unless
    // complete() reached its end, the file is deleted, which is how a failed or cancelled download
    // leaves nothing behind.
    ~Rows() {
        finalize();
        if (db)
            sqlite3_close(db);
        if (!completed)
            std::remove(path.c_str());
    }

    // May run twice, in complete() and again in the destructor: the handles are set to null and
    // finalising null does nothing.
    void finalize() {
        for (sqlite3_stmt** statement : {&insertChannel, &nameChannel, &insertProgramme, &insertWords}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
    }

    void exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            storeFailure(db, "write");
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            storeFailure(db, "prepare");
        return statement;
    }

    // For statements that return no rows, where SQLITE_DONE is the one good result. The reset
    // makes the statement ready for the next binding; on failure the exception is thrown first, so
    // the message still belongs to the failed step.
    void step(sqlite3_stmt* statement, const char* what) {
        if (sqlite3_step(statement) != SQLITE_DONE)
            storeFailure(db, what);
        sqlite3_reset(statement);
    }

    // Finds the channel's row or creates it, so programmes may arrive before their <channel>
    // element or without one. The `id` is stored just when the row is created; later spellings
    // with the same key do not change it. Programmes pass null for `displayName`. An empty name
    // does not mark the row as named, so a later non-empty one still counts.
    std::int64_t channelRow(const std::string& key, const std::string& id, const std::string* displayName) {
        std::int64_t row;
        if (const auto it = channelRows.find(key); it != channelRows.end()) {
            row = it->second;
        } else {
            bindText(insertChannel, 1, key);
            bindText(insertChannel, 2, id);
            step(insertChannel, "channel");
            // Read straight after the insert, before another insert on this connection can change
            // it.
            row = sqlite3_last_insert_rowid(db);
            channelRows.emplace(key, row);
        }
        // The first display name given for a channel is its name.
        if (displayName && !displayName->empty() && named.insert(row).second) {
            const std::string nameKey = guide_text::nameKey(*displayName);
            bindText(nameChannel, 1, *displayName);
            bindText(nameChannel, 2, nameKey);
            sqlite3_bind_int64(nameChannel, 3, row);
            step(nameChannel, "channel");
        }
        return row;
    }

    void add(const GuideChannel& channel) { channelRow(channel.key, channel.id, &channel.displayName); }

    void add(const GuideProgramme& p) {
        const std::int64_t row = channelRow(p.channelKey, p.channelId, nullptr);
        // Kept in a local because the binding below points into it until the step is done.
        const std::string titleKey = guide_text::searchKey(p.title);
        sqlite3_bind_int64(insertProgramme, 1, row);
        sqlite3_bind_int64(insertProgramme, 2, p.start);
        sqlite3_bind_int64(insertProgramme, 3, p.stop);
        bindText(insertProgramme, 4, p.title);
        bindText(insertProgramme, 5, p.description);
        bindText(insertProgramme, 6, titleKey);
        step(insertProgramme, "programme");
        // INSERT OR IGNORE succeeds even when the unique channel/start index rejects the row, and
        // the change count is what tells. Returning here matters: last_insert_rowid would still
        // give an earlier row, and the words would be indexed under the wrong programme.
        if (sqlite3_changes(db) == 0) {
            ++duplicates; // the channel already has a programme at this start
            return;
        }
        sqlite3_bind_int64(insertWords, 1, sqlite3_last_insert_rowid(db));
        bindText(insertWords, 2, p.title);
        bindText(insertWords, 3, p.description);
        step(insertWords, "search index");
        ++programmes;
        // Must cover every stored programme, since window() skips anything that starts more than
        // this before its range.
        longest = std::max(longest, p.stop - p.start);
    }

    // Call it once, after the writing thread has ended. Until `completed` is set on the last
    // lines, any exception leaves the file to be deleted by the destructor.
    GuideSummary complete(std::int64_t readerSkipped, std::int64_t storedAt) {
        GuideSummary summary;
        // Counts channel rows, including channels known just from programmes.
        summary.channels = std::int64_t(channelRows.size());
        summary.programmes = programmes;
        // With 12 left out by the reader and 3 sharing a channel and start with an earlier
        // programme, this is 15.
        summary.skipped = readerSkipped + duplicates;
        summary.storedAt = storedAt;
        {
            // The inner scope finalises this statement before the close below, which would
            // otherwise fail as busy.
            Statement meta(db, "INSERT INTO meta(key, value) VALUES (?, ?)");
            const std::pair<const char*, std::int64_t> values[] = {
                {"channels", summary.channels}, {"programmes", summary.programmes},
                {"skipped", summary.skipped},   {"stored_at", summary.storedAt},
                {"longest", longest},
            };
            for (const auto& [key, value] : values) {
                sqlite3_bind_text(meta, 1, key, -1, SQLITE_STATIC);
                sqlite3_bind_int64(meta, 2, value);
                step(meta, "summary");
            }
        }
        exec("COMMIT");
        finalize();
        if (sqlite3_close(db) != SQLITE_OK)
            storeFailure(db, "close");
        db = nullptr;
        // Written without sync while filled: made durable once, before it can replace the old guide.
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0) {
            if (fd >= 0)
                ::close(fd);
            throw GuideException("Cannot write the guide file to disk");
        }
        ::close(fd);
        completed = true;
        return summary;
    }
};

// Rows travel to the writing thread in batches (cheap to hand over) through a short queue (the
// reader waits when the file falls behind, so memory stays bounded).
struct GuideStoreWriter::Handover {
    using Item = std::variant<GuideChannel, GuideProgramme>;
    static constexpr std::size_t kBatchItems = 1024;
    // At most about 6 batches exist at once: 4 queued, one being written and one being filled, so
    // 6 x 1024 = 6144 rows.
    static constexpr std::size_t kQueuedBatches = 4;

    Rows& rows;
    // Touched by the calling thread alone, so it needs no lock; `queue`, `closing` and `failure`
    // are shared and guarded by `mutex` while the writer runs.
    std::vector<Item> filling;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<Item>> queue;
    bool closing = false;
    // The first exception of the writing thread, carried over to the caller, who gets it from the
    // next send() or from finish(). Later batches are dropped, so it is not overwritten.
    std::exception_ptr failure;
    // Declared last so that the mutex, the queue and the flags are already constructed when the
    // thread starts using them.
    std::thread writer;

    explicit Handover(Rows& r) : rows(r), writer([this] { run(); }) { filling.reserve(kBatchItems); }

    // Given up (the document failed): what is still queued is dropped, not written.
    ~Handover() {
        {
            std::lock_guard lock(mutex);
            queue.clear();
        }
        stop();
    }

    template <typename T> void add(const T& item) {
        filling.emplace_back(item);
        if (filling.size() >= kBatchItems)
            send();
    }

    // Waits while 4 batches are queued. A failure also ends the wait, and is rethrown here so that
    // the reader stops early instead of parsing the rest of the document for nothing.
    void send() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return queue.size() < kQueuedBatches || failure; });
        if (failure)
            std::rethrow_exception(failure);
        queue.push_back(std::move(filling));
        // A moved-from vector has no guaranteed content, so it is replaced by a fresh one before
        // reuse.
        filling = {};
        filling.reserve(kBatchItems);
        lock.unlock();
        changed.notify_all();
    }

    // Every row handed over is in the file when this returns; the writing thread has ended.
    void finish() {
        if (!filling.empty())
            send();
        stop();
        // Read without the mutex: the join in stop() has already made the other thread's writes
        // visible.
        if (failure)
            std::rethrow_exception(failure);
    }

    // `closing` is set under the mutex so that the writer cannot miss it between testing its
    // condition and going to sleep. The joinable test allows a second call, as when the destructor
    // follows finish().
    void stop() {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        changed.notify_all();
        if (writer.joinable())
            writer.join();
    }

    void run() {
        for (;;) {
            std::vector<Item> batch;
            {
                std::unique_lock lock(mutex);
                // Closing alone does not end the loop: the thread leaves once the queue is empty
                // too, so finish() gets its remaining batches written.
                changed.wait(lock, [&] { return !queue.empty() || closing; });
                if (queue.empty())
                    return;
                batch = std::move(queue.front());
                queue.pop_front();
                if (failure)
                    continue; // what is still queued after a failure is dropped
            }
            // A place in the queue is free now, so a waiting send() can go on while this batch is
            // inserted without holding the lock.
            changed.notify_all();
            try {
                for (const Item& item : batch)
                    std::visit([&](const auto& row) { rows.add(row); }, item);
            } catch (...) {
                // An exception must not leave the thread function, which would terminate the
                // program. It is stored here, and the notification below wakes a send() waiting
                // for space.
                std::lock_guard lock(mutex);
                failure = std::current_exception();
            }
            changed.notify_all();
        }
    }
};

// The handover starts its thread on *_rows at once, so `_rows` has to be declared before
// `_handover` in the class.
GuideStoreWriter::GuideStoreWriter(std::string path)
    : _rows(std::make_unique<Rows>(std::move(path))), _handover(std::make_unique<Handover>(*_rows)) {}

// The writing thread ends before the file it writes is closed.
GuideStoreWriter::~GuideStoreWriter() {
    _handover.reset();
}

// Copies the row into the current batch. An exception from here may concern a much earlier row,
// since writing happens later on the other thread.
void GuideStoreWriter::channel(const GuideChannel& channel) {
    _handover->add(channel);
}

void GuideStoreWriter::programme(const GuideProgramme& programme) {
    _handover->add(programme);
}

// Finishing the handover first joins the writing thread, after which this thread may use the
// connection, opened without a mutex. No rows may be added afterwards: nothing would take them
// from the queue.
GuideSummary GuideStoreWriter::complete(std::int64_t skipped, std::int64_t storedAt) {
    _handover->finish();
    return _rows->complete(skipped, storedAt);
}

// To be called after complete() has succeeded. rename replaces the old guide in one step, so a
// reader opening the path finds either the old file or the new one, and a store already open goes
// on reading the old one. On failure the old guide stays and the new file is deleted.
void replaceGuideFile(const std::string& completedPath, const std::string& guidePath) {
    if (std::rename(completedPath.c_str(), guidePath.c_str()) != 0) {
        std::remove(completedPath.c_str());
        throw GuideException("Cannot put the new guide in place");
    }
}

void removeAbandonedGuideDownload(const std::string& guidePath) {
    const std::string part = guidePath + ".part";
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Not locked: no download writes it any more. Removed only if it is still the file at that name.
    struct stat opened {
    }, named{};
    // The lock attempt does not wait: a running download holds the lock, so its file is left
    // alone. Device and inode are compared after locking because the name may have been renamed
    // away or given to a new file since the open. Closing the descriptor releases the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::stat(part.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlink(part.c_str());
    ::close(fd);
}

// --- reading ---------------------------------------------------------------------------------

std::string GuideStore::pathIn(const std::string& dataDirectory) {
    return dataDirectory + "/guide.sqlite";
}

// Returns null when no file is found, the normal state before a first download, and throws when
// there is one that cannot be used. The connection has no mutex, so use one store from one thread
// at a time.
std::unique_ptr<GuideStore> GuideStore::open(const std::string& path) {
    if (::access(path.c_str(), F_OK) != 0)
        return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw GuideException("Cannot open the stored guide (" + message + ")");
    }
    // The store owns the connection before the first query, so it is closed even if metaValue
    // throws. That can happen here: SQLite reads the file lazily, and one that is no guide
    // database is noticed when a statement is prepared.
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

// The id is turned into a key first, so the lookup is by key and the result carries the id as it
// was stored.
std::optional<StoredGuideChannel> GuideStore::channelById(const std::string& id) const {
    Statement statement(_db, "SELECT key, xmltv_id, display_name FROM channels WHERE key = ?");
    const std::string key = guide_text::channelKey(id);
    bindText(statement, 1, key);
    if (sqlite3_step(statement) != SQLITE_ROW)
        return std::nullopt;
    return StoredGuideChannel{columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)};
}

std::vector<StoredGuideChannel> GuideStore::channels() const {
    // Row ids rise as rows are inserted, so this is the order in which channels first appeared in
    // the guide.
    Statement statement(_db, "SELECT key, xmltv_id, display_name FROM channels ORDER BY id");
    std::vector<StoredGuideChannel> out;
    while (sqlite3_step(statement) == SQLITE_ROW)
        out.push_back({columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)});
    return out;
}

// Expects the columns in the order xmltv_id, start, stop, title, description, which every query
// passed to it must keep. The step result is checked after the loop, so a read error throws
// instead of passing for a shorter list.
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
    if (step != SQLITE_DONE)
        storeFailure(_db, "read");
    return out;
}

// Gives the programmes that overlap [from, to): one ending exactly at `from` or starting exactly
// at `to` is left out. `channelKey` is compared as it is, so it must already be a key.
std::vector<StoredProgramme> GuideStore::window(const std::string& channelKey, std::int64_t from,
                                                std::int64_t to) const {
    // No programme is longer than the longest one stored, so the index is searched from there.
    Statement statement(_db,
                        "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description "
                        "FROM channels c JOIN programmes p ON p.channel = c.id "
                        "WHERE c.key = ? AND p.start >= ? AND p.start < ? AND p.stop > ? ORDER BY p.start");
    bindText(statement, 1, channelKey);
    // With a longest programme of 10800 seconds and `from` at 100000, the search begins at 89200.
    // Anything starting earlier has ended before 100000, so the lower bound loses nothing and
    // spares reading the channel's whole past.
    sqlite3_bind_int64(statement, 2, from - _longest);
    sqlite3_bind_int64(statement, 3, to);
    sqlite3_bind_int64(statement, 4, from);
    return _rows(statement);
}

// Finds the text anywhere in a title, even inside a word, by scanning the stored title keys. The
// text goes through the same searchKey as the titles did when they were written; changing that
// function would make existing files disagree with new searches.
std::vector<StoredProgramme> GuideStore::searchTitles(const std::string& text, int limit) const {
    // instr compares bytes, so '%' and '_' are plain characters here.
    Statement statement(_db, "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description "
                             "FROM programmes p JOIN channels c ON c.id = p.channel "
                             "WHERE instr(p.title_key, ?) > 0 ORDER BY p.start, c.xmltv_id, p.id LIMIT ?");
    const std::string key = guide_text::searchKey(text);
    bindText(statement, 1, key);
    sqlite3_bind_int(statement, 2, limit);
    return _rows(statement);
}

// Title matches come first, then programmes matching in the description alone. All words must
// occur in the same column. Within each group, programmes not yet over come first by start, then
// past ones, latest start first: at now = 1000, starts 900 (still running), 1200, then 800 and 500
// (both over).
std::vector<GuideStore::Match> GuideStore::searchWords(const std::string& text, int limit,
                                                       std::int64_t now) const {
    std::vector<Match> out;
    const std::string query = wordQuery(text);
    if (query.empty() || limit <= 0)
        return out;
    // ?1 the words, ?2 now, ?3 the limit; the second group leaves out what the first one found (?4).
    const char* sql[] = {
        "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description FROM programme_words w "
        "JOIN programmes p ON p.id = w.rowid JOIN channels c ON c.id = p.channel "
        "WHERE programme_words MATCH ?1 "
        "ORDER BY p.stop <= ?2, CASE WHEN p.stop > ?2 THEN p.start ELSE -p.start END, c.xmltv_id LIMIT ?3",
        "SELECT c.xmltv_id, p.start, p.stop, p.title, p.description FROM programme_words w "
        "JOIN programmes p ON p.id = w.rowid JOIN channels c ON c.id = p.channel "
        "WHERE programme_words MATCH ?1 AND p.id NOT IN "
        "(SELECT rowid FROM programme_words WHERE programme_words MATCH ?4) "
        "ORDER BY p.stop <= ?2, CASE WHEN p.stop > ?2 THEN p.start ELSE -p.start END, c.xmltv_id LIMIT ?3",
    };
    const std::string inTitle = "title : (" + query + ")";
    const std::string inDescription = "description : (" + query + ")";
    for (const bool titles : {true, false}) {
        if (int(out.size()) >= limit)
            break;
        Statement statement(_db, sql[titles ? 0 : 1]);
        bindText(statement, 1, titles ? inTitle : inDescription);
        sqlite3_bind_int64(statement, 2, now);
        // The description group gets what the titles left: with a limit of 50 and 30 title
        // matches, 20.
        sqlite3_bind_int(statement, 3, limit - int(out.size()));
        // Parameter ?4 exists in the second query alone.
        if (!titles)
            bindText(statement, 4, inTitle);
        for (auto& p : _rows(statement))
            out.push_back({std::move(p), titles});
    }
    return out;
}
