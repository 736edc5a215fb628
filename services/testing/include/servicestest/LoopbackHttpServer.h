// A small HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests: one connection at a time (or
// each on a thread of its own), each answered by the test's handler and closed. The handler
// gets the request and writes the raw response itself (so it can stall, stop half-way or
// redirect).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Services::testing {

struct Request {
    std::string method;
    std::string target;   // path and query
    std::string headers;  // the raw header lines
    std::string body;
    // The value of a header (case-insensitive name), empty when absent.
    std::string Header(const std::string& name) const {
        std::string lowerHeaders = Lower(headers);
        const std::string key = "\r\n" + Lower(name) + ":";
        const std::size_t at = lowerHeaders.find(key);
        if (at == std::string::npos) {
            return {};
        }
        std::size_t start = at + key.size();
        const std::size_t end = headers.find("\r\n", start);
        while (start < end && headers[start] == ' ') {
            ++start;
        }
        return headers.substr(start, end - start);
    }
    static std::string Lower(std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
            }
        }
        return s;
    }
};

class Connection {
public:
    explicit Connection(int fd) : m_fd(fd) {}
    void Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    // Blocks until the client closes its end.
    void WaitForClose() {
        char buffer[256];
        while (::recv(m_fd, buffer, sizeof buffer, 0) > 0) {
        }
    }

private:
    int m_fd;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<void(const Request&, Connection&)>;

    // concurrent: each connection is served on a thread of its own (a browser keeps spare
    // connections open without a request on them); otherwise one at a time.
    explicit LoopbackHttpServer(Handler handler, bool concurrent = false)
        : m_handler(std::move(handler)), m_concurrent(concurrent) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer() {
        {
            // A client may keep a connection open without a request: its read ends here.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            for (const int fd : m_open) {
                ::shutdown(fd, SHUT_RDWR);
            }
        }
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        for (std::thread& worker : m_workers) {
            worker.join();
        }
        ::close(m_listen);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Requests() const { return m_requests.load(); }

private:
    void Serve() {
        while (!m_stopping) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) {
                    ::close(fd);
                    return;
                }
                m_open.push_back(fd);
            }
            if (m_concurrent) {
                m_workers.emplace_back([this, fd] { ServeConnection(fd); });
            } else {
                ServeConnection(fd);
            }
        }
    }

    void ServeConnection(int fd) {
        Request request;
        if (ReadRequest(fd, request)) {
            ++m_requests;
            Connection connection(fd);
            m_handler(request, connection);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.erase(std::find(m_open.begin(), m_open.end(), fd));
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    static bool ReadRequest(int fd, Request& request) {
        std::string data;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t lineEnd = data.find("\r\n");
        const std::string line = data.substr(0, lineEnd);
        const std::size_t space1 = line.find(' ');
        const std::size_t space2 = line.find(' ', space1 + 1);
        request.method = line.substr(0, space1);
        request.target = line.substr(space1 + 1, space2 - space1 - 1);
        request.headers = data.substr(lineEnd, headerEnd - lineEnd + 2);
        const std::string length = request.Header("Content-Length");
        const std::size_t want = length.empty() ? 0 : std::stoul(length);
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < want) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            request.body.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    bool m_concurrent;
    std::mutex m_mutex;
    std::vector<int> m_open;             // the connections being served; guarded by m_mutex
    std::vector<std::thread> m_workers;  // only the serving thread adds to it
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

inline std::string Response(int status, const std::string& body,
                            const std::string& extraHeaders = {}) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

}  // namespace Services::testing
