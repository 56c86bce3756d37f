/*
 * Runs a Python test server as a child process and asks it what it has seen. The constructor
 * starts the child, reads its port numbers from a pipe and holds the other pipe open as the
 * child's input until stop. Each question about requests or connections fetches the statistics
 * text afresh over HTTP and picks out lines by how they begin. ClosedPort is separate and holds a
 * loopback port on which nothing listens.
 */
#include "links/support/LoopbackServer.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace havenlist::test {
namespace {

// Changes the environment of the whole test process for good. It runs before the fork, so the
// server inherits it too.
void keepRequestsOffProxies()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    ::setenv("no_proxy", "*", 1);
    ::setenv("NO_PROXY", "*", 1);
}

// Reads one byte at a time so that nothing after the newline is taken: the TLS port is read from
// the same pipe by a second call. End of input before any byte gives an empty line.
std::string readLine(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Returning any other number than the bytes received would make curl fail the transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

LoopbackServer::LoopbackServer(const ServerOptions& options)
{
    keepRequestsOffProxies();
    std::vector<std::string> args = {HAVENLIST_PYTHON, HAVENLIST_LOOPBACK_SERVER,
                                     "--hosts",        std::to_string(options.hosts),
                                     "--delay",        std::to_string(options.delayMs)};
    if (!options.tlsCert.empty())
        args.insert(args.end(), {"--tls-cert", options.tlsCert, "--tls-key", options.tlsKey});
    // These pointers lead into the strings of args, so args must not change from here until execv.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int toServer[2], fromServer[2];
    if (::pipe(toServer) != 0 || ::pipe(fromServer) != 0)
        throw std::runtime_error("cannot make pipes for the test server");
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start the test server");
    // If execv fails, the child exits without printing a port. The parent then reads an empty
    // line, which atoi turns into 0, and the constructor throws.
    if (pid_ == 0) {
        ::dup2(toServer[0], STDIN_FILENO);
        ::dup2(fromServer[1], STDOUT_FILENO);
        ::close(toServer[1]);
        ::close(fromServer[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    input_ = toServer[1];
    // Waits here until the server prints its port, so requests can start once the constructor
    // returns.
    port_ = std::atoi(readLine(fromServer[0]).c_str());
    if (!options.tlsCert.empty())
        tlsPort_ = std::atoi(readLine(fromServer[0]).c_str());
    ::close(fromServer[0]);
    if (port_ <= 0 || (!options.tlsCert.empty() && tlsPort_ <= 0)) {
        // A constructor that throws gets no destructor call, so the child must be ended here.
        stop();
        throw std::runtime_error("the test server did not start");
    }
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

// Can be called again: both members go back to -1. The test for a positive pid_ matters, since
// kill with -1 would signal every process it may reach. waitpid then clears away the ended child.
void LoopbackServer::stop()
{
    if (input_ >= 0)
        ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
        // Answers still sleeping would keep it alive: it goes at once.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

// The host number becomes the last part of the loopback address, and path must bring its own
// leading slash.
std::string LoopbackServer::url(const std::string& path, int host) const
{
    return "http://127.0.0." + std::to_string(host) + ":" + std::to_string(port_) + path;
}

std::string LoopbackServer::secureUrl(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
}

std::string LoopbackServer::stats() const
{
    std::string body;
    CURL* easy = curl_easy_init();
    if (!easy)
        throw std::runtime_error("cannot ask the test server");
    const std::string address = url("/_stats");
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (code != CURLE_OK)
        throw std::runtime_error("the test server did not answer");
    return body;
}

// Returns the number after the prefix on the first matching line. No such line gives 0, so
// something never seen counts as zero.
int LoopbackServer::statsNumber(const std::string& prefix) const
{
    std::istringstream lines(stats());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::atoi(line.c_str() + prefix.size());
    return 0;
}

int LoopbackServer::requests(const std::string& method, const std::string& path) const
{
    // The closing space keeps /a from matching /ab: the line "request GET /a 3" gives 3.
    return statsNumber("request " + method + " " + path + " ");
}

int LoopbackServer::mostOpen(const std::string& address) const
{
    return statsNumber("open " + address + " ");
}

int LoopbackServer::mostBusy(const std::string& address) const
{
    return statsNumber("busy " + address + " ");
}

// Unlike statsNumber, gathers every matching line, without its prefix.
std::string LoopbackServer::statsLines(const std::string& prefix) const
{
    std::istringstream lines(stats());
    std::string result;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            result += line.substr(prefix.size()) + "\n";
    return result;
}

std::string LoopbackServer::agents() const
{
    return statsLines("agent ");
}

std::string LoopbackServer::hostHeaders() const
{
    return statsLines("host ");
}

ClosedPort::ClosedPort()
{
    // The socket is bound but never listens, so connections to it are refused, while holding it
    // keeps the port from being given to another program.
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, which lets the system choose a free one; getsockname then
    // fills in the choice.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot reserve a loopback port");
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    ::close(socket_);
}

} // namespace havenlist::test
