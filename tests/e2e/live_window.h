// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_LIVE_WINDOW_H
#define MOZARO_LIVE_WINDOW_H

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// The window of the real, built program on the X display this process runs on. The program is
// driven with the pointer events that xdotool makes through the X server, as a player's mouse
// would, and it is read back from the screen. Points and rectangles are in the window's client
// area unless they say otherwise. Every operation that can fail gives the reason, or an empty
// text when it succeeded.
class LiveWindow
{
public:
    // How long one condition is waited for, in milliseconds.
    static constexpr int PatienceMs = 5000;

    explicit LiveWindow(QString program);
    ~LiveWindow();

    // Runs the program in this display, without any platform forced by the environment, and
    // waits until its window is mapped. The program writes to this process's standard output
    // and error, or keeps what channels says to process() for reading.
    QString start(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    // Reads where the window's client area is on the screen now. Under a window manager the
    // window is a child of its frame, and the frame may place it after it was mapped.
    QString locate();
    // Empty while the window exists and is viewable, otherwise what it is.
    QString mapped() const;
    // Pings the window as a window manager does (_NET_WM_PING) and waits for the answer: then
    // the program has read every event that the X server gave it before, and its event loop
    // runs.
    QString ping() const;
    // Asks the window to close as a window manager does when its close box is clicked, and
    // waits until the program has ended.
    QString close();

    QProcess &process() { return m_process; }
    QString windowId() const { return m_windowId; }
    // The client area in screen coordinates.
    QRect clientArea() const { return m_clientArea; }
    // The window's title as the X server holds it.
    QString title() const;

    // The client area as it is on the screen now, in QImage::Format_RGB32.
    QImage grab() const;
    // Grabs the client area until check finds nothing wrong with it or the patience runs out.
    // Gives what check found wrong the last time, and leaves that grab in last.
    QString waitUntil(const std::function<QString(const QImage &)> &check, QImage *last = nullptr,
        int timeoutMs = PatienceMs) const;
    // Waits until two grabs in a row are the same and the client area is not one colour, which
    // it is only before the window's first frame.
    QString waitUntilSteady(QImage *last = nullptr) const;

    // Presses the left button at from and moves in a few steps to to, holding it.
    QString press(QPoint from, QPoint to) const;
    // Releases the button where the pointer is, then takes the pointer out of the window so
    // that no tool tip opens over what is checked next.
    QString release() const;
    // A whole drag: press, move and release.
    QString drag(QPoint from, QPoint to) const;
    QString click(QPoint at) const;
    // Puts the pointer in the screen's top left corner, outside the centred window.
    static QString parkPointer();

    // The screen rectangles of the menus and tool tips shown now, of any program: the windows
    // on the screen that a program does not ask the window manager to frame, and the window
    // manager's own menus.
    static QList<QRect> popups();
    // The name of the window manager that runs on this display, or an empty text.
    static QString windowManager();

    // Runs xdotool with args; its standard output goes to output when given.
    static QString xdotool(const QStringList &args, QString *output = nullptr);
    // The full path of an installed program, or an empty text.
    static QString installed(const QString &name);

private:
    // The two xdotool arguments of a point of the client area.
    QStringList screen(QPoint point) const;

    QString m_program;
    QProcess m_process;
    QString m_windowId;
    QRect m_clientArea;
};

#endif
