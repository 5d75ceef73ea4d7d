#pragma once

namespace orvy {

// Which of a page's reads of one thing is the newest. Each read takes a ticket
// as it starts; only the newest read's outcome is shown, and only its end
// clears loading. A slow read that a newer one has overtaken therefore neither
// overwrites the newer outcome nor keeps the spinner up after it has come in,
// and a selection always ends in its own outcome.
class ReadTracker
{
public:
    using Ticket = int;

    // A page shows its spinner before its first read has even started.
    explicit ReadTracker(bool loading = true)
        : m_loading(loading)
    {
    }

    Ticket begin()
    {
        m_loading = true;
        return ++m_newest;
    }
    bool isNewest(Ticket ticket) const { return ticket == m_newest; }
    // Ends a read. True when it was the newest: its outcome is then the one to
    // show, and loading is over.
    bool end(Ticket ticket)
    {
        if (!isNewest(ticket))
            return false;
        m_loading = false;
        return true;
    }
    bool loading() const { return m_loading; }
    // The ticket of the newest read begun so far (0 before the first).
    Ticket newest() const { return m_newest; }

private:
    Ticket m_newest = 0;
    bool m_loading;
};

} // namespace orvy
