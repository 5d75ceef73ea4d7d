#pragma once

#include <QByteArray>

#include <optional>

namespace orvy {

namespace OrvyTest {

// Sets (or, with nullopt, unsets) one environment variable for the life of
// the object and puts the old state back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, std::optional<QByteArray> value);
    ~ScopedEnv();

    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

} // namespace OrvyTest

} // namespace orvy
