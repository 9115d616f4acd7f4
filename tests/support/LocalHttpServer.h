/*
 * Accepts loopback connections on one thread and answers each on a thread of its own, from a table
 * of scripted replies. AcceptLoop hands a connection to Serve, which reads the header, logs the
 * target, looks up the path and then answers, waits or stays quiet as the reply's mode says.
 * Routes, request log and the two flags are shared under _mutex, and _changed wakes whoever waits
 * on them. Waits for incoming data are cut into 20 ms polls, so a thread soon notices a stop or
 * the deadline.
 */
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engine::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for tests of code that fetches things. Each
// path gets a scripted reply; unknown paths get 404. It serves each connection on its own
// thread and stops by itself after `lifetime` even if a test forgets it, so no test can hang on
// it. Only the loopback address is ever bound.
class LocalHttpServer {
public:
    enum class Mode {
        Answer, // answers at once
        Hold,   // answers once Release() is called
        Silent, // reads the request and never answers
    };
    struct Reply {
        int status = 200;
        std::string body;
        Mode mode = Mode::Answer;
    };

    explicit LocalHttpServer(std::chrono::seconds lifetime = std::chrono::seconds(60))
        : _deadline(std::chrono::steady_clock::now() + lifetime) {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (_listener < 0) throw std::runtime_error("LocalHttpServer: no socket");
        int one = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname below reads back which one it gave.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 16) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(_listener);
            throw std::runtime_error("LocalHttpServer: cannot listen on 127.0.0.1");
        }
        _port = ntohs(address.sin_port);
        // Started in the body, when all members are constructed, even those declared after
        // _acceptor. The socket is already listening, so a client may connect before this thread
        // first runs.
        _acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~LocalHttpServer() {
        {
            std::lock_guard lock(_mutex);
            // Set under the mutex, so a thread that has just tested the flag and is about to wait
            // can't miss the notification.
            _stop = true;
        }
        _changed.notify_all();
        // The acceptor is joined first: after that nothing adds to _connections, and the loop can
        // walk it without a lock.
        _acceptor.join();
        for (std::thread& connection : _connections)
            connection.join();
        ::close(_listener);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Adds a reply or replaces the one for the same path. The path must have no query, because
    // Serve cuts it off before the lookup: "/items?page=2" is looked up as "/items".
    void Route(std::string path, Reply reply) {
        std::lock_guard lock(_mutex);
        _routes[std::move(path)] = std::move(reply);
    }
    // "http://127.0.0.1:<port><path>"
    std::string Url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", _port, path); }
    int port() const { return _port; }

    // Lets every held reply go, now and from now on.
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _changed.notify_all();
    }

    // The request targets received so far ("/path?query"), in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    // Waits (bounded) until `count` requests have arrived.
    bool WaitForRequests(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        std::unique_lock lock(_mutex);
        // A stop also ends the wait, so the count is tested again to tell success from a stop.
        return _changed.wait_for(lock, limit, [&] { return _requests.size() >= count || _stop; }) &&
               _requests.size() >= count;
    }

private:
    bool Stopping() {
        std::lock_guard lock(_mutex);
        return _stop || std::chrono::steady_clock::now() >= _deadline;
    }

    void AcceptLoop() {
        while (!Stopping()) {
            pollfd waiting{_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            // The descriptor is captured by value: each thread has its own and closes it however
            // Serve returns.
            _connections.emplace_back([this, connection] {
                Serve(connection);
                ::close(connection);
            });
        }
    }

    void Serve(int connection) {
        std::string request;
        // A header may come in several pieces, so reading goes on to the blank line that ends it,
        // or to 64 KiB. A request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (Stopping()) return;
            pollfd waiting{connection, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            char buffer[4096];
            ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
        }
        // "GET /path HTTP/1.1"
        size_t start = request.find(' ');
        // For "GET /a?b=1 HTTP/1.1" start is 3 and end is 10, so target is "/a?b=1" and path is
        // "/a". If either space is missing, the target is empty.
        size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        std::string target = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
        std::string path = target.substr(0, target.find('?'));

        Reply reply{404, "not found", Mode::Answer};
        {
            std::lock_guard lock(_mutex);
            _requests.push_back(target);
            // The reply is copied under the lock, so the waiting and sending below don't depend on
            // the table and a later Route doesn't change this answer.
            if (auto found = _routes.find(path); found != _routes.end()) reply = found->second;
        }
        // Sent before the reply is, so a test can wait for a held request to arrive and only then
        // call Release.
        _changed.notify_all();

        if (reply.mode == Mode::Silent) {
            // Until the client gives up (it closes: recv returns 0) or the server stops.
            while (!Stopping()) {
                pollfd waiting{connection, POLLIN, 0};
                if (::poll(&waiting, 1, 20) > 0) {
                    char buffer[256];
                    if (::recv(connection, buffer, sizeof buffer, 0) <= 0) return;
                }
            }
            return;
        }
        if (reply.mode == Mode::Hold) {
            std::unique_lock lock(_mutex);
            while (!_released && !_stop && std::chrono::steady_clock::now() < _deadline) {
                // Nobody notifies when the deadline passes, so the wait wakes by itself every 20
                // ms to look at the clock.
                _changed.wait_for(lock, std::chrono::milliseconds(20));
            }
            // Ended by a stop or the deadline: the client sees the connection close without a
            // response.
            if (!_released) return;
        }
        std::string response =
            fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/csv\r\nContent-Length: "
                        "{}\r\nConnection: close\r\n\r\n",
                        reply.status, reply.status < 400 ? "OK" : "Error", reply.body.size());
        response += reply.body;
        std::string_view rest = response;
        while (!rest.empty()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone away into an error return; otherwise SIGPIPE could end the whole test
            // process.
            ssize_t sent = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            rest.remove_prefix(static_cast<size_t>(sent));
        }
    }

    int _listener = -1;
    int _port = 0;
    std::chrono::steady_clock::time_point _deadline;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::string, Reply> _routes;
    std::vector<std::string> _requests;
    bool _released = false;
    bool _stop = false;
    std::thread _acceptor;
    std::vector<std::thread> _connections; // acceptor thread only, until it is joined
};

} // namespace engine::testing
