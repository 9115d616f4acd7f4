#pragma once

#include "engine/async/Task.h"
#include "engine/core/World.h"

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// What an HTTP GET came back with.
struct HttpResponse {
    // A 2xx answer arrived within the time-out. No answer, an error status, a time-out, a
    // cancellation and an address that is not http(s) are failures.
    bool ok = false;
    // The HTTP status, 0 when no answer arrived.
    long status = 0;
    // The body's raw bytes (also the body of an error status).
    std::string body;
    // Why it failed, for a log line; empty when ok.
    std::string error;
};

namespace detail {
struct HttpOperation;
}

// A handle on one GET. Copies share the request. The result arrives on the main thread during a
// frame (after Update, with the other routines); the frame never waits for the network.
class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::HttpOperation> operation)
        : _operation(std::move(operation)) {}

    const std::string& url() const;
    bool IsDone() const;
    // The outcome once IsDone(); before that a failure whose error says it is not finished.
    const HttpResponse& response() const;
    // Runs `callback` on the main thread when the request is done; at once when it already is.
    void OnCompleted(std::function<void(const HttpResponse&)> callback) const;
    // Stops the transfer; the request then completes as a failure with the error "Cancelled".
    void Cancel() const;

    explicit operator bool() const { return _operation != nullptr; }

    // `HttpResponse response = co_await Http::Get(url);` in a routine or task.
    struct Awaiter {
        std::shared_ptr<detail::HttpOperation> operation;
        bool await_ready() const noexcept;
        template <class P>
        void await_suspend(std::coroutine_handle<P> handle) const {
            Wait(handle.promise().root, handle);
        }
        HttpResponse await_resume() const;

    private:
        void Wait(RootPtr root, std::coroutine_handle<> handle) const;
    };
    Awaiter operator co_await() const noexcept { return Awaiter{_operation}; }

private:
    std::shared_ptr<detail::HttpOperation> _operation;
};

// Does one GET, start to end, on a worker thread. Implementations must allow several calls at
// once from different threads, and should stop soon after `cancelled` becomes true.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse Fetch(const std::string& url, double timeoutSeconds,
                               const std::atomic<bool>& cancelled) = 0;
};

// The libcurl transport: http and https only (also across redirects, at most 5), compressed
// bodies accepted, loopback addresses never sent through a proxy, bodies up to 64 MiB.
class CurlHttpTransport final : public HttpTransport {
public:
    CurlHttpTransport();
    HttpResponse Fetch(const std::string& url, double timeoutSeconds,
                       const std::atomic<bool>& cancelled) override;
};

// Runs the world's GETs on a few worker threads and hands the results back on the main thread,
// in the frame's after-Update step. Shutting the world down cancels what is still running and
// delivers nothing more.
class HttpService final : public WorldSystem {
public:
    static constexpr int kWorkers = 4;

    explicit HttpService(World&);
    ~HttpService() override;
    static HttpService& Current() { return World::Current().System<HttpService>(); }

    HttpRequest Get(std::string url, double timeoutSeconds);

    // The transport for requests started from now on (tests put a fake here).
    void SetTransport(std::shared_ptr<HttpTransport> transport);

    // Requests started and not yet delivered.
    size_t pendingCount() const;
    // Requests finished on a worker and waiting for the next frame to be delivered.
    size_t readyCount() const;

    void OnAfterUpdate() override;
    void OnShutdown() override;

private:
    struct Job {
        std::shared_ptr<detail::HttpOperation> operation;
        std::shared_ptr<HttpTransport> transport;
    };
    struct Finished {
        std::shared_ptr<detail::HttpOperation> operation;
        HttpResponse response;
    };
    void WorkerLoop();
    void Stop();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    std::vector<Finished> _finished;
    // Started and not yet delivered (also read at shutdown).
    std::vector<std::shared_ptr<detail::HttpOperation>> _outstanding;
    std::vector<std::thread> _threads;
    int _idleWorkers = 0;
    bool _stopping = false;
    std::shared_ptr<HttpTransport> _transport;
};

// The game's entry point for HTTP.
class Http {
public:
    static constexpr double kDefaultTimeout = 30;
    // The largest body a request accepts; local data files are held to the same size.
    static constexpr size_t kMaxBodyBytes = size_t{64} << 20;

    // Starts a GET of `url` on the current world. A time-out that is not a positive number of
    // seconds means the default: every request ends.
    static HttpRequest Get(std::string url, double timeoutSeconds = kDefaultTimeout) {
        return HttpService::Current().Get(std::move(url), timeoutSeconds);
    }
    // Percent-encodes everything except letters, digits and "-._~", for a value placed in a URL.
    static std::string UrlEncode(std::string_view value);
};

} // namespace engine
