#pragma once

#include "core/palette.h"

#include <QColor>

namespace orvy {

// A colour handed to a component: either a token, read again every time the
// component paints (so it follows a change of theme), or a fixed colour.
//   new OrvyPill(text, &OrvyColors::ok, false);   // token
//   new OrvyPill(text, QColor(0x7C6CFF), false);  // fixed
class OrvyColorRef
{
public:
    using Token = QColor (*)();

    // The primary text colour.
    OrvyColorRef()
        : m_token(&OrvyColors::ink)
    {
    }

    OrvyColorRef(Token token)
        : m_token(token)
    {
    }
    OrvyColorRef(const QColor &fixed)
        : m_fixed(fixed)
    {
    }
    OrvyColorRef(Qt::GlobalColor fixed)
        : m_fixed(fixed)
    {
    }

    QColor resolve() const { return m_token ? m_token() : m_fixed; }
    // True when this reads `token` (the danger colour marks an error, say).
    bool isToken(Token token) const { return m_token && m_token == token; }

private:
    Token m_token = nullptr;
    QColor m_fixed;
};

} // namespace orvy
