#include "links/LinkChecker.h"

#include "collection/Errors.h"
#include "links/AddressParts.h"
#include "links/DescriptorBudget.h"
#include "links/TransferOutcome.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace havenlist::links {
namespace {

constexpr long kMostRedirects = 10;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw Error(ErrorCode::LinkCheckFailed, "The HTTP client cannot start");
    });
}

// A distinct address to request.
struct Target {
    std::string_view address;
    AddressParts parts; // host empty: not requested
    LinkResult result;
};

// The requests waiting for one host and how many of its requests are under way.
struct HostQueue {
    std::deque<std::size_t> waiting; // target indexes
    int underWay = 0;
    bool inReadyList = false;
};

// One request in flight.
struct Transfer {
    CURL* easy = nullptr;
    std::size_t target = 0;
    bool head = true;
    long firstStatus = 0;
    long hopStatus = 0; // the status of the answer whose headers are arriving
    bool bodyCut = false;
    int socketErrno = 0;
    // The fragment the chain carries so far: the address's own, then that of each Location
    // that has one.
    std::string fragment;
    // Where the permanent redirects at the head of the chain lead: the address of the first
    // answer that is not one, as requested, with the fragment carried to it. A temporary
    // redirect after them (to a login page, say) is not where the address moved.
    bool permanentSoFar = true;
    std::string movedTo;
    std::string movedFragment;
};

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return p == (t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t);
           });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Status lines of the chain: "HTTP/1.1 301 Moved Permanently", "HTTP/2 200". Interim
    // 1xx answers are not hops.
    if (line.rfind("HTTP/", 0) == 0) {
        const std::size_t space = line.find(' ');
        transfer->hopStatus = 0;
        if (space != std::string_view::npos && line.size() >= space + 4)
            transfer->hopStatus =
                std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
        if (transfer->firstStatus == 0 && transfer->hopStatus >= 200)
            transfer->firstStatus = transfer->hopStatus;
        if (transfer->permanentSoFar && transfer->hopStatus >= 200 && transfer->hopStatus != 301 &&
            transfer->hopStatus != 308) {
            transfer->permanentSoFar = false;
            char* url = nullptr;
            if (curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
                transfer->movedTo = url;
            transfer->movedFragment = transfer->fragment;
        }
    } else if (transfer->hopStatus >= 300 && transfer->hopStatus < 400 &&
               startsWithNoCase(line, "location:")) {
        const std::string_view where = trimmed(line.substr(9));
        if (where.find('#') != std::string_view::npos)
            transfer->fragment = fragmentOf(where);
    }
    return size * count;
}

size_t onBody(char*, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // The body of a redirect is passed over so the chain goes on; for the final answer the
    // status is all that is needed, so the transfer stops at its first byte.
    if (status >= 300 && status < 400)
        return size * count;
    transfer->bodyCut = true;
    return 0;
}

// Names under "invalid" are never looked up: the resolve fails at once, as a lookup would.
int onResolverStart(void*, void*, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    char* url = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &url);
    return url && isReservedInvalidHost(addressParts(url).host) ? 1 : 0;
}

// Opens the sockets libcurl asks for, as it would, to learn why one could not be opened: libcurl
// reports a process out of descriptors as a failure to connect, as if the server had refused.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
        static_cast<Transfer*>(user)->socketErrno = errno;
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

class CheckRun {
public:
    CheckRun(std::vector<Target>& targets, const CheckOptions& options, int jobs)
        : targets_(targets), options_(options), jobs_(jobs), mostTries_(jobs + 1),
          multi_(curl_multi_init())
    {
        if (!multi_)
            throw Error(ErrorCode::LinkCheckFailed, "The HTTP client cannot start");
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(jobs_));
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS,
                          static_cast<long>(options.perHost));
    }
    ~CheckRun()
    {
        for (auto& [easy, transfer] : transfers_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi_);
    }
    CheckRun(const CheckRun&) = delete;
    CheckRun& operator=(const CheckRun&) = delete;

    void run();

private:
    void startNext();
    void startFor(HostQueue& queue);
    void start(std::size_t target, bool head);
    void finish(CURL* easy, CURLcode code);
    void askAgainLater(std::size_t target, const TransferFacts& facts);
    void settle(std::size_t target, LinkResult result);

    std::vector<Target>& targets_;
    const CheckOptions& options_;
    int jobs_; // requests at once: what was asked, less once the machine proved short
    // Tries in a row that failed locally with nothing else under way, before the check gives
    // up: each can close one of libcurl's idle connections, and there are at most jobs of them.
    const int mostTries_;
    int failedAlone_ = 0;
    CURLM* multi_;
    std::unordered_map<std::string_view, HostQueue> hosts_;
    // Hosts with a waiting request and a free place, served in turn so that one busy host
    // never holds up the others.
    std::deque<HostQueue*> ready_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::size_t done_ = 0;
    std::size_t toRequest_ = 0;
};

void CheckRun::run()
{
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i].parts.host.empty())
            continue;
        HostQueue& queue = hosts_[targets_[i].parts.host];
        queue.waiting.push_back(i);
        if (!queue.inReadyList) {
            queue.inReadyList = true;
            ready_.push_back(&queue);
        }
        ++toRequest_;
    }
    startNext();
    while (!transfers_.empty()) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            throw Error(ErrorCode::LinkCheckFailed, "The HTTP client failed");
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE)
                finish(message->easy_handle, message->data.result);
        }
        startNext();
        if (!transfers_.empty() && curl_multi_poll(multi_, nullptr, 0, 1000, nullptr) != CURLM_OK)
            throw Error(ErrorCode::LinkCheckFailed, "The HTTP client failed");
    }
}

void CheckRun::startNext()
{
    while (static_cast<int>(transfers_.size()) < jobs_ && !ready_.empty()) {
        HostQueue* queue = ready_.front();
        ready_.pop_front();
        queue->inReadyList = false;
        if (!queue->waiting.empty() && queue->underWay < options_.perHost)
            startFor(*queue);
    }
}

void CheckRun::startFor(HostQueue& queue)
{
    const std::size_t target = queue.waiting.front();
    queue.waiting.pop_front();
    ++queue.underWay;
    start(target, true);
    if (!queue.waiting.empty() && queue.underWay < options_.perHost && !queue.inReadyList) {
        queue.inReadyList = true;
        ready_.push_back(&queue);
    }
}

void CheckRun::start(std::size_t target, bool head)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->target = target;
    transfer->head = head;
    CURL* easy = curl_easy_init();
    if (!easy)
        throw Error(ErrorCode::LinkCheckFailed, "The HTTP client cannot start");
    transfer->easy = easy;
    transfer->fragment = fragmentOf(targets_[target].address);
    const std::string agent = userAgent();
    curl_easy_setopt(easy, CURLOPT_URL, targets_[target].parts.requested.c_str());
    if (head)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, onResolverStart);
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, transfer.get());
    transfers_.emplace(easy, std::move(transfer));
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
        throw Error(ErrorCode::LinkCheckFailed, "The HTTP client failed");
}

void CheckRun::finish(CURL* easy, CURLcode code)
{
    const auto found = transfers_.find(easy);
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers_.erase(found);
    curl_multi_remove_handle(multi_, easy);

    TransferFacts facts;
    facts.curlCode = code;
    facts.firstStatus = transfer->firstStatus;
    facts.bodyCut = transfer->bodyCut;
    facts.socketErrno = transfer->socketErrno;
    const Target& asked = targets_[transfer->target];
    facts.requestedAddress = asked.address;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &facts.osErrno);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &facts.finalStatus);
    long requestBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    facts.requestSent = requestBytes > 0;
    char* finalAddress = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalAddress) == CURLE_OK && finalAddress)
        facts.finalAddress =
            withFragment(spelledAsWritten(finalAddress, asked.parts), transfer->fragment);
    if (!transfer->movedTo.empty())
        facts.movedAddress =
            withFragment(spelledAsWritten(transfer->movedTo, asked.parts), transfer->movedFragment);
    curl_easy_cleanup(easy);

    if (isLocalFailure(facts)) {
        askAgainLater(transfer->target, facts);
        return;
    }
    LinkResult result = outcomeOf(facts);
    if (transfer->head && worthAskingWithGet(facts, result)) {
        // Asked again in the same place, so the host's share does not change.
        start(transfer->target, false);
        return;
    }
    settle(transfer->target, std::move(result));
}

// The machine, not the server, failed the request: it waits for a request under way to end and
// free what it holds, and no more go at once than were under way then. With nothing under way
// nothing will be freed, and the check ends with the local failure's own message.
void CheckRun::askAgainLater(std::size_t target, const TransferFacts& facts)
{
    if (transfers_.empty() && ++failedAlone_ >= mostTries_)
        throw Error(ErrorCode::LinkCheckFailed, localFailureMessage(facts));
    jobs_ = std::max(1, static_cast<int>(transfers_.size()));
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(jobs_));
    HostQueue& queue = hosts_[targets_[target].parts.host];
    --queue.underWay;
    queue.waiting.push_front(target);
    if (!queue.inReadyList) {
        queue.inReadyList = true;
        ready_.push_front(&queue);
    }
}

void CheckRun::settle(std::size_t target, LinkResult result)
{
    failedAlone_ = 0;
    targets_[target].result = std::move(result);
    HostQueue& queue = hosts_[targets_[target].parts.host];
    --queue.underWay;
    if (!queue.waiting.empty()) {
        // The host's next address goes at once, over the connection that has just come free:
        // handing the place to another host would close it to open a new one.
        if (static_cast<int>(transfers_.size()) < jobs_) {
            startFor(queue);
        } else if (!queue.inReadyList) {
            queue.inReadyList = true;
            ready_.push_back(&queue);
        }
    }
    ++done_;
    if (options_.progress)
        options_.progress(done_, toRequest_);
}

} // namespace

std::string userAgent()
{
    return std::string("Havenlist/") + HAVENLIST_VERSION + " (link check)";
}

std::vector<LinkResult> checkLinks(const std::vector<std::string>& addresses,
                                   const CheckOptions& options)
{
    if (options.jobs < 1 || options.perHost < 1 || !(options.timeoutSeconds > 0))
        throw std::invalid_argument("jobs, per-host and timeout must be positive");
    initialiseCurlOnce();
    const DescriptorBudget budget = descriptorBudget(options.jobs);
    if (budget.jobs < options.jobs && options.jobsLowered)
        options.jobsLowered(budget.jobs, budget.openFilesLimit);

    std::vector<Target> targets;
    std::vector<std::size_t> targetOf(addresses.size());
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto [at, added] = seen.emplace(addresses[i], targets.size());
        targetOf[i] = at->second;
        if (!added)
            continue;
        Target target;
        target.address = addresses[i];
        AddressParts parts = addressParts(addresses[i]);
        if (parts.kind == AddressKind::Web)
            target.parts = std::move(parts);
        else if (parts.kind == AddressKind::OtherScheme)
            target.result = {Verdict::Skipped, "skipped", {}};
        else
            target.result = {Verdict::Dead, "invalid", {}};
        targets.push_back(std::move(target));
    }

    CheckRun(targets, options, budget.jobs).run();

    std::vector<LinkResult> results;
    results.reserve(addresses.size());
    for (const std::size_t target : targetOf)
        results.push_back(targets[target].result);
    return results;
}

} // namespace havenlist::links
