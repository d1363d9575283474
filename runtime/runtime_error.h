// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_RUNTIME_ERROR_H
#define MOZARO_RUNTIME_ERROR_H

#include <QString>

#include <stdexcept>

namespace formrt {

// A failed operation of the form runtime. It ends the event handler that caused it; the
// runtime's event dispatch catches and reports it, and what the handler already did stays done.
class RuntimeError : public std::runtime_error
{
public:
    enum class Kind {
        Overflow,
        DivisionByZero,
        InvalidOperation,
        InvalidArgument,
        NoSuchElement,
        ElementExists,
        DesignedElement,
    };

    RuntimeError(Kind kind, const QString &message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace formrt

#endif
