#pragma once

#include <QByteArray>

#include <optional>

namespace orvy::PresenterChannel {

// A model window opened for a step of a lesson hands the presenter's keys back
// to the launcher presenting the lesson: the launcher listens on a local
// socket whose path the model window gets as `--presenter-keys`, and the model
// window writes one word a line for each key. The launcher closing the
// connection (the step left, the lesson ended) closes the model window.
enum class Move { Next, Previous, End };

inline constexpr char kOption[] = "presenter-keys";

inline QByteArray line(Move move)
{
    switch (move) {
    case Move::Next:
        return QByteArrayLiteral("next\n");
    case Move::Previous:
        return QByteArrayLiteral("previous\n");
    case Move::End:
        break;
    }
    return QByteArrayLiteral("end\n");
}

inline std::optional<Move> parse(const QByteArray &line)
{
    const QByteArray word = line.trimmed();
    if (word == "next")
        return Move::Next;
    if (word == "previous")
        return Move::Previous;
    if (word == "end")
        return Move::End;
    return std::nullopt;
}

} // namespace orvy::PresenterChannel
