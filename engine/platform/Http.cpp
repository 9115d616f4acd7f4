/*
 * Runs HTTP GETs on worker threads and delivers their results on the main thread. Get records an
 * operation as outstanding and queues a job; WorkerLoop fetches it without holding the lock and
 * puts the answer in the finished list; OnAfterUpdate takes that list and completes each
 * operation, which runs its callbacks and then resumes its waiting coroutines. One mutex guards
 * the queues, the outstanding list and the stop flag, while an operation's result fields stay with
 * the main thread and need no lock. Stop ends the service for good, after which Get returns
 * requests that do not complete.
 */
#include "engine/platform/Http.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <curl/curl.h>
#include <fmt/format.h>
#include <mutex>

namespace engine {

namespace detail {

// One GET as both threads see it: the worker reads url, timeout and cancelled; everything
// below them is touched on the main thread only.
struct HttpOperation {
    std::string url;
    double timeout = Http::kDefaultTimeout;
    // Set by Cancel or Stop while a worker may be polling it, hence atomic; url and timeout are
    // fixed before the job is queued.
    std::atomic<bool> cancelled{false};

    bool done = false;
    HttpResponse response{false, 0, {}, "The request has not finished"};
    std::vector<std::function<void(const HttpResponse&)>> callbacks;
    std::vector<std::pair<RootPtr, std::coroutine_handle<>>> waiters;

    void Complete(HttpResponse result) {
        // The result is stored before anything runs, so a callback that calls OnCompleted again is
        // answered at once instead of growing the list being walked. Both lists are moved out
        // first for the same reason.
        done = true;
        response = std::move(result);
        auto pendingCallbacks = std::move(callbacks);
        callbacks.clear();
        auto pendingWaiters = std::move(waiters);
        waiters.clear();
        for (auto& callback : pendingCallbacks) {
            try {
                callback(response);
            } catch (const std::exception& error) {
                Log::Error(fmt::format("Exception in the completion of GET {}: {}", url, error.what()));
            }
        }
        for (auto& [root, handle] : pendingWaiters)
            detail::Resume(root, handle);
    }
};

} // namespace detail

// ---- HttpRequest --------------------------------------------------------------------------------

namespace {
const std::string kNoUrl;
const HttpResponse kNoResponse{false, 0, {}, "No request was made"};

bool IsHttpUrl(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return (startsWith("http://") && url.size() > 7) || (startsWith("https://") && url.size() > 8);
}
} // namespace

const std::string& HttpRequest::url() const {
    return _operation ? _operation->url : kNoUrl;
}

bool HttpRequest::IsDone() const {
    return _operation && _operation->done;
}

const HttpResponse& HttpRequest::response() const {
    return _operation ? _operation->response : kNoResponse;
}

void HttpRequest::OnCompleted(std::function<void(const HttpResponse&)> callback) const {
    // An empty callback is ignored. For an empty handle or a finished request the callback runs
    // inside this call, before it returns.
    if (!callback) return;
    if (!_operation) {
        callback(kNoResponse);
    } else if (_operation->done) {
        callback(_operation->response);
    } else {
        _operation->callbacks.push_back(std::move(callback));
    }
}

void HttpRequest::Cancel() const {
    if (_operation) _operation->cancelled = true;
}

bool HttpRequest::Awaiter::await_ready() const noexcept {
    // An empty handle or a finished request does not suspend, so Wait can rely on a non-null
    // operation.
    return !operation || operation->done;
}

void HttpRequest::Awaiter::Wait(RootPtr root, std::coroutine_handle<> handle) const {
    operation->waiters.emplace_back(std::move(root), handle);
}

HttpResponse HttpRequest::Awaiter::await_resume() const {
    return operation ? operation->response : kNoResponse;
}

// ---- CurlHttpTransport --------------------------------------------------------------------------

namespace {

constexpr size_t kMaxBody = Http::kMaxBodyBytes;

struct Body {
    std::string* bytes;
    bool tooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    size_t length = size * count;
    // The total is checked before appending, so a body of exactly 64 MiB still fits and one byte
    // more stops the transfer. The count is of decoded bytes, which keeps a small compressed
    // answer from filling memory.
    if (body->bytes->size() + length > kMaxBody) {
        body->tooLarge = true;
        return 0; // aborts the transfer
    }
    body->bytes->append(data, length);
    return length;
}

// Loopback is never sent through a proxy (the player's proxy settings stay as they are for
// every other host).
std::string NoProxyList() {
    std::string list;
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            list = value;
            break;
        }
    }
    if (!list.empty()) list += ',';
    return list + "localhost,127.0.0.1,::1";
}

} // namespace

CurlHttpTransport::CurlHttpTransport() {
    // Global initialisation is done once per process, before a worker can reach curl_easy_init,
    // which would otherwise trigger it from several threads at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse CurlHttpTransport::Fetch(const std::string& url, double timeoutSeconds,
                                      const std::atomic<bool>& cancelled) {
    HttpResponse response;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        response.error = "Cannot start an HTTP transfer";
        return response;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    Body body{&response.body};
    // libcurl takes 0 as no time limit, so a tiny value is raised: 0.0004 s rounds to 0 and
    // becomes 1 ms.
    long timeoutMs = std::max(1L, std::lround(timeoutSeconds * 1000));
    std::string noProxy = NoProxyList();

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Without this libcurl may use signals to time out name lookups, which does not suit a process
    // with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Korvane/1.0");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_multi_add_handle(multi, easy);

    // The multi loop wakes every 50 ms at the latest, so a cancellation (or the world shutting
    // down) ends a transfer that is waiting on a silent server without waiting for its time-out.
    CURLcode result = CURLE_OK;
    bool aborted = false;
    int running = 1;
    for (;;) {
        CURLMcode step = curl_multi_perform(multi, &running);
        if (step != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            fmt::format_to_n(errorText, sizeof errorText - 1, "{}", curl_multi_strerror(step));
            break;
        }
        if (!running) break;
        if (cancelled.load()) {
            aborted = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    if (!aborted) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            // The transfer's own outcome comes through this message; the code from
            // curl_multi_perform only tells of trouble with the multi handle.
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
        }
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    // The order matters: an oversized body also ends in a write error, so tooLarge is tested
    // before the curl result to give the clearer message. That case and an HTTP error such as 404
    // keep their status; a time-out or a broken connection ends with status 0 even when headers
    // had arrived.
    if (aborted) {
        response.status = 0;
        response.error = "Cancelled";
    } else if (body.tooLarge) {
        response.error = fmt::format("The body is larger than {} MiB", kMaxBody >> 20);
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        response.error = fmt::format("Timed out after {:g} s", timeoutMs / 1000.0);
    } else if (result != CURLE_OK) {
        response.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(result));
    } else if (response.status < 200 || response.status > 299) {
        response.error = fmt::format("HTTP error {}", response.status);
    } else {
        response.ok = true;
    }
    // A transfer that failed before any answer has no status to report.
    if (!response.ok && result != CURLE_OK && result != CURLE_WRITE_ERROR) response.status = 0;
    return response;
}

// ---- HttpService --------------------------------------------------------------------------------

HttpService::HttpService(World&) : _transport(std::make_shared<CurlHttpTransport>()) {}

HttpService::~HttpService() {
    Stop();
}

// A null transport brings back the curl one. Jobs already queued hold their own pointer and finish
// on the old transport.
void HttpService::SetTransport(std::shared_ptr<HttpTransport> transport) {
    std::lock_guard lock(_mutex);
    _transport = transport ? std::move(transport) : std::make_shared<CurlHttpTransport>();
}

HttpRequest HttpService::Get(std::string url, double timeoutSeconds) {
    auto operation = std::make_shared<detail::HttpOperation>();
    operation->url = std::move(url);
    operation->timeout =
        std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? timeoutSeconds : Http::kDefaultTimeout;
    HttpRequest request(operation);

    std::lock_guard lock(_mutex);
    if (_stopping) return request; // the world is closing: nothing is delivered any more
    _outstanding.push_back(operation);
    if (!IsHttpUrl(operation->url)) {
        // A bad address takes the same way as a real answer, so a callback can still be attached
        // after Get returns and hears of the failure in OnAfterUpdate.
        _finished.push_back(
            {operation,
             HttpResponse{false, 0, {}, fmt::format("Unsupported address \"{}\"", operation->url)}});
        return request;
    }
    _jobs.push_back({operation, _transport});
    // A notified worker counts as idle until it wakes, so the queue length is compared with the
    // idle count. With one idle worker the first job starts no thread; a second one queued before
    // it wakes gives 2 > 1 and starts one, up to kWorkers.
    if (_jobs.size() > static_cast<size_t>(_idleWorkers) && _threads.size() < static_cast<size_t>(kWorkers)) {
        _threads.emplace_back([this] { WorkerLoop(); });
    }
    _wake.notify_one();
    return request;
}

void HttpService::WorkerLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        ++_idleWorkers;
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        --_idleWorkers;
        if (_stopping) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        // The lock is given up just for the transfer, so Get and the other workers are not held up
        // by the network.
        lock.unlock();

        HttpResponse response;
        if (job.operation->cancelled.load()) {
            response.error = "Cancelled";
        } else {
            // An exception leaving a thread function would end the process, so one derived from
            // std::exception becomes a failed response instead.
            try {
                response = job.transport->Fetch(job.operation->url, job.operation->timeout,
                                                job.operation->cancelled);
            } catch (const std::exception& error) {
                response = HttpResponse{false, 0, {}, fmt::format("The transfer failed: {}", error.what())};
            }
        }

        lock.lock();
        if (!_stopping) _finished.push_back({std::move(job.operation), std::move(response)});
    }
}

size_t HttpService::pendingCount() const {
    std::lock_guard lock(_mutex);
    return _outstanding.size();
}

size_t HttpService::readyCount() const {
    std::lock_guard lock(_mutex);
    return _finished.size();
}

void HttpService::OnAfterUpdate() {
    std::vector<Finished> finished;
    {
        std::lock_guard lock(_mutex);
        if (_finished.empty()) return;
        // The list is swapped out and the lock released before completing, because a callback may
        // call Get, which takes the same mutex and would deadlock.
        finished.swap(_finished);
        for (const Finished& item : finished)
            std::erase(_outstanding, item.operation);
    }
    // Completions may start new requests; those are delivered in a later frame.
    for (Finished& item : finished)
        item.operation->Complete(std::move(item.response));
}

void HttpService::OnShutdown() {
    Stop();
}

void HttpService::Stop() {
    std::vector<std::shared_ptr<detail::HttpOperation>> outstanding;
    {
        std::lock_guard lock(_mutex);
        // Lets the destructor call this again after OnShutdown without effect.
        if (_stopping && _threads.empty()) return;
        _stopping = true;
        for (auto& operation : _outstanding)
            operation->cancelled = true;
        _jobs.clear();
        _finished.clear();
        outstanding.swap(_outstanding);
    }
    // Joining happens without the lock, since a worker needs it to see _stopping and leave. Get no
    // longer touches _threads by then, as it returns early once _stopping is set.
    _wake.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
    _threads.clear();
    // Coroutines still waiting for an answer never get one: their frames go now, as the
    // scheduler drops those waiting for time.
    for (auto& operation : outstanding) {
        auto waiters = std::move(operation->waiters);
        operation->waiters.clear();
        operation->callbacks.clear();
        for (auto& [root, handle] : waiters)
            detail::Cancel(root);
    }
}

// ---- Http ---------------------------------------------------------------------------------------

std::string Http::UrlEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            // High half first: a space is 0x20 and becomes %20, and a two-byte UTF-8 character
            // becomes two such escapes.
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

} // namespace engine
