/*
 * Runs batches of transfers against a loopback server, with the test's own thread as their owner.
 * Transfers run on threads of their own and send their events to the owner, so a test has to pump
 * until its handler has seen what it waits for. Destroying the downloader is part of what is
 * tested: it cancels what still runs and waits for the threads, and handlers can be called during
 * that time.
 */
#include "services/UrlMonikerDownloader.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "servicestest/LoopbackHttpServer.h"
#include "servicestest/TestOwner.h"

namespace Services {
namespace {

using testing::TestOwner;

using testing::Connection;
using testing::LoopbackHttpServer;
using testing::Request;
using testing::Response;

// The path decides the answer. The prefix /page/ has six characters, so /page/a yields the body
// "body of a".
void Route(const Request& r, Connection& c) {
    if (r.target.rfind("/page/", 0) == 0) {
        c.Send(Response(200, "body of " + r.target.substr(6)));
    } else if (r.target == "/moved") {
        c.Send(Response(302, "", "Location: /page/target\r\n"));
    } else if (r.target == "/stall") {
        // Announces ten bytes, sends two and keeps the connection open, so the transfer cannot
        // finish by itself until the client closes.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
        c.WaitForClose();
    } else {
        c.Send(Response(404, "no"));
    }
}

std::string Body(TUrlMoniker& m) {
    vcl::TStream* data = m.GetData();
    std::string text(static_cast<std::size_t>(data->GetSize()), '\0');
    // Reads from the start, whatever position the transfer left the stream at.
    data->SetPosition(0);
    data->ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    return text;
}

TEST(UrlMonikerDownloaderTest, ABatchBeginsOnceAndEndsAfterItsLastTransfer) {
    LoopbackHttpServer server(Route);
    TestOwner owner;
    TUrlMonikerDownloader downloader(owner);
    int begins = 0;
    int ends = 0;
    std::vector<std::string> bodies;
    std::vector<HRESULT> results;
    downloader.OnBegin = [&](TUrlMonikerDownloader&) { ++begins; };
    downloader.OnMonikerDone = [&](TUrlMonikerDownloader&, TUrlMoniker& m, HRESULT result) {
        // The handlers run on the test's thread, inside PumpUntil, so the counters and vectors
        // need no lock.
        EXPECT_TRUE(owner.IsOwnerThread());
        results.push_back(result);
        bodies.push_back(Body(m));
    };
    downloader.OnEnd = [&](TUrlMonikerDownloader&) {
        ++ends;
        EXPECT_EQ(results.size(), 3u);
    };
    for (const char* name : {"a", "b", "c"}) {
        downloader.Add(server.Url(std::string("/page/") + name));
    }
    downloader.Start();
    // The transfer threads wait in Send until their calls have run here; without the pump the
    // batch would never end.
    owner.PumpUntil([&] { return ends == 1; });
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(downloader.HasRunningMonikers());
    // The transfers run side by side and may finish in any order.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"body of a", "body of b", "body of c"}));
    EXPECT_EQ(results, (std::vector<HRESULT>{0, 0, 0}));

    // Nothing pending and nothing running: the batch begins and nothing starts.
    downloader.Start();
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 1);
}

TEST(UrlMonikerDownloaderTest, FreeingTheDownloaderWaitsForEveryTransferThreadToBeGone) {
    // A transfer's thread leaves the owner's Send after its end was handled there; freed
    // before it is gone, the owner would be touched after its end. Each thread here holds
    // back its last steps until the downloader's destructor has begun.
    LoopbackHttpServer server(Route);
    TestOwner owner;
    std::atomic<int> gone{0};
    // Until the batch has ended, no pump counts.
    std::atomic<int> pumpsBefore{std::numeric_limits<int>::max()};
    bool ended = false;
    {
        // The inner scope makes the destructor run before gone is checked.
        TUrlMonikerDownloader downloader(owner);
        downloader.OnEnd = [&](TUrlMonikerDownloader&) { ended = true; };
        for (const char* name : {"a", "b", "c"}) {
            downloader.Add(server.Url(std::string("/page/") + name));
        }
        TUrlMonikerDownloader::SetTransferThreadEndHookForTesting([&] {
            // Holds the thread as long as the count of pumps is not above the mark. The mark
            // starts at the largest int, which no count exceeds, so a thread that ends early is
            // held too.
            while (owner.pumps.load() <= pumpsBefore.load()) {
                std::this_thread::yield();
            }
            ++gone;
        });
        downloader.Start();
        owner.PumpUntil([&] { return ended; });
        // Releases the threads at the next entry to PumpUntil, which has to come from the
        // destructor. With two pumps so far, say, the third lets them go; a destructor that did
        // not wait would leave gone below 3.
        pumpsBefore = owner.pumps.load();
    }
    EXPECT_EQ(gone.load(), 3);
    // The hook is static and refers to locals of this test, so it must be cleared before they go.
    TUrlMonikerDownloader::SetTransferThreadEndHookForTesting(nullptr);
}

TEST(UrlMonikerDownloaderTest, ARaisingRedirectionHandlerRefuses) {
    LoopbackHttpServer server(Route);
    TestOwner owner;
    TUrlMonikerDownloader downloader(owner);
    HRESULT result = 1;
    bool ended = false;
    // An exception from the handler counts as a refusal: the transfer ends with E_ABORT and the
    // batch still reaches its end.
    downloader.OnMonikerRedirection = [](TUrlMonikerDownloader&, TUrlMoniker&, const std::string&,
                                         bool&) { throw vcl::Exception("no"); };
    downloader.OnMonikerDone = [&](TUrlMonikerDownloader&, TUrlMoniker&, HRESULT r) { result = r; };
    downloader.OnEnd = [&](TUrlMonikerDownloader&) { ended = true; };
    downloader.Add(server.Url("/moved"));
    downloader.Start();
    owner.PumpUntil([&] { return ended; });
    EXPECT_EQ(result, E_ABORT);
}

TEST(UrlMonikerDownloaderTest, FreeingTheDownloaderCancelsWhatRuns) {
    LoopbackHttpServer server(Route);
    TestOwner owner;
    auto downloader = std::make_unique<TUrlMonikerDownloader>(owner);
    std::vector<HRESULT> results;
    bool started = false;
    downloader->OnMonikerStart = [&](TUrlMonikerDownloader&, TUrlMoniker&) { started = true; };
    downloader->OnMonikerDone = [&](TUrlMonikerDownloader&, TUrlMoniker&, HRESULT r) {
        results.push_back(r);
    };
    downloader->Add(server.Url("/stall"));
    downloader->Add(server.Url("/stall"));
    downloader->Start();
    // One start is enough; the second transfer may or may not have begun when the downloader goes.
    owner.PumpUntil([&] { return started; });
    // The done handlers run during this call and write to results. That vector is declared after
    // the downloader and would be destroyed before it, so the downloader is freed explicitly here.
    downloader.reset();  // returns once both transfers have ended
    EXPECT_EQ(results, (std::vector<HRESULT>{E_ABORT, E_ABORT}));
}

TEST(UrlMonikerDownloaderTest, InvalidAddressIsRefusedAtAdd) {
    TestOwner owner;
    TUrlMonikerDownloader downloader(owner);
    // The refusal comes from Add itself, before any batch starts.
    EXPECT_THROW(downloader.Add("file:///etc/passwd"), EUMkInvalidURL);
    // A blank address is accepted and gives a moniker without one, to be filled in through the
    // returned reference.
    TUrlMoniker& blank = downloader.Add("  ");
    EXPECT_TRUE(blank.GetURL().empty());
    EXPECT_NE(dynamic_cast<TDownloaderOwnedUrlMoniker*>(&blank), nullptr);
}

}  // namespace
}  // namespace Services
