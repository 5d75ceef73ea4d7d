#pragma once

#include <cstdint>
#include <string>

namespace orvy {

// A small keep-alive HTTP/1.1 load generator on plain sockets, so the client
// costs as little as possible and the same for both servers. Every loop is
// bounded by a request count and a time limit.
struct LoadResult
{
    std::uint64_t requests = 0; // answered with the expected status
    std::uint64_t failures = 0;
    std::uint64_t bodyBytes = 0;
    double seconds = 0;

    double requestsPerSecond() const { return seconds > 0 ? requests / seconds : 0; }
    double megabytesPerSecond() const { return seconds > 0 ? bodyBytes / seconds / 1e6 : 0; }
};

struct LoadPlan
{
    std::uint16_t port = 0;
    std::string path;
    std::string extraHeader; // e.g. "Range: bytes=0-99\r\n", or empty
    int expectedStatus = 200;
    int connections = 1;
    std::uint64_t requestsPerConnection = 1;
    double timeLimitSeconds = 20;
};

LoadResult runLoad(const LoadPlan &plan);

} // namespace orvy
