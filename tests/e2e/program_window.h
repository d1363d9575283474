// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PROGRAM_WINDOW_H
#define MOZARO_PROGRAM_WINDOW_H

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The window of the real, built program on a display of its own, as a player meets it: the
// program is started there, driven with the display's own pointer and keyboard events, and
// read back from the screen. Each kind of display (an X server, a Wayland compositor) is one
// subclass. Points and rectangles are in the window's client area unless they say otherwise;
// a point may lie outside the window. Every operation that can fail gives the reason, or an
// empty text when it succeeded.
class ProgramWindow
{
public:
    // How long one condition is waited for, in milliseconds, and how long the program may take
    // to show its first frame, which a loaded machine or a sanitized build makes far slower.
    static constexpr int PatienceMs = 5000;
    static constexpr int StartPatienceMs = 30000;

    virtual ~ProgramWindow();

    // Runs the program on the display and waits until its window is shown there. The program
    // writes to this process's standard output and error, or keeps what channels says to
    // process() for reading.
    virtual QString start(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) = 0;
    // Asks the window to close as the display's window manager does when its close box is
    // clicked, and waits until the program has ended with status 0.
    virtual QString close() = 0;

    // Reads where the window's client area is on the screen now.
    virtual QString locate() = 0;

    // The program's command-line arguments, none by default (before start).
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    QProcess &process() { return m_process; }
    // The client area in screen coordinates.
    QRect clientArea() const { return m_clientArea; }
    // The window's title as the display holds it.
    virtual QString title() const = 0;
    // The application id by which the display finds the program's desktop entry, or nothing
    // where the display keeps none.
    virtual std::optional<QString> applicationId() const { return std::nullopt; }
    // Whether the program places its window itself, as on X; on Wayland the compositor does.
    virtual bool placesItsWindow() const = 0;
    // Whether the display stands for a whole desktop session, with a runtime folder of its own,
    // where the program must write nothing at all to its standard error. A bare X server is
    // none: Qt says there that it has no runtime folder.
    virtual bool isWholeSession() const = 0;

    // The whole screen now, in QImage::Format_RGB32, and its place.
    virtual QImage grabScreen() const = 0;
    virtual QRect screenGeometry() const = 0;
    // The client area as it is on the screen now.
    virtual QImage grab() const;
    // Grabs the client area until check finds nothing wrong with it or the patience runs out.
    // Gives what check found wrong the last time, and leaves that grab in last.
    QString waitUntil(const std::function<QString(const QImage &)> &check, QImage *last = nullptr,
        int timeoutMs = PatienceMs) const;
    // Waits until two grabs in a row are the same and the client area is not one colour, which
    // it is only before the window's first frame.
    QString waitUntilSteady(QImage *last = nullptr) const;

    // Presses the left button at from and moves in a few steps to to, holding it.
    virtual QString press(QPoint from, QPoint to) = 0;
    // Releases the left button where the pointer is, then takes the pointer out of the window,
    // to the screen's top left corner, so that no tool tip opens over what is checked next.
    virtual QString release() = 0;
    // A whole drag: press, move and release.
    QString drag(QPoint from, QPoint to);
    // A left click, then the pointer out of the window.
    virtual QString click(QPoint at) = 0;
    // Moves the pointer to a point, with whatever buttons are held.
    virtual QString pointTo(QPoint at) = 0;
    // Moves it out of the window, to the screen's top left corner.
    QString park();
    // Button 1 (left), 2 (middle) or 3 (right) pressed or released at a point.
    virtual QString buttonDown(int button, QPoint at) = 0;
    virtual QString buttonUp(int button, QPoint at) = 0;
    // Keys pressed and released one after the other, by their X names: Tab, space, Return,
    // Escape, Left, Right, Up, Down. The window has the keyboard's focus.
    virtual QString keys(const QStringList &names) = 0;
    // The keyboard's layout from now on, as xkb names it (us at the start), with its variant or
    // none.
    virtual QString useLayout(const QString &layout, const QString &variant) = 0;

protected:
    QProcess m_process;
    QStringList m_arguments;
    QRect m_clientArea;
    // Stops the program if it still runs; for the subclasses' destructors.
    void stopProgram();
    // Starts the program with environment and the arguments set, its channels as start() says.
    QString launch(const QString &program, const QProcessEnvironment &environment,
        QProcess::ProcessChannelMode channels);
    // Waits until the program, asked to close its window, has ended with status 0.
    QString waitForEnd();
};

#endif
