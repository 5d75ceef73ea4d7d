#pragma once

namespace orvy {

// What the shell tells a page's view beside drawing it. The shell keeps every
// page it has built alive, hidden, and shows one at a time; it calls
// pageOpened() when a page comes on show (also the first time) and
// pageClosed() when another takes its place. A page that does something only
// while seen (a poll, a check for news) starts and stops it here.
class PageView
{
public:
    virtual ~PageView() = default;
    virtual void pageOpened() { }
    virtual void pageClosed() { }
};

} // namespace orvy
