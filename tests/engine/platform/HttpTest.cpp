/*
 * Runs the HTTP client against a local server and checks bodies, failures, cancelling, shutdown,
 * awaiting in coroutines and URL encoding. Transfers happen on worker threads, but a response
 * reaches its request, callbacks and coroutines during a world frame, so tests keep running frames
 * while they wait. The server's reply modes set the timing: a held reply waits for Release, a
 * silent one leaves the request to time out, be cancelled or be dropped. One test swaps in a
 * transport that answers by itself, to see which time-out the service passes on.
 */
#include "engine/platform/Http.h"

#include "engine/async/Behaviour.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace engine {
namespace {
using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::TestWorld;
using Mode = LocalHttpServer::Mode;

// Waits for another thread. The bound only keeps a broken build from hanging the suite; no test
// asserts how long anything took.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = 20s) {
    // A steady clock, so that a change of the system time cannot shorten or stretch the wait. The
    // condition is tested before the deadline and may do work of its own, such as running a frame.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Each poll runs a frame, because the response is handed over only in one. At least one frame runs
// even if the request is already done.
bool FramesUntilDone(TestWorld& world, const HttpRequest& request) {
    return WaitFor([&] {
        world.Frames(1);
        return request.IsDone();
    });
}

// A loopback port nobody listens on.
int ClosedPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // Zeroed, so the port is 0 and bind lets the system pick a free one, which getsockname then
    // reads back. With no listen call and the socket closed, a connection there is refused.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

TEST(Http, ReturnsTheBodyBytesAsServed) {
    TestWorld world;
    LocalHttpServer server;
    // The length is given because the text holds a NUL, where a plain C string would end: 29 bytes
    // come before it and 6 after, 36 in all.
    const std::string body("Key,English\r\nhello,\"Hi, you\"\n\0\xff\xfe end", 36);
    server.Route("/spreadsheets/d/doc/export", {200, body});

    HttpRequest request = Http::Get(server.Url("/spreadsheets/d/doc/export?format=csv&gid=7"));
    EXPECT_FALSE(request.IsDone());
    ASSERT_TRUE(FramesUntilDone(world, request));
    const HttpResponse& response = request.response();
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, body);
    EXPECT_EQ(response.error, "");
    // The server records the query string too, although the route was matched by path alone.
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/spreadsheets/d/doc/export?format=csv&gid=7"});
}

struct FailureCase {
    const char* what;
    LocalHttpServer::Reply reply;
    double timeout;
    // 0 when no HTTP answer arrived, as with the silent server.
    long status;
    const char* error;
    const char* body;
};

TEST(Http, ErrorStatusesTimeOutsAndUnreachableServersAreFailures) {
    const FailureCase cases[] = {
        {"404", {404, "no such sheet"}, 10, 404, "HTTP error 404", "no such sheet"},
        {"500", {500, "oops"}, 10, 500, "HTTP error 500", "oops"},
        {"304 without a body", {304, ""}, 10, 304, "HTTP error 304", ""},
        {"a silent server", {200, "", Mode::Silent}, 0.25, 0, "Timed out after 0.25 s", ""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world and server for each case, so no reply or pending request carries over.
        TestWorld world;
        LocalHttpServer server;
        server.Route("/sheet", c.reply);
        HttpRequest request = Http::Get(server.Url("/sheet"), c.timeout);
        ASSERT_TRUE(FramesUntilDone(world, request));
        EXPECT_FALSE(request.response().ok);
        EXPECT_EQ(request.response().status, c.status);
        EXPECT_EQ(request.response().error, c.error);
        // An error status still delivers the body the server sent with it.
        EXPECT_EQ(request.response().body, c.body);
    }

    TestWorld world;
    HttpRequest refused = Http::Get(fmt::format("http://127.0.0.1:{}/sheet", ClosedPort()), 10);
    ASSERT_TRUE(FramesUntilDone(world, refused));
    EXPECT_FALSE(refused.response().ok);
    EXPECT_EQ(refused.response().status, 0);
    // The wording of this message is left open; it only has to be there.
    EXPECT_NE(refused.response().error, "");
}

TEST(Http, RefusesAddressesThatAreNotHttp) {
    TestWorld world;
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "", "http://", "127.0.0.1/sheet"}) {
        SCOPED_TRACE(url);
        HttpRequest request = Http::Get(url);
        // A refused address completes like any other request, with a response that carries the
        // error.
        ASSERT_TRUE(FramesUntilDone(world, request));
        EXPECT_FALSE(request.response().ok);
        EXPECT_EQ(request.response().status, 0);
        EXPECT_EQ(request.response().error, fmt::format("Unsupported address \"{}\"", url));
    }
}

TEST(Http, NeverBlocksTheFrameAndDeliversOnTheMainThreadInAFrame) {
    TestWorld world;
    LocalHttpServer server;
    server.Route("/held", {200, "late", Mode::Hold});

    HttpRequest request = Http::Get(server.Url("/held"));
    std::vector<std::thread::id> callbackThreads;
    // No frame has this number, so a callback that never ran would show up in the check below.
    int callbackFrame = -1;
    request.OnCompleted([&](const HttpResponse& response) {
        EXPECT_EQ(response.body, "late");
        callbackThreads.push_back(std::this_thread::get_id());
        callbackFrame = Time::frameCount();
    });
    // Makes sure the request has reached the server, so the 30 frames really run while it is in
    // flight.
    ASSERT_TRUE(server.WaitForRequests(1));
    // The server sits on its answer; the frames go on regardless.
    world.Frames(30);
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_FALSE(request.IsDone());

    server.Release();
    // Polls without running frames, to catch the moment when the worker has finished but nothing
    // has been delivered.
    ASSERT_TRUE(WaitFor([] { return HttpService::Current().readyCount() == 1; }));
    // Finished on a worker, but nothing is handed over outside a frame.
    EXPECT_FALSE(request.IsDone());
    EXPECT_TRUE(callbackThreads.empty());

    world.Frames(1);
    EXPECT_TRUE(request.IsDone());
    ASSERT_EQ(callbackThreads.size(), 1u);
    EXPECT_EQ(callbackThreads[0], std::this_thread::get_id());
    // 30 frames ran while the server held its answer, and the next one delivered it.
    EXPECT_EQ(callbackFrame, 31);
    EXPECT_EQ(HttpService::Current().pendingCount(), 0u);

    // Asking once it is done answers at once.
    int late = 0;
    request.OnCompleted([&](const HttpResponse&) { ++late; });
    EXPECT_EQ(late, 1);
}

class Fetcher : public Behaviour {};

TEST(Http, RoutinesAwaitTheResponseAndManyRequestsKeepTheirOwnBodies) {
    TestWorld world;
    LocalHttpServer server;
    // More requests than workers, so some must wait for a free one: with 4 workers this would be
    // 9.
    constexpr int kCount = HttpService::kWorkers * 2 + 1;
    for (int i = 0; i < kCount; ++i)
        server.Route(fmt::format("/s{}", i), {200, fmt::format("body {}", i)});

    auto& fetcher = world.Create("Fetcher").AddComponent<Fetcher>();
    std::vector<std::string> bodies(kCount);
    int finished = 0;
    for (int i = 0; i < kCount; ++i) {
        // The lambda captures nothing, since a closure is gone after this statement while the
        // coroutine lives on. The address is copied into the coroutine frame; the references point
        // to locals that outlast it, and bodies is sized beforehand so its elements stay put.
        fetcher.StartRoutine([](std::string url, std::string& out, int& done) -> Routine {
            HttpResponse response = co_await Http::Get(url);
            out = response.ok ? response.body : response.error;
            // Counts failures as well, so the wait ends either way and an error text shows up in
            // the comparison of bodies.
            ++done;
        }(server.Url(fmt::format("/s{}", i)), bodies[i], finished));
    }
    ASSERT_TRUE(WaitFor([&] {
        world.Frames(1);
        return finished == kCount;
    }));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(bodies[i], fmt::format("body {}", i));
}

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

TEST(Http, ADestroyedOwnerNeverResumesAndCancelEndsTheTransfer) {
    TestWorld world;
    LocalHttpServer server;
    server.Route("/held", {200, "late", Mode::Hold});
    server.Route("/silent", {200, "", Mode::Silent});

    auto& owner = world.Create("Owner");
    bool resumed = false;
    auto fetch = [](std::string url, bool& flag) -> Task<> {
        co_await Http::Get(url);
        flag = true;
    };
    // Ties the task to the owner, which is destroyed while the reply is still held back.
    fetch(server.Url("/held"), resumed).Forget(&owner);
    Object::Destroy(&owner);
    world.Frames(1);

    HttpRequest silent = Http::Get(server.Url("/silent"), 30);
    ASSERT_TRUE(server.WaitForRequests(2));
    // Lets the held reply go out, so that the task has an answer it could wrongly resume on.
    server.Release();
    silent.Cancel();
    ASSERT_TRUE(FramesUntilDone(world, silent));
    EXPECT_FALSE(silent.response().ok);
    EXPECT_EQ(silent.response().error, "Cancelled");
    // Waits until the held transfer has settled too; checking the flag sooner could miss a late
    // resume.
    ASSERT_TRUE(WaitFor([&] {
        world.Frames(1);
        return HttpService::Current().pendingCount() == 0;
    }));
    EXPECT_FALSE(resumed);
}

TEST(Http, ShuttingTheWorldDownDropsWaitingTasksWithoutWaitingForTheTimeOut) {
    // Declared outside the world's block, so the server is still there, and still silent, while
    // the world shuts down.
    LocalHttpServer server;
    server.Route("/silent", {200, "", Mode::Silent});
    bool resumed = false;
    bool frameDestroyed = false;
    {
        TestWorld world;
        // A task with no owner: only the HTTP service knows it is waiting.
        auto fetch = [](std::string url, bool& flag, bool& destroyed) -> Task<> {
            // Lives in the coroutine frame, so its destructor shows that the suspended task was
            // really destroyed and not just left behind. The flag it sets must outlive the world.
            FrameGuard guard{&destroyed};
            // At 300 s, a shutdown that waited for the time-out would hold the test up for five
            // minutes.
            co_await Http::Get(url, 300);
            flag = true;
        };
        fetch(server.Url("/silent"), resumed, frameDestroyed).Forget();
        ASSERT_TRUE(server.WaitForRequests(1));
        world.Frames(2);
        EXPECT_FALSE(frameDestroyed);
    }
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(frameDestroyed);
}

// Records what the service hands it and answers at once.
class RecordingTransport final : public HttpTransport {
public:
    // Called by the service off the test's thread, hence the lock. The address comes back as the
    // body, which shows that the answer came from here and not from a network.
    HttpResponse Fetch(const std::string& url, double timeoutSeconds, const std::atomic<bool>&) override {
        std::lock_guard lock(mutex);
        timeouts.push_back(timeoutSeconds);
        return HttpResponse{true, 200, url, {}};
    }
    std::mutex mutex;
    std::vector<double> timeouts;
};

TEST(Http, ATimeOutThatIsNotAPositiveNumberMeansTheDefault) {
    TestWorld world;
    auto transport = std::make_shared<RecordingTransport>();
    HttpService::Current().SetTransport(transport);
    // NaN fails every ordered comparison, so a test for zero or less would let it through;
    // infinity is positive but would never run out.
    const double given[] = {2.5, 0, -1, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (double timeout : given) {
        HttpRequest request = Http::Get("http://127.0.0.1:9/x", timeout);
        // Finishing each request before the next keeps the recorded time-outs in the order given.
        ASSERT_TRUE(FramesUntilDone(world, request));
        EXPECT_EQ(request.response().body, "http://127.0.0.1:9/x");
    }
    std::lock_guard lock(transport->mutex);
    EXPECT_EQ(transport->timeouts, (std::vector<double>{2.5, Http::kDefaultTimeout, Http::kDefaultTimeout,
                                                        Http::kDefaultTimeout, Http::kDefaultTimeout}));
}

TEST(Http, UrlEncodeKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(Http::UrlEncode("AZaz09-._~"), "AZaz09-._~");
    // A space becomes %20, not a plus sign, and the percent sign is itself encoded.
    EXPECT_EQ(Http::UrlEncode("a b/c?d=e&f#g%"), "a%20b%2Fc%3Fd%3De%26f%23g%25");
    // Encoding goes byte by byte: the two UTF-8 bytes of one letter give two escapes, and the
    // newline is padded to two digits.
    EXPECT_EQ(Http::UrlEncode("\xc3\xa9\n"), "%C3%A9%0A");
    EXPECT_EQ(Http::UrlEncode(""), "");
}

} // namespace
} // namespace engine
