#pragma once

#include <QString>

namespace orvy::backend {

// What a user name may hold and how two names are told apart.
//
// A name is kept as typed, in composed form (NFC), and shown that way. Two
// names are the same account when they match after compatibility
// normalisation and case folding, so "ＡＤＭＩＮ" and "Admin" are both "admin".
// Characters nobody sees (controls, format characters such as a zero-width
// space or a direction override) and code points with no character are
// refused, so no name can pass for another on screen.
namespace UserName {

enum class Problem {
    None,
    Empty,
    TooLong,
    WhiteSpace,
    Invisible, // a control or format character, a lone surrogate or an unassigned code point
};

constexpr int maxLength = 20;

// The form a name is stored and shown in.
QString displayForm(const QString &typed);
// Why a name (in its display form) cannot be registered, if it cannot.
Problem check(const QString &name);
// What names are compared by: NFKC, case folded.
QString key(const QString &name);
// What names were compared by before the key above (NFC, case folded). Names
// registered back then are unique in it, which is what still tells apart two
// such names that the key now puts together.
QString legacyKey(const QString &name);

} // namespace UserName

} // namespace orvy::backend
