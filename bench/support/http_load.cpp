/*
 * Sends the same GET over several loopback connections at once and adds up what came back. Each
 * thread owns one socket, one buffer and its own counts, and sends its next request only after the
 * last response is read in full. Bytes received beyond a response's head wait in pending, so that
 * string must stay with its socket from call to call. The totals are shared atomics, complete once
 * the threads are joined.
 */
#include "http_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace orvy {

namespace {

using Clock = std::chrono::steady_clock;

int connectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Sends small requests at once instead of letting Nagle's algorithm hold them back.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Reads one response, dropping its body; returns its status or -1.
int readResponse(int fd, std::string &pending, std::vector<char> &buffer, std::uint64_t &bodyBytes)
{
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return -1;
        pending.append(buffer.data(), std::size_t(n));
    }
    int status = -1;
    // The status follows the nine characters of "HTTP/1.1 ".
    if (pending.size() > 12)
        status = std::atoi(pending.c_str() + 9);
    std::uint64_t length = 0;
    for (std::size_t at = 0; at < headEnd;) {
        const std::size_t lineEnd = pending.find("\r\n", at);
        if (strncasecmp(pending.c_str() + at, "content-length:", 15) == 0)
            length = std::strtoull(pending.c_str() + at + 15, nullptr, 10);
        at = lineEnd + 2;
    }
    pending.erase(0, headEnd + 4);
    // With a length of 1000 and 300 body bytes already here, the loop below reads the other 700.
    std::uint64_t have = std::min<std::uint64_t>(pending.size(), length);
    pending.erase(0, have);
    while (have < length) {
        // The cap keeps this read from running into the next response.
        const ssize_t n
            = ::recv(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), length - have), 0);
        if (n <= 0)
            return -1;
        have += std::uint64_t(n);
    }
    bodyBytes += length;
    return status;
}

} // namespace

LoadResult runLoad(const LoadPlan &plan)
{
    // extraHeader must bring its own line end; the last \r\n closes the head.
    const std::string request
        = "GET " + plan.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + plan.extraHeader + "\r\n";
    std::atomic<std::uint64_t> requests { 0 }, failures { 0 }, bodyBytes { 0 };
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(plan.timeLimitSeconds);

    std::vector<std::thread> threads;
    for (int c = 0; c < plan.connections; ++c) {
        threads.emplace_back([&] {
            std::vector<char> buffer(256 * 1024);
            std::string pending;
            std::uint64_t good = 0, bad = 0, bytes = 0;
            int fd = connectLoopback(plan.port);
            for (std::uint64_t i = 0; fd >= 0 && i < plan.requestsPerConnection; ++i) {
                // Reads the clock at requests 0, 64, 128 and so on, so a connection can send up to
                // 64 more requests after a check that passed.
                if ((i & 63) == 0 && Clock::now() > deadline)
                    break;
                // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
                // would end the process.
                if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL)
                    != ssize_t(request.size())) {
                    ++bad;
                    break;
                }
                const int status = readResponse(fd, pending, buffer, bytes);
                if (status == plan.expectedStatus) {
                    ++good;
                } else {
                    ++bad;
                    // An unexpected status leaves the connection usable, since its body was read;
                    // -1 does not.
                    if (status < 0)
                        break;
                }
            }
            if (fd >= 0)
                ::close(fd);
            requests += good;
            failures += bad;
            bodyBytes += bytes;
        });
    }
    for (auto &thread : threads)
        thread.join();
    LoadResult result;
    result.requests = requests;
    result.failures = failures;
    result.bodyBytes = bodyBytes;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

} // namespace orvy
