/*
 * Runs the HTTP file retriever against a loopback server and checks what reaches the caller and
 * the download folder. Each test registers answers by request path, queues files in a batch,
 * starts it and pumps the owner until the batch has ended. The answers run on the server's side
 * while the test pumps, so they share state with it through a mutex, an atomic flag or a wake-up.
 * The checks cover size bounds, stalled and cut-off transfers, a batch started from the end of
 * another, and a batch replaced while it runs.
 */
#include "services/update/UpdateFileRetriever.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "UpdateTestSupport.h"
#include "servicestest/LoopbackHttpServer.h"
#include "servicestest/TestOwner.h"

namespace Services::Update {
namespace {

using Services::testing::Connection;
using Services::testing::LoopbackHttpServer;
using Services::testing::Request;
using Services::testing::Response;
using Services::testing::TestOwner;
using testing::Exists;
using testing::ReadFile;
using testing::UpdateTest;
using testing::WriteFile;

class UpdateFileRetrieverTest : public UpdateTest {
protected:
    void TearDown() override {
        // The timeout is static, so a value set by one test would otherwise carry over into the
        // next.
        TUpdateFileRetrieverHttp::SetInactivityTimeoutForTesting(0);
        UpdateTest::TearDown();
    }
    // Runs one batch of (name, bound) files; the failed addresses.
    std::vector<std::string> Fetch(const std::vector<std::pair<std::string, std::int64_t>>& files) {
        // The callbacks below capture locals that are destroyed before the retriever, so this
        // function must not return while a batch can still report.
        TUpdateFileRetrieverHttp retriever(m_owner);
        retriever.TargetFolder = P("downloads");
        std::vector<std::string> failed;
        bool done = false;
        retriever.OnError = [&](const std::string& address, const std::string&, std::int32_t) {
            // Keeps what follows the last slash, so an address ending in "/large.ccc" is recorded
            // as "large.ccc" and the server's port doesn't matter to the tests.
            failed.push_back(address.substr(address.rfind('/') + 1));
        };
        retriever.OnDone = [&] { done = true; };
        for (const auto& [name, bound] : files) {
            TFileToRetrieve& f = retriever.AddFile();
            f.FileName = name;
            f.Location = m_server.Url("/");
            f.MaxSize = bound;
        }
        retriever.Retrieve();
        // The end is reported before the retriever has necessarily gone idle, so both conditions
        // are awaited.
        m_owner.PumpUntil([&] { return done && !retriever.IsBusy(); });
        return failed;
    }
    // What the download folder holds besides the files named.
    std::vector<std::string> Leftovers() const {
        // Every entry is listed, the expected files too, so a test compares against the full
        // content of the folder and a stray partial file shows up as an extra name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(P("downloads"))) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no specified order; sorting lets the result be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::mutex m_mutex;
    std::map<std::string, std::function<void(Connection&)>> m_answers;
    // Declared after the mutex and the answers its handler uses, so it is destroyed before them.
    LoopbackHttpServer m_server{[this](const Request& r, Connection& c) {
                                    std::function<void(Connection&)> answer;
                                    {
                                        // The lock covers only the lookup. The answer is copied
                                        // out and called after the block, because one that waits
                                        // for the client to close would otherwise hold up every
                                        // other request.
                                        std::lock_guard<std::mutex> lock(m_mutex);
                                        const auto found = m_answers.find(r.target);
                                        if (found != m_answers.end()) {
                                            answer = found->second;
                                        }
                                    }
                                    if (answer) {
                                        answer(c);
                                    } else {
                                        c.Send(Response(404, ""));
                                    }
                                },
                                true};
    TestOwner m_owner;
};

TEST_F(UpdateFileRetrieverTest, TooMuchIsRefusedAndLeavesTheOldFileAsItWas) {
    // 3,145,745 bytes, far above the bound of 1000 given to two of the files below.
    const std::string big(3 * 1024 * 1024 + 17, 'b');
    m_answers["/large.ccc"] = [&](Connection& c) { c.Send(Response(200, big)); };
    m_answers["/announced.ccc"] = [&](Connection& c) { c.Send(Response(200, big)); };
    // No length announced: the content ends when the server closes.
    m_answers["/unannounced.ccc"] = [&](Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big);
    };
    WriteFile(P("downloads/announced.ccc"), "the old one");
    WriteFile(P("downloads/unannounced.ccc"), "the old one");
    const auto failed = Fetch({{"large.ccc", 0},  // the default bound takes it
                               {"announced.ccc", 1000},
                               {"unannounced.ccc", 1000}});
    // Compared as sets, so the order in which the two failures arrive is irrelevant.
    EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()),
              (std::set<std::string>{"announced.ccc", "unannounced.ccc"}));
    // A large package went to disk whole; the refused ones left no part and no new file.
    EXPECT_EQ(ReadFile(P("downloads/large.ccc")), big);
    EXPECT_EQ(ReadFile(P("downloads/announced.ccc")), "the old one");
    EXPECT_EQ(ReadFile(P("downloads/unannounced.ccc")), "the old one");
    EXPECT_EQ(Leftovers(),
              (std::vector<std::string>{"announced.ccc", "large.ccc", "unannounced.ccc"}));
}

TEST_F(UpdateFileRetrieverTest, AStalledOrDroppedDownloadFailsAndReplacesNothing) {
    TUpdateFileRetrieverHttp::SetInactivityTimeoutForTesting(300);
    m_answers["/stalled.ccc"] = [](Connection& c) {
        // Announces 1000 bytes but sends the 4 of "half", so the transfer can end only through the
        // inactivity timeout.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nhalf");
        c.WaitForClose();  // sends nothing more until the client gives up
    };
    m_answers["/dropped.ccc"] = [](Connection& c) {
        // Same 4 of 1000 bytes, but the answer returns at once instead of holding the connection.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nhalf");
    };
    WriteFile(P("downloads/stalled.ccc"), "installed");
    WriteFile(P("downloads/dropped.ccc"), "installed");
    const auto failed = Fetch({{"stalled.ccc", 0}, {"dropped.ccc", 0}});
    EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()),
              (std::set<std::string>{"stalled.ccc", "dropped.ccc"}));
    EXPECT_EQ(ReadFile(P("downloads/stalled.ccc")), "installed");
    EXPECT_EQ(ReadFile(P("downloads/dropped.ccc")), "installed");
    EXPECT_EQ(Leftovers(), (std::vector<std::string>{"dropped.ccc", "stalled.ccc"}));
}

// The end of a batch started the next one, which freed the downloader still running the end's
// handler: its destructor waited for the thread that waited for the handler.
TEST_F(UpdateFileRetrieverTest, TheEndOfABatchMayStartTheNext) {
    m_answers["/first.cuf"] = [](Connection& c) { c.Send(Response(200, "first")); };
    m_answers["/second.ccc"] = [](Connection& c) { c.Send(Response(200, "second")); };
    TUpdateFileRetrieverHttp retriever(m_owner);
    retriever.TargetFolder = P("downloads");
    int batches = 0;
    std::function<void()> next = [&] {
        ++batches;
        // Only the first end starts another batch; without this check the second end would start a
        // third, and so on.
        if (batches == 1) {
            // Retrieve works on what Files holds, so the finished entry goes first or it would be
            // fetched again.
            retriever.Files.clear();
            TFileToRetrieve& f = retriever.AddFile();
            f.FileName = "second.ccc";
            f.Location = m_server.Url("/");
            retriever.Retrieve();
        }
    };
    retriever.OnDone = [&] { next(); };
    TFileToRetrieve& f = retriever.AddFile();
    f.FileName = "first.cuf";
    f.Location = m_server.Url("/");
    // A deadlock here would hang the test run, so the watchdog limits the wait.
    const testing::Watchdog watchdog(60);
    retriever.Retrieve();
    m_owner.PumpUntil([&] { return batches == 2 && !retriever.IsBusy(); });
    EXPECT_EQ(ReadFile(P("downloads/first.cuf")), "first");
    EXPECT_EQ(ReadFile(P("downloads/second.ccc")), "second");
}

// A batch replaced while it runs is cancelled, and its ends are no longer reported.
TEST_F(UpdateFileRetrieverTest, ABatchReplacedWhileItRunsIsCancelledQuietly) {
    std::atomic<bool> stalled{false};
    m_answers["/slow.ccc"] = [&](Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nhalf");
        stalled = true;
        // Setting the flag alone does not make the pumping thread look at its condition again.
        m_owner.Wake();
        c.WaitForClose();
    };
    m_answers["/quick.ccc"] = [](Connection& c) { c.Send(Response(200, "quick")); };
    TUpdateFileRetrieverHttp retriever(m_owner);
    retriever.TargetFolder = P("downloads");
    std::vector<std::string> errors;
    int done = 0;
    retriever.OnError = [&](const std::string& a, const std::string&, std::int32_t) {
        errors.push_back(a);
    };
    retriever.OnDone = [&] { ++done; };
    TFileToRetrieve& slow = retriever.AddFile();
    slow.FileName = "slow.ccc";
    slow.Location = m_server.Url("/");
    retriever.Retrieve();
    // Replacing only after part of the body was sent ensures the first batch is really under way.
    m_owner.PumpUntil([&] { return stalled.load(); });
    retriever.Files.clear();
    TFileToRetrieve& quick = retriever.AddFile();
    quick.FileName = "quick.ccc";
    quick.Location = m_server.Url("/");
    retriever.Retrieve();
    // An end reported for the replaced batch as well would raise the count beyond the single one
    // expected.
    m_owner.PumpUntil([&] { return done == 1 && !retriever.IsBusy(); });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile(P("downloads/quick.ccc")), "quick");
    EXPECT_FALSE(Exists(P("downloads/slow.ccc")));
    // A later batch runs as well (the replaced one, ended by now or not, is let go).
    std::filesystem::remove(P("downloads/quick.ccc"));
    // Files still holds the quick entry, so this repeats that download; with the earlier copy
    // removed, the file read below can come only from this batch.
    retriever.Retrieve();
    m_owner.PumpUntil([&] { return done == 2 && !retriever.IsBusy(); });
    EXPECT_EQ(ReadFile(P("downloads/quick.ccc")), "quick");
}

}  // namespace
}  // namespace Services::Update
