#pragma once

#include <QString>

#include <cstdint>

namespace orvy {

// One computer of the room pulling a model from a model source over HTTP, on
// plain sockets so the client costs the same whichever server answers: it
// reads index.json, the model's manifest, then every file the manifest lists
// on the same kept-alive connection, each file's bytes hashed with SHA-256 as
// they arrive and compared with the manifest (unless told not to).
struct PullPlan
{
    std::uint16_t port = 0;
    // The address the client connects from; each simulated computer has its
    // own, as each computer of a room does (a loopback address, 127.x.y.z).
    std::uint32_t sourceAddress = 0x7F000001; // host order
    QString modelId;
    bool verify = true;
};

struct PullResult
{
    bool ok = false;
    QString error;
    std::uint64_t fileBytes = 0; // bytes of the model's files received
    int filesVerified = 0;
};

PullResult pullModel(const PullPlan &plan);

} // namespace orvy
