/*
 * Exercises single transfers against a loopback server, from setting the address to the final
 * result, and the stored form of a moniker's settings. Execute works synchronously: it fires the
 * events on the way, keeps the status, the result and the data in the moniker, and throws
 * EUMkBindFailed when the transfer did not succeed. Tests therefore set handlers and options
 * first, and can still read the state after the exception. The server's routes produce the awkward
 * answers, such as short bodies, redirection chains and stalls.
 */
#include "services/UrlMoniker.h"

#include <gtest/gtest.h>

#include "servicestest/LoopbackHttpServer.h"

namespace Services {
namespace {

using testing::Connection;
using testing::LoopbackHttpServer;
using testing::Request;
using testing::Response;

// The routes of the tests' server.
void Route(const Request& r, Connection& c) {
    const std::string& t = r.target;
    if (t == "/ok") {
        c.Send(Response(200, "hello", "Content-Type: text/plain\r\n"));
    } else if (t.rfind("/echo", 0) == 0) {
        // Sends the request back as text, so a test can compare method, target, content type, body
        // and agent in one string. The route is matched by prefix because a query may follow.
        c.Send(Response(200, r.method + " " + t + " [" + r.Header("Content-Type") + "] " + r.body +
                                 " ua=" + r.Header("User-Agent")));
    } else if (t.rfind("/r/", 0) == 0) {
        // A chain of n redirections: /r/3 leads to /r/2, /r/1 and /r/0, which answers with the
        // text.
        const int n = std::stoi(t.substr(3));
        c.Send(n == 0 ? Response(200, "arrived")
                      : Response(302, "", "Location: /r/" + std::to_string(n - 1) + "\r\n"));
    } else if (t == "/circle/a" || t == "/circle/b") {
        c.Send(
            Response(302, "moved",
                     std::string("Location: /circle/") + (t.back() == 'a' ? "b" : "a") + "\r\n"));
    } else if (t == "/tofile") {
        c.Send(Response(302, "", "Location: file:///etc/hostname\r\n"));
    } else if (t == "/post-redirect") {
        c.Send(Response(303, "", "Location: /echo\r\n"));
    } else if (t == "/missing") {
        c.Send(Response(404, "not here"));
    } else if (t == "/half") {
        // Half of the announced 1000 bytes, then the connection ends.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
               std::string(500, 'x'));
    } else if (t == "/huge") {
        // Announces ten billion bytes, more than 32 bits can hold, and sends five.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\nConnection: close\r\n\r\nfive!");
    } else if (t == "/unannounced") {
        // Without a length, the end of the connection marks the end of the body.
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(300000, 'u'));
    } else if (t == "/stall") {
        // Two of ten bytes, then silence with the connection open until the client gives up.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nab");
        c.WaitForClose();
    } else if (t == "/auth") {
        if (r.Header("Authorization") == "Basic dXNlcjpwdw==") {  // user:pw
            c.Send(Response(200, "secret"));
        } else {
            c.Send(Response(401, "who are you", "WWW-Authenticate: Basic realm=\"t\"\r\n"));
        }
    } else {
        c.Send(Response(500, "no route"));
    }
}

std::string DataText(TUrlMoniker& m) {
    vcl::TStream* data = m.GetData();
    std::string text(static_cast<std::size_t>(data->GetSize()), '\0');
    // The size is known by now; reading starts at 0 because the position after a transfer is not
    // relied on.
    data->SetPosition(0);
    data->ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    return text;
}

class UrlMonikerTest : public ::testing::Test {
protected:
    // Built anew for each test along with the fixture, so no connection or state is carried over
    // between tests.
    LoopbackHttpServer server{Route};
};

TEST_F(UrlMonikerTest, GetDeliversBodyHeadersAndEventsInOrder) {
    TUrlMoniker m;
    m.SetURL(server.Url("/ok"));
    std::vector<std::string> events;
    m.OnStart = [&](TUrlMoniker&) { events.push_back("start"); };
    // The last argument lets a handler stop the transfer; left alone, it goes on.
    m.OnHeaders = [&](TUrlMoniker&, std::uint32_t code, const std::u16string& headers, bool&) {
        events.push_back("headers " + std::to_string(code));
        EXPECT_NE(headers.find(u"Content-Type: text/plain"), std::u16string::npos);
    };
    m.OnContentTypeAvailable = [&](TUrlMoniker&, const std::string& type) {
        events.push_back("type " + type);
    };
    m.OnDone = [&](TUrlMoniker&, HRESULT result) {
        events.push_back("done " + std::to_string(result));
    };
    m.Execute();
    EXPECT_EQ(DataText(m), "hello");
    EXPECT_EQ(m.GetStatusCode(), 200);
    EXPECT_EQ(m.GetOperationResult(), 0);
    EXPECT_FALSE(m.GetRunning());
    // The type is reported after the headers it was taken from, and done comes last with result 0.
    EXPECT_EQ(events,
              (std::vector<std::string>{"start", "headers 200", "type text/plain", "done 0"}));
    // The list starts with the requested address, so a transfer without redirections has one
    // entry.
    ASSERT_EQ(m.GetURLList().size(), 1u);
}

TEST_F(UrlMonikerTest, VarsGoIntoTheQueryOrTheBody) {
    TUrlMoniker get;
    get.SetURL(server.Url("/echo"));
    get.Vars = {"a=1", "b=2"};
    get.UserAgent = "tester/1";
    get.Execute();
    // A GET carries the variables in its query. The empty brackets and the two blanks after them
    // show that neither a content type nor a body was sent.
    EXPECT_EQ(DataText(get), "GET /echo?a=1&b=2 []  ua=tester/1");

    TUrlMoniker post;
    post.SetURL(server.Url("/echo"));
    post.Operation = TUrlMonikerOperation::umPost;
    post.Vars = {"a=1", "b=2"};
    post.Execute();
    // A POST carries the same joined text as its body and leaves the target alone.
    EXPECT_EQ(DataText(post), "POST /echo [application/x-www-form-urlencoded] a=1&b=2 ua=");

    TUrlMoniker data;
    data.SetURL(server.Url("/echo"));
    data.Operation = TUrlMonikerOperation::umPut;
    // Post data takes precedence: the variables appear in neither the target nor the body, and the
    // content type changes with it.
    data.Vars = {"ignored=1"};
    data.PostData().WriteBuffer("raw body", 8);
    data.Execute();
    EXPECT_EQ(DataText(data), "PUT /echo [multipart/form-data] raw body ua=");
}

TEST_F(UrlMonikerTest, RedirectionsAreCountedAndCirclesRefused) {
    struct Row {
        std::string path;
        std::int32_t maxRedirections;
        HRESULT result;
        std::int32_t followed;
    };
    // The bound is the number of redirections followed, so 100 still arrives with a bound of 100,
    // and -1 sets no bound. An address may be reached twice; the third arrival is refused as a
    // circle.
    const Row rows[] = {
        {"/r/3", 100, 0, 3},
        {"/r/100", 100, 0, 100},
        {"/r/101", 100, kTooManyRedirections, 100},  // the 101st is refused
        {"/r/101", -1, 0, 101},
        {"/circle/a", 100, kCircularRedirection, 3},  // a b a b, then the third arrival at a
    };
    for (const Row& row : rows) {
        TUrlMoniker m;
        m.SetURL(server.Url(row.path));
        m.MaxRedirections = row.maxRedirections;
        if (row.result == 0) {
            EXPECT_NO_THROW(m.Execute()) << row.path;
            EXPECT_EQ(DataText(m), "arrived");
        } else {
            // Caught by hand instead of with EXPECT_THROW, to compare the result the exception
            // carries with the one the moniker keeps.
            try {
                m.Execute();
                ADD_FAILURE() << row.path;
            } catch (const EUMkBindFailed& e) {
                EXPECT_EQ(e.GetResult(), row.result) << row.path;
            }
        }
        EXPECT_EQ(m.GetOperationResult(), row.result) << row.path;
        EXPECT_EQ(m.GetRedirectionCount(), row.followed) << row.path;
        // One entry for the first address and one for each redirection followed; the refused
        // target is not added. For /circle/a that is 3 + 1 = 4.
        EXPECT_EQ(m.GetURLList().size(), static_cast<std::size_t>(row.followed) + 1) << row.path;
    }
}

TEST_F(UrlMonikerTest, RedirectionToAnotherSchemeIsNeverFollowed) {
    // A server must not make the client read a local file.
    TUrlMoniker m;
    m.SetURL(server.Url("/tofile"));
    EXPECT_THROW(m.Execute(), EUMkBindFailed);
    // A refused target gives the same result as a cancelled transfer, and none of the file's
    // content reaches the data.
    EXPECT_EQ(m.GetOperationResult(), E_ABORT);
    EXPECT_EQ(DataText(m), "");
}

TEST_F(UrlMonikerTest, OwnerRefusesARedirection) {
    TUrlMoniker m;
    m.SetURL(server.Url("/r/2"));
    m.OnRedirection = [](TUrlMoniker&, const std::string& url, bool& follow) {
        // Follows to /r/1 and refuses /r/0, so one redirection is counted out of the two that the
        // server offers.
        follow = url.find("/r/0") == std::string::npos;
    };
    EXPECT_THROW(m.Execute(), EUMkBindFailed);
    EXPECT_EQ(m.GetOperationResult(), E_ABORT);
    EXPECT_EQ(m.GetRedirectionCount(), 1);

    TUrlMoniker raising;
    raising.SetURL(server.Url("/r/1"));
    raising.OnRedirection = [](TUrlMoniker&, const std::string&, bool&) {
        throw vcl::Exception("no");
    };
    // The handler's own exception does not come through; Execute reports it as a refusal with its
    // usual exception type.
    EXPECT_THROW(raising.Execute(), EUMkBindFailed);
    EXPECT_EQ(raising.GetOperationResult(), E_ABORT);
}

TEST_F(UrlMonikerTest, PostRedirectedBy303BecomesAGet) {
    TUrlMoniker m;
    m.SetURL(server.Url("/post-redirect"));
    m.Operation = TUrlMonikerOperation::umPost;
    m.Vars = {"x=1"};
    m.Execute();
    // After the 303 the variables are not sent again, in the query or in the body, and the form's
    // content type is gone too.
    EXPECT_EQ(DataText(m), "GET /echo []  ua=");
}

TEST_F(UrlMonikerTest, StatusOutsideTwoHundredsFailsAndKeepsTheBody) {
    TUrlMoniker m;
    m.SetURL(server.Url("/missing"));
    try {
        m.Execute();
        ADD_FAILURE();
    } catch (const EUMkBindFailed& e) {
        EXPECT_EQ(e.GetResult(), INET_E_DATA_NOT_AVAILABLE);
        EXPECT_EQ(e.GetStatusCode(), 404);
        // The message contains the result as lower-case hex digits after a dollar sign.
        EXPECT_NE(std::string(e.what()).find("$800c0007"), std::string::npos) << e.what();
    }
    EXPECT_EQ(m.GetStatusCode(), 404);
    // The exception does not discard the server's error page.
    EXPECT_EQ(DataText(m), "not here");
}

TEST_F(UrlMonikerTest, BodyThatStopsHalfWayFails) {
    TUrlMoniker m;
    m.SetURL(server.Url("/half"));
    EXPECT_THROW(m.Execute(), EUMkBindFailed);
    // The status was 200, so what makes this a failure is the missing half of the body.
    EXPECT_EQ(m.GetOperationResult(), INET_E_DOWNLOAD_FAILURE);
    EXPECT_EQ(DataText(m).size(), 500u);  // the pre-sized surplus is cut off
}

TEST_F(UrlMonikerTest, AnnouncedLengthDoesNotAllocateBeyondWhatArrives) {
    TUrlMoniker m;
    m.SetURL(server.Url("/huge"));
    EXPECT_THROW(m.Execute(), EUMkBindFailed);
    // The data ends at the five bytes received, whatever length was announced, and the transfer
    // fails because the rest never came.
    EXPECT_EQ(DataText(m), "five!");
}

// A bound on the content: an announced length above it is refused before the body, an
// unannounced content once it passes the bound; within it, the content arrives whole.
TEST_F(UrlMonikerTest, ContentPastItsBoundIsRefused) {
    // The bound itself is still allowed. For /half, 1000 announced bytes exceed 999 and are
    // refused by their length, while with a bound of 1000 the transfer goes ahead and fails for
    // being cut off. The 300000 unannounced bytes just fit their bound.
    const struct {
        const char* path;
        std::int64_t bound;
        HRESULT result;
    } kCases[] = {
        {"/huge", 1000, kContentTooLarge},        {"/half", 999, kContentTooLarge},
        {"/half", 1000, INET_E_DOWNLOAD_FAILURE},  // within the bound, but cut off
        {"/unannounced", 1000, kContentTooLarge}, {"/unannounced", 300000, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bound));
        TUrlMoniker m;
        m.SetURL(server.Url(c.path));
        m.MaxSize = c.bound;
        if (c.result == 0) {
            EXPECT_NO_THROW(m.Execute());
            EXPECT_EQ(DataText(m), std::string(300000, 'u'));
        } else {
            EXPECT_THROW(m.Execute(), EUMkBindFailed);
            // Refused content may leave a part behind, but never more than the bound.
            EXPECT_LE(static_cast<std::int64_t>(DataText(m).size()), c.bound);
        }
        EXPECT_EQ(m.GetOperationResult(), c.result);
    }
}

TEST_F(UrlMonikerTest, InactivityTimesOutAndCancelWinsOverTimeout) {
    TUrlMoniker m;
    m.SetURL(server.Url("/stall"));
    // The server goes silent after two bytes, so the time without activity runs out. The bytes
    // that came before are kept.
    m.Timeout = 200;
    EXPECT_THROW(m.Execute(), EUMkBindFailed);
    EXPECT_EQ(m.GetOperationResult(), INET_E_CONNECTION_TIMEOUT);
    EXPECT_EQ(DataText(m), "ab");

    TUrlMoniker cancelled;
    cancelled.SetURL(server.Url("/stall"));
    // Cancels from inside the transfer's own event. The server would stall for good, so Execute
    // returning at all depends on the cancellation being noticed.
    cancelled.OnProgress = [](TUrlMoniker& self, std::uint32_t, std::uint32_t) { self.Cancel(); };
    EXPECT_THROW(cancelled.Execute(), EUMkBindFailed);
    EXPECT_EQ(cancelled.GetOperationResult(), E_ABORT);
}

TEST_F(UrlMonikerTest, AuthenticationAnsweredAndRefused) {
    TUrlMoniker good;
    good.SetURL(server.Url("/auth"));
    good.Username = "user";
    good.Password = "pw";
    good.Execute();
    EXPECT_EQ(DataText(good), "secret");
    // The final status is that of the answered request; the 401 does not show.
    EXPECT_EQ(good.GetStatusCode(), 200);

    TUrlMoniker wrong;
    wrong.SetURL(server.Url("/auth"));
    wrong.Username = "user";
    wrong.Password = "nope";
    EXPECT_THROW(wrong.Execute(), EUMkBindFailed);
    EXPECT_EQ(wrong.GetStatusCode(), 401);
    // A 401 fails with the same result code as the 404 above; the status tells the two apart.
    EXPECT_EQ(wrong.GetOperationResult(), INET_E_DATA_NOT_AVAILABLE);

    TUrlMoniker none;
    none.SetURL(server.Url("/auth"));
    EXPECT_THROW(none.Execute(), EUMkBindFailed);
    EXPECT_EQ(none.GetStatusCode(), 401);
    // Without credentials the server's refusal page can still be read.
    EXPECT_EQ(DataText(none), "who are you");
}

TEST_F(UrlMonikerTest, HeadersHandlerCanAbort) {
    TUrlMoniker m;
    m.SetURL(server.Url("/ok"));
    m.OnHeaders = [](TUrlMoniker&, std::uint32_t, const std::u16string&, bool& proceed) {
        // Stops a transfer that would have succeeded, so the abort can come from nothing but the
        // handler.
        proceed = false;
    };
    EXPECT_THROW(m.Execute(), EUMkBindFailed);
    EXPECT_EQ(m.GetOperationResult(), E_ABORT);
}

TEST_F(UrlMonikerTest, InvalidUrlsAreRefusedAndTheOldOneKept) {
    TUrlMoniker m;
    m.SetURL(server.Url("/ok"));
    // Besides foreign schemes and plain text, an accepted scheme with no host after it is refused
    // as well.
    for (const char* url :
         {"", "not a url", "file:///etc/passwd", "javascript:alert(1)", "ftp://", "http://"}) {
        EXPECT_THROW(m.SetURL(url), EUMkInvalidURL) << url;
    }
    // A failed SetURL changes nothing, so the moniker remains usable with its earlier address.
    EXPECT_EQ(m.GetURL(), server.Url("/ok"));
}

TEST_F(UrlMonikerTest, StreamOutlivesTheMonikerAndDoneMayFreeIt) {
    std::unique_ptr<vcl::TStream> stream;
    {
        TUrlMoniker m;
        m.SetURL(server.Url("/ok"));
        // GetStream runs the transfer itself; no Execute is needed. The caller owns the stream,
        // which must not depend on the moniker that is destroyed at the end of this block.
        stream = m.GetStream();
    }
    std::string text(5, '\0');
    // Read without setting a position first, so the stream has to be handed over at its start.
    stream->ReadBuffer(text.data(), 5);
    EXPECT_EQ(text, "hello");

    // Allocated by hand because the done handler deletes it. After Execute the pointer must not be
    // used again, which is why the checks look at the exception alone.
    auto* freed = new TUrlMoniker;
    freed->SetURL(server.Url("/missing"));
    // The handler is itself stored in the object it deletes, so it does nothing after the delete.
    freed->OnDone = [](TUrlMoniker& self, HRESULT) { delete &self; };
    try {
        freed->Execute();
        ADD_FAILURE();
    } catch (const EUMkBindFailed& e) {
        // Execute must take the result and the status aside before it calls the handler; read from
        // the moniker afterwards, they would come from freed memory.
        EXPECT_EQ(e.GetResult(), INET_E_DATA_NOT_AVAILABLE);  // the deposited values
        EXPECT_EQ(e.GetStatusCode(), 404);
    }
}

TEST_F(UrlMonikerTest, AsyncCompletionGetsACopyOrTheError) {
    TUrlMoniker m;
    m.SetURL(server.Url("/ok"));
    std::string got;
    // The handler receives either the stream or the exception, the other being null, and owns what
    // it gets.
    m.OnAsyncComplete = [&](TObjectMoniker&, std::unique_ptr<vcl::TStream> s,
                            std::unique_ptr<vcl::Exception> e) {
        ASSERT_TRUE(s);
        EXPECT_FALSE(e);
        got.resize(static_cast<std::size_t>(s->GetSize()));
        s->ReadBuffer(got.data(), static_cast<std::int32_t>(got.size()));
    };
    m.GetStreamAsync();
    // Checked without any waiting: the completion has been called by the time GetStreamAsync
    // returns.
    EXPECT_EQ(got, "hello");

    TUrlMoniker failing;
    failing.SetURL(server.Url("/missing"));
    std::string error;
    failing.OnAsyncComplete = [&](TObjectMoniker&, std::unique_ptr<vcl::TStream> s,
                                  std::unique_ptr<vcl::Exception> e) {
        EXPECT_FALSE(s);
        ASSERT_TRUE(e);
        // The exception is freed when the handler ends, so its class name is copied out.
        error = e->ClassName();
    };
    failing.GetStreamAsync();
    EXPECT_EQ(error, "EUMkBindFailed");
}

TEST(UrlMonikerStreamTest, SettingsRoundTripAndCredentialsAreNeverStored) {
    TUrlMoniker saved;
    saved.SetURL("https://example.org/a?b=1");
    saved.Operation = TUrlMonikerOperation::umPost;
    saved.Vars = {"a=1", "b=2"};
    saved.UserAgent = "agent/2";
    saved.Timeout = 5000;
    saved.MaxRedirections = -1;
    saved.Refresh = false;
    saved.PostData().WriteBuffer("body bytes", 10);
    // These three must not reach the stored bytes. Both passwords contain s3cret, so a single
    // search below covers them.
    saved.Username = "user";
    saved.Password = "s3cret-password";
    saved.ProxyPassword = "proxy-s3cret";
    vcl::TMemoryStream stream;
    saved.SaveToStream(stream);
    const std::string bytes(static_cast<const char*>(stream.Memory()),
                            static_cast<std::size_t>(stream.GetSize()));
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    // The search minds the case of letters, so a stored name such as UserAgent does not match.
    EXPECT_EQ(bytes.find("user"), std::string::npos);
    EXPECT_EQ(bytes.find("MaxCircularRedirections"), std::string::npos);  // a default: not written

    TUrlMoniker loaded;
    // Saving left the position at the end; loading reads from the current position.
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.GetURL(), "https://example.org/a?b=1");
    EXPECT_EQ(loaded.Operation, TUrlMonikerOperation::umPost);
    EXPECT_EQ(loaded.Vars, (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(loaded.UserAgent, "agent/2");
    EXPECT_EQ(loaded.Timeout, 5000u);
    EXPECT_EQ(loaded.MaxRedirections, -1);
    EXPECT_FALSE(loaded.Refresh);
    // Nothing was stored for this one, so the value is the default of a new moniker.
    EXPECT_EQ(loaded.MaxCircularRedirections, 2);
    EXPECT_TRUE(loaded.Username.empty());
    EXPECT_TRUE(loaded.Password.empty());
    // Asserted first, because the next check reads ten bytes straight from the stream's memory.
    ASSERT_EQ(loaded.PostData().GetSize(), 10);
    EXPECT_EQ(std::string(static_cast<const char*>(loaded.PostData().Memory()), 10), "body bytes");

    // A damaged stored form raises the filer's error.
    for (std::int64_t cut = 0; cut + 1 < stream.GetSize(); cut += 7) {
        // Tries the first 0, 7, 14 and so on bytes of the stored form. The loop's condition leaves
        // at least two bytes missing, so each part is incomplete.
        vcl::TMemoryStream part;
        // At 0 the part stays empty, which has to raise an error as well.
        if (cut > 0) {
            part.WriteBuffer(bytes.data(), static_cast<std::int32_t>(cut));
        }
        part.SetPosition(0);
        // A new moniker for each part, so nothing an earlier failed load has set can play a role.
        TUrlMoniker damaged;
        EXPECT_THROW(damaged.LoadFromStream(part), vcl::Exception) << cut;
    }
}

TEST(UrlMonikerStatics, StopReasonsAndJoinedVars) {
    EXPECT_EQ(StopReasonToResult(srTimeout), INET_E_CONNECTION_TIMEOUT);
    EXPECT_EQ(StopReasonToResult(srTooManyRedirections), kTooManyRedirections);
    EXPECT_EQ(StopReasonToResult(srCircularRedirection), kCircularRedirection);
    EXPECT_EQ(StopReasonToResult(srCancelled), E_ABORT);
    // Even without a reason a stopped transfer maps to an error, not to 0, which would read as
    // success.
    EXPECT_EQ(StopReasonToResult(srNone), E_ABORT);
    EXPECT_EQ(JoinVars({}), "");
    // The separator stands between entries and not at the end, and an entry without an equals sign
    // is passed on as it is.
    EXPECT_EQ(JoinVars({"a=1", "b=2", "c"}), "a=1&b=2&c");
}

}  // namespace
}  // namespace Services
