#pragma once

namespace orvy {

// What the body of a page that loads a list shows, in the order the cases are
// tried: a running load wins over an old failure, a failure over an empty list.
enum class PageBody { Loading, Error, Empty, Content };

} // namespace orvy
