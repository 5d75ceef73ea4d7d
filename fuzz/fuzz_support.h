#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the application object Qt's event loop and
// networking need, a scratch folder of its own, and the way to say that an
// invariant broke (an abort the fuzzer records as a crash, with the input).
namespace orvy::fuzz {

// Once per process, from LLVMFuzzerInitialize. Qt's own warnings about the
// garbage it is fed are silenced: they are expected and would drown the log.
void startApplication(int *argc, char ***argv);

// A fresh empty folder for this process, removed at exit; in /dev/shm when
// there is one, so writing an input to a file costs no disk I/O.
QString scratchFolder();

QByteArray bytesOf(const uint8_t *data, size_t size);
// Replaces the file's content (creating its folders).
void writeFile(const QString &path, const QByteArray &content);

[[noreturn]] void invariantBroken(const char *what, const QString &detail);

} // namespace orvy::fuzz

#define ORVY_FUZZ_CHECK(condition, detail)                                                         \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::orvy::fuzz::invariantBroken(#condition, detail);                                     \
    } while (false)
