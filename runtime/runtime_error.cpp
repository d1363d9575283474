// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/runtime_error.h"

namespace formrt {

// Keeps an error's text twice, as UTF-8 for what() and as the QString itself, and passes handler
// errors to one replaceable reporter shared by the whole process.
RuntimeError::RuntimeError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
{
}

} // namespace formrt
