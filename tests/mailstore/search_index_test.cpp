// The mail search index on real files: what a stored message is searched by (decoded as the
// reading view decodes it), what typed text finds, and the index's life beside the mail folder
// (rebuilt when deleted or damaged, kept in step while a sync runs, locked by another program).
#include "mailstore/message_store.h"
#include "mailstore/search_index.h"
#include "mailstore/search_query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

using Names = std::vector<std::string>;

// The index's signals as the owner's thread receives them (queued from the worker).
struct Signals {
    // The receiver member is the connection context, so both lambdas run on the thread that built
    // this object, and only while that thread processes events. The lambdas hold this, so the
    // object has to stay where it was built.
    explicit Signals(MailSearchIndex& index)
    {
        QObject::connect(&index, &MailSearchIndex::Progress, &receiver, [this](int done, int total) {
            // The flag latches: one report delivered on another thread leaves it false for good.
            onOwnerThread = onOwnerThread && QThread::currentThread() == receiver.thread();
            progress.emplace_back(done, total);
        });
        QObject::connect(&index, &MailSearchIndex::Unavailable, &receiver, [this](const QString& reason) {
            onOwnerThread = onOwnerThread && QThread::currentThread() == receiver.thread();
            unavailable.push_back(reason);
        });
    }
    bool Finished() const
    {
        // Looks at every report kept so far, not just the last. A report of 0 of 0 counts as
        // finished too.
        return std::any_of(progress.begin(), progress.end(), [](auto p) { return p.first == p.second; });
    }
    QObject receiver;
    std::vector<std::pair<int, int>> progress;
    QStringList unavailable;
    bool onOwnerThread = true;
};

// Runs the event loop until check holds (the worker writes in the background), for at most a
// minute.
bool Eventually(const std::function<bool()>& check)
{
    QElapsedTimer timer;
    timer.start();
    // The check runs before the clock is looked at, so a condition that already holds returns at
    // once without handling any event.
    while (!check()) {
        if (timer.elapsed() > 60000)
            return false;
        // Queued signals from the worker are delivered here and nowhere else in the wait. The call
        // returns early when nothing is pending, so the loop polls the check.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Covers three decodings at once: encoded words in two charsets, quoted-printable UTF-8, and a
// soft line break. The "=" at the line end joins "strudel" and "waffles" into one word.
const char* const kQuotedPrintable =
    "From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>\r\nTo: Ann <ann@example.org>\r\n"
    "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?=\r\nMIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "The caf=C3=A9 by the cathedral serves strudel=\r\nwaffles.\r\n";
// "lighthouse" appears nowhere in the raw bytes, so finding it proves the body was decoded. Dieter
// is named only in the Cc header.
const char* const kBase64 =
    "From: Carla <carla@example.net>\r\nTo: ann@example.org\r\nCc: Dieter <dieter@example.com>\r\n"
    "Subject: Minutes\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\n"
    "VGhlIGJvYXJkIGFwcHJvdmVkIHRoZSBsaWdodGhvdXNlIHJlcGFpcnMu\r\n";  // The board approved the lighthouse repairs.
// Words are planted where a search must not look: "promotion" in a class attribute and "tracker"
// in a link address. The bold tag sits inside the phrase "quarterly report", and of the attachment
// only the file name should be searchable.
const char* const kHtml =
    "From: News <news@shop.example>\r\nTo: ann@example.org\r\nSubject: Offers\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
    "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<html><body><p class=\"promotion\">The <b>quarterly</b> report on "
    "<a href=\"http://tracker.example/\">saffron</a></p></body></html>\r\n"
    "--b1\r\nContent-Type: application/pdf; name=\"budget-forecast.pdf\"\r\n"
    "Content-Disposition: attachment; filename=\"budget-forecast.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "JVBERi0xLjQK\r\n--b1--\r\n";
// No MIME headers, so no charset is declared. The single byte E9 is Latin-1 for é and is not valid
// UTF-8 before a space.
const char* const kOldPlain =
    "From: Bob Oldtimer\r\nSubject: Lunch plans\r\n\r\nMeet at noon by the fountain, Caf\xE9 Roma.\r\n";

// Gives each test its own temporary folder with a mail folder and a database path beside it. The
// tests build the index objects themselves, some of them only after the files are stored or
// spoiled.
class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        mail_ = dir_.filePath(QStringLiteral("mail")).toStdString();
        // Store writes through a plain file stream, which creates no folders, so the mail folder
        // must exist first.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mail_)));
        database_ = dir_.filePath(QStringLiteral("search.sqlite3")).toStdString();
    }

    // Writes the stored file as the store writes a received text.
    void Store(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the line ends and the Latin-1 byte as they are. The temporary stream
        // closes at the end of the statement, so the file is complete before a sync can read it.
        std::ofstream(mail_ + "/" + name, std::ios::binary) << StoredContent(text, KindOf(text));
    }

    // The four sample messages, as a.txt ... d.txt.
    Names StoreSamples()
    {
        Store("a.txt", kQuotedPrintable);
        Store("b.txt", kBase64);
        Store("c.txt", kHtml);
        Store("d.txt", kOldPlain);
        return {"a.txt", "b.txt", "c.txt", "d.txt"};
    }

    static void SyncAndWait(MailSearchIndex& index, Names names)
    {
        // Connected before Sync is called so that no report is missed. A new object for each call
        // means that reports of an earlier sync cannot end this wait.
        Signals received(index);
        index.Sync(std::move(names));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Eventually([&] { return received.Finished(); })) << "the sync did not finish";
        EXPECT_TRUE(received.onOwnerThread);
    }

    // Lets tests compare results without depending on the order Search returns. A search that gave
    // no value is recorded as a failure here, so it cannot pass for one that found nothing.
    static Names Sorted(std::optional<Names> names)
    {
        EXPECT_TRUE(names.has_value());
        Names sorted = names.value_or(Names{});
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // Deletes the folder with its contents when the fixture is destroyed, which is after the test
    // body's own index objects are gone.
    QTemporaryDir dir_;
    std::string mail_;
    std::string database_;
};

// Needs no database: each sample goes through StoredContent and SearchDocumentOf directly, so a
// failure here points at the decoding and not at the index.
TEST(SearchDocument, DecodesWhatTheReaderSees)
{
    // The expected texts are split after some hex escapes because a following letter can be read
    // as another hex digit: "\x9F" followed by "e" would become one escape.
    struct Case {
        const char* name;
        const char* bytes;
        std::string from, subject;
        std::vector<std::string> inText, notInText;
    } cases[] = {
        {"QuotedPrintableAndEncodedWords", kQuotedPrintable, "J\xC3\xB6rg M\xC3\xBC" "ller",
         "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", {"caf\xC3\xA9", "strudelwaffles", "Ann"}, {"=C3", "=\r\n"}},
        {"Base64WithCc", kBase64, "Carla", "Minutes", {"lighthouse repairs", "Dieter"}, {"VGhl"}},
        {"HtmlAndAttachment", kHtml, "News", "Offers", {"quarterly report on saffron", "budget-forecast.pdf"},
         {"<b>", "promotion", "tracker", "JVBER"}},
        {"OldPlainLatin1", kOldPlain, "Bob Oldtimer", "Lunch plans", {"fountain, Caf\xC3\xA9 Roma"}, {"Subject:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.bytes;
        const SearchDocument document = SearchDocumentOf(StoredContent(text, KindOf(text)));
        // The sender is checked by containment, which leaves room for the address beside the name,
        // while the subject must match exactly.
        EXPECT_NE(document.from.find(c.from), std::string::npos) << document.from;
        EXPECT_EQ(document.subject, c.subject);
        for (const std::string& part : c.inText)
            EXPECT_NE(document.text.find(part), std::string::npos) << part << " in " << document.text;
        for (const std::string& part : c.notInText)
            EXPECT_EQ(document.text.find(part), std::string::npos) << part << " in " << document.text;
    }
}

// The headers declare no type, and the body opens with "-->" and closes the html element. The text
// around the image has to be kept and the image address dropped.
TEST(SearchDocument, OldHtmlMessageIsSearchedByItsText)
{
    const std::string text = "From: Old Sender\r\nSubject: Pictures\r\n\r\n--><p>Holiday <img src=\"http://x.example/p.gif\">"
                             "photos</p></body></html>\r\n";
    const SearchDocument document = SearchDocumentOf(StoredContent(text, KindOf(text)));
    EXPECT_NE(document.text.find("Holiday"), std::string::npos) << document.text;
    EXPECT_EQ(document.text.find("x.example"), std::string::npos) << document.text;
    EXPECT_EQ(document.from, "Old Sender");
}

TEST(SearchExpressionTest, NothingToSearchForIsEmpty)
{
    // Each input leaves no word to look for: blanks, a lone quote, a field prefix with nothing
    // behind it, punctuation, or bytes that are not valid UTF-8.
    for (const char* typed : {"", "   \t\r\n", "\"", "from:", "SUBJECT:", "*** -- ()", "\x80\xff"})
        EXPECT_EQ(SearchExpression(typed), "") << typed;
}

TEST_F(SearchIndexTest, FindsMessagesByDecodedWords)
{
    MailSearchIndex index(database_, mail_);
    SyncAndWait(index, StoreSamples());
    const struct {
        const char* typed;
        Names found;
    } cases[] = {
        {"koln", {"a.txt"}},                       // encoded-word subject, diacritics ignored
        {"CAFE", {"a.txt", "d.txt"}},              // quoted-printable UTF-8, and Latin-1 as stored
        {"lighthouse", {"b.txt"}},                 // base64 body
        {"dieter", {"b.txt"}},                     // Cc
        {"quarterly saffron", {"c.txt"}},          // HTML text
        {"tracker", {}},                           // ... not its tags
        {"promotion", {}},
        {"budget", {"c.txt"}},                     // attachment name
        {"fountain noon", {"d.txt"}},              // old plain message; AND of words
        {"fountain quarterly", {}},
        {"from:oldtimer", {"d.txt"}},              // sender only
        {"From:Bob lunch", {"d.txt"}},
        {"from:lunch", {}},
        {"subject:lunch", {"d.txt"}},
        {"subject:fountain", {}},
        {"subject:minutes from:carla", {"b.txt"}},
        {"ann@example.org", {"a.txt", "b.txt", "c.txt"}},  // To, as a phrase
        {"quart", {"c.txt"}},                      // last word as a beginning
        {"quart report", {}},                      // ... only the last
        {"report quart", {"c.txt"}},
        {"quarterly r", {}},                       // ... from its second character
        {"quarterly re", {"c.txt"}},
        {"from:jm@exa", {"a.txt"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sorted(index.Search(c.typed)), c.found) << c.typed;
}

// Quotes, stars, brackets, column prefixes and words such as AND or NEAR could be taken for query
// syntax. Whatever is typed, Search must return a value, even if it is an empty list.
TEST_F(SearchIndexTest, AnyTypedTextSearchesWithoutError)
{
    MailSearchIndex index(database_, mail_);
    SyncAndWait(index, StoreSamples());
    // Built in steps because a NUL inside a literal would end the string when it is converted from
    // a C string. The text behind the NUL starts with a quote.
    std::string nulled = "lighthouse";
    nulled += '\0';
    nulled += "\"repairs";
    const std::string typed[] = {
        "\"", "\"lighthouse", "lighthouse\"", "\"lighthouse repairs\"", "light*", "*", "**lighthouse",
        "lighthouse:", ":lighthouse", "text:lighthouse", "sender:carla", "{sender}:carla", "[lighthouse]",
        "(lighthouse", "lighthouse)", "-lighthouse", "lighthouse -repairs", "'; DROP TABLE files; --",
        "AND", "OR lighthouse", "lighthouse NOT", "NEAR(lighthouse repairs)", "lighthouse AND OR NOT NEAR",
        "from:", "from: lighthouse", "subject:\"", "^lighthouse", "lighthouse+repairs", nulled,
        std::string(100000, 'x'), std::string(5000, '"'), "\xE2\x80\x94 lighthouse \xC3",
        [] {
            // Makes 2000 different words, w0 to w1999, to try a query with very many terms.
            std::string many;
            for (int i = 0; i < 2000; ++i)
                many += "w" + std::to_string(i) + " ";
            return many;
        }(),
    };
    // Only the presence of a result is checked here, not what it holds. The message is cut to 60
    // bytes because one input is 100000 long.
    for (const std::string& t : typed)
        EXPECT_TRUE(index.Search(t).has_value()) << t.substr(0, 60);

    // What is plainly text in them still finds its message, and the tables are all there.
    for (const char* t : {"\"lighthouse", "[lighthouse]", "(lighthouse", "-lighthouse", "lighthouse:",
                          "\xE2\x80\x94 lighthouse", "lighthouse\" repairs"})
        EXPECT_EQ(Sorted(index.Search(t)), Names{"b.txt"}) << t;
    EXPECT_EQ(Sorted(index.Search(nulled)), Names{"b.txt"});
    // "OR" counts as a word to be found like the others. As an operator it would have returned
    // b.txt and c.txt.
    EXPECT_EQ(Sorted(index.Search("lighthouse OR quarterly")), Names{});
    EXPECT_EQ(Sorted(index.Search("fountain")), Names{"d.txt"});
}

// The list given to Sync is the full set to keep: the second call leaves out c.txt and d.txt, so
// they go, while the changed b.txt is read again. A name without a file does not stop the sync
// from finishing.
TEST_F(SearchIndexTest, SyncDropsAndReindexesChangedFiles)
{
    MailSearchIndex index(database_, mail_);
    SyncAndWait(index, StoreSamples());
    // The new text keeps the name but lacks "lighthouse", so a leftover of the old entry would
    // show up in the search below.
    Store("b.txt", "From: Carla <carla@example.net>\r\nSubject: Minutes\r\n\r\nThe harbour crane is fixed.\r\n");
    SyncAndWait(index, {"a.txt", "b.txt", "missing.txt"});
    EXPECT_EQ(Sorted(index.Search("harbour")), Names{"b.txt"});
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{});
    EXPECT_EQ(Sorted(index.Search("fountain")), Names{});  // d.txt not named any more

    index.Remove("a.txt");
    // Remove is carried out in the background, hence the polling. The file a.txt is still in the
    // mail folder; only its index entry goes.
    EXPECT_TRUE(Eventually([&] { return Sorted(index.Search("koln")).empty(); }));
    EXPECT_EQ(Sorted(index.Search("carla")), Names{"b.txt"});
}

// The first sync has to reach its total although b.txt cannot be opened, and must not record it as
// indexed. Otherwise the second sync could pass over the file once it is back.
TEST_F(SearchIndexTest, UnreadableFileIsIndexedByALaterSync)
{
    MailSearchIndex index(database_, mail_);
    const Names names = StoreSamples();
    const std::string hidden = mail_ + "/b.txt";
    ASSERT_EQ(std::rename(hidden.c_str(), (hidden + ".away").c_str()), 0);
    SyncAndWait(index, names);
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{});
    ASSERT_EQ(std::rename((hidden + ".away").c_str(), hidden.c_str()), 0);
    SyncAndWait(index, names);
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{"b.txt"});
}

// Each case builds a good index, closes it, spoils the files and expects one ordinary sync to
// restore the results. The cases share a folder, so each starts from the database the one before
// it rebuilt.
TEST_F(SearchIndexTest, RebuildsADeletedOrDamagedDatabase)
{
    const Names names = StoreSamples();
    const struct {
        const char* name;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"Deleted",
         [](const std::string& path) {
             // SQLite may keep recent changes in the -wal file, so all three files go together. A
             // file that does not exist is simply not removed.
             for (const char* suffix : {"", "-wal", "-shm"})
                 std::remove((path + suffix).c_str());
         }},
        {"Garbage",
         [](const std::string& path) {
             for (const char* suffix : {"-wal", "-shm"})
                 std::remove((path + suffix).c_str());
             std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
         }},
        {"PagesOverwritten",
         [](const std::string& path) {
             // The header stays; the tables' pages after it are garbage.
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             // Opening for both reading and writing does not truncate, so the first 4096 bytes
             // survive, including the SQLite header. The next 64 KiB, bytes 4096 to 69631, are
             // overwritten, so the damage lies behind a valid header.
             file.seekp(4096);
             file << std::string(64 * 1024, '\x5a');
         }},
        {"OtherVersion",
         [](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // The file remains a well-formed database; only the version number stored in it
             // changes.
             sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // This inner scope destroys the first index before the files are spoiled, so the
            // second one has to open them anew.
            MailSearchIndex index(database_, mail_);
            SyncAndWait(index, names);
            ASSERT_EQ(Sorted(index.Search("lighthouse")), Names{"b.txt"});
        }
        c.spoil(database_);
        MailSearchIndex index(database_, mail_);
        Signals received(index);
        SyncAndWait(index, names);
        EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{"b.txt"});
        EXPECT_EQ(Sorted(index.Search("fountain")), Names{"d.txt"});
        // Rebuilding must happen quietly: the owner is not told that the search is unavailable.
        EXPECT_TRUE(received.unavailable.isEmpty());
    }
}

// A search on the missing database answers with an empty list and leaves the rebuilding to the
// next Sync or Add.
TEST_F(SearchIndexTest, DeletedWhileOpenIsRebuiltByTheNextJob)
{
    MailSearchIndex index(database_, mail_);
    const Names names = StoreSamples();
    SyncAndWait(index, names);
    ASSERT_EQ(Sorted(index.Search("lighthouse")), Names{"b.txt"});
    // On Linux an open handle can go on reading a deleted file, so an index that relied on its old
    // handle would still find b.txt.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((database_ + suffix).c_str());
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{});  // nothing indexed, not an error
    SyncAndWait(index, names);
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{"b.txt"});

    // Deleted again, then one message stored: the new database holds it and what the last sync
    // named.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((database_ + suffix).c_str());
    Store("e.txt", "From: Eve <eve@example.org>\r\nSubject: Kayak\r\n\r\nPaddles for the lighthouse trip.\r\n");
    index.Add("e.txt");
    // Only e.txt was handed to Add, yet b.txt must be back as well, so the index has to remember
    // the names of the last sync.
    EXPECT_TRUE(Eventually([&] { return Sorted(index.Search("lighthouse")) == Names{"b.txt", "e.txt"}; }));
    EXPECT_EQ(Sorted(index.Search("fountain")), Names{"d.txt"});
}

TEST_F(SearchIndexTest, MessageAddedDuringASyncIsFoundAfterIt)
{
    Names names;
    // This many files make the sync long enough to report progress in several steps and to have
    // other calls arrive behind it.
    for (int i = 0; i < 3000; ++i) {
        names.push_back("m" + std::to_string(i) + ".txt");
        Store(names.back(), "From: Sender " + std::to_string(i) + "\r\nSubject: Bulk " + std::to_string(i) +
                                "\r\n\r\nA common paragraph of filler text.\r\n");
    }
    MailSearchIndex index(database_, mail_);
    Signals received(index);
    index.Sync(names);
    EXPECT_TRUE(index.Syncing());
    // late.txt is not in the list being synced, and a sync drops what its list does not name. The
    // Add must therefore take effect after the sync.
    Store("late.txt", kBase64);
    index.Add("late.txt");
    // Searching works meanwhile, on what is indexed so far.
    EXPECT_TRUE(index.Search("filler").has_value());

    // Does not use Sorted, because a search that gives no value during the wait should be tried
    // again and not recorded as a failure.
    EXPECT_TRUE(Eventually([&] {
        const auto found = index.Search("lighthouse");
        return found && *found == Names{"late.txt"};
    }));
    EXPECT_FALSE(index.Syncing());
    // The index may be done while its last reports are still queued for this thread, so they are
    // waited for separately.
    ASSERT_TRUE(Eventually([&] { return received.Finished(); }));
    // The total stays at the 3000 names given to Sync; the added message is not counted.
    EXPECT_EQ(received.progress.back(), std::make_pair(3000, 3000));
    EXPECT_EQ(index.Search("filler common")->size(), 3000u);
    // Progress came in steps, each further than the one before, on the owner's thread.
    EXPECT_GT(received.progress.size(), 2u);
    for (std::size_t i = 1; i < received.progress.size(); ++i)
        EXPECT_GT(received.progress[i].first, received.progress[i - 1].first);
    EXPECT_TRUE(received.onOwnerThread);

    // A sync of a list made before the message was stored, with its Add behind it, keeps it.
    index.Sync(names);
    index.Add("late.txt");
    // The sync has to be over before the search counts: until it runs, the earlier entry for
    // late.txt would satisfy the check below.
    EXPECT_TRUE(Eventually([&] { return !index.Syncing(); }));
    EXPECT_TRUE(Eventually([&] {
        const auto found = index.Search("lighthouse");
        return found && *found == Names{"late.txt"};
    }));
}

TEST_F(SearchIndexTest, LockedDatabaseIsUnavailableWithoutHanging)
{
    const Names names = StoreSamples();
    {
        MailSearchIndex index(database_, mail_);
        SyncAndWait(index, names);
    }
    // Another program holds the database for itself.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone would still let others read; the exclusive locking mode
    // shuts them out. The DELETE matches no row, so the contents stay intact for the last check.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM files WHERE 0;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    MailSearchIndex index(database_, mail_);
    Signals received(index);
    const auto started = std::chrono::steady_clock::now();
    // No value means the search could not be made, unlike an empty list, which means nothing was
    // found. It must also come back within two seconds, since Search runs on the caller's thread.
    EXPECT_EQ(index.Search("lighthouse"), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // The worker waits longer, then says why; it never takes the database for damaged.
    index.Sync(names);
    ASSERT_TRUE(Eventually([&] { return !received.unavailable.isEmpty(); }));
    EXPECT_TRUE(received.unavailable.first().contains(QStringLiteral("in use by another program")));

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // With the exclusive locking mode the lock outlives the COMMIT, so it is closing the
    // connection that lets the index in again.
    sqlite3_close(other);
    // Sync is not called again: the entries written before the lock must have survived, and the
    // same index object must be able to read them.
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{"b.txt"});
}

TEST_F(SearchIndexTest, DatabaseThatCannotBeCreatedIsReported)
{
    // SQLite creates a missing database file but not missing folders, so opening this path fails.
    MailSearchIndex index(dir_.filePath(QStringLiteral("no/such/folder/search.sqlite3")).toStdString(), mail_);
    Signals received(index);
    index.Sync(StoreSamples());
    ASSERT_TRUE(Eventually([&] { return !received.unavailable.isEmpty(); }));
    EXPECT_TRUE(received.unavailable.first().contains(QStringLiteral("cannot be written")));
    // A database that does not exist counts as nothing indexed, so the answer is an empty list and
    // not the missing value a locked one gives.
    EXPECT_EQ(Sorted(index.Search("lighthouse")), Names{});
}

TEST_F(SearchIndexTest, DatabasePathIsPerMailFolderInTheCache)
{
    const std::string cache = dir_.filePath(QStringLiteral("cache")).toStdString();
    // Points the cache into the temporary folder, so the test leaves the user's own cache alone.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache));
    const std::string first = MailSearchDatabasePath(mail_);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first.rfind(cache + "/vantiro/", 0), 0u) << first;
    EXPECT_TRUE(QDir(QString::fromStdString(cache + "/vantiro")).exists());
    // A trailing slash names the same folder and must lead to the same database, while the
    // different folder name below must not.
    EXPECT_EQ(MailSearchDatabasePath(mail_ + "/"), first);
    EXPECT_NE(MailSearchDatabasePath(mail_ + "2"), first);
    // The variable belongs to the whole process. The checks above are not fatal, so this line is
    // reached even when one fails.
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace tess
