#pragma once

#include <string>
#include <sys/types.h>

namespace havenlist::test {

struct ServerOptions {
    int hosts = 1;       // listens on 127.0.0.1 .. 127.0.0.hosts
    int delayMs = 0;     // before every answer
    std::string tlsCert; // also answers HTTPS on 127.0.0.1 with this certificate and key
    std::string tlsKey;
};

// The HTTP server of loopback_server.py, started for a test on loopback addresses only and
// stopped with it. Starting it also takes the proxy settings out of this process's
// environment, so that nothing the tests request can leave the machine through a proxy.
class LoopbackServer {
public:
    explicit LoopbackServer(const ServerOptions& options = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.HOST:PORT" + path
    std::string url(const std::string& path, int host = 1) const;
    // "https://127.0.0.1:TLSPORT" + path
    std::string secureUrl(const std::string& path) const;

    // How many requests with the method asked for the path.
    int requests(const std::string& method, const std::string& path) const;
    // The most connections open at once to the address ("127.0.0.2"), or to all ("all").
    int mostOpen(const std::string& address) const;
    // The most requests answered at once, in the same way.
    int mostBusy(const std::string& address) const;
    // Every User-Agent the requests carried, one a line.
    std::string agents() const;
    // Every Host header the requests carried, one a line.
    std::string hostHeaders() const;

private:
    std::string stats() const;
    int statsNumber(const std::string& prefix) const;
    std::string statsLines(const std::string& prefix) const;
    void stop();

    pid_t pid_ = -1;
    int input_ = -1; // the server's standard input; it ends when this closes
    int port_ = 0;
    int tlsPort_ = 0;
};

// A loopback port that refuses connections: bound, never listening, for as long as it lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace havenlist::test
