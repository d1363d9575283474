// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/held_output.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace formrt {

namespace {

    std::atomic<bool> held { false };

    // The most that is kept of what was written meanwhile; more is dropped.
    constexpr qsizetype KeptBytes = 64 * 1024;

    void writeAll(int fd, const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd, data, size_t(size));
            if (written < 0 && errno == EINTR)
                continue;
            // A failure other than an interrupted call gives up the rest of the line.
            if (written <= 0)
                return;
            data += written;
            size -= written;
        }
    }

} // namespace

HeldStandardError::HeldStandardError(QList<QByteArray> droppedPrefixes)
    : m_dropped(std::move(droppedPrefixes))
{
    // Testing and setting in one step lets a single instance through even when two threads
    // construct at once; the other keeps m_saved at -1, which tells its destructor to restore
    // nothing.
    if (held.exchange(true))
        return;
    // The copy takes the lowest free descriptor from 3 up, so it cannot land on a standard stream
    // that happens to be closed.
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    m_memory = ::memfd_create("mozaro-held-stderr", MFD_CLOEXEC);
    if (m_saved >= 0 && m_memory >= 0 && ::dup2(m_memory, STDERR_FILENO) >= 0)
        return;
    if (m_saved >= 0)
        ::close(m_saved);
    if (m_memory >= 0)
        ::close(m_memory);
    // With -1 the destructor does nothing, so a failed setup leaves standard error as it was.
    m_saved = m_memory = -1;
    held = false;
}

HeldStandardError::~HeldStandardError()
{
    if (m_saved < 0)
        return;
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    QByteArray written;
    const off_t size = ::lseek(m_memory, 0, SEEK_END);
    if (size > 0) {
        // The first 65536 bytes are kept, so the last line may be cut short.
        written.resize(qMin(qsizetype(size), KeptBytes));
        const ssize_t read = ::pread(m_memory, written.data(), size_t(written.size()), 0);
        written.resize(read > 0 ? qsizetype(read) : 0);
    }
    ::close(m_memory);
    held = false;
    // For example, "a\n\nb\n" splits into "a", "", "b" and "", of which "a" and "b" can be
    // written.
    for (QByteArray line : written.split('\n')) {
        if (line.isEmpty())
            continue;
        bool dropped = false;
        for (const QByteArray &prefix : std::as_const(m_dropped))
            dropped = dropped || line.startsWith(prefix);
        if (!dropped) {
            line += '\n';
            writeAll(STDERR_FILENO, line.constData(), line.size());
        }
    }
}

} // namespace formrt
