// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_LIVE_WINDOW_H
#define MOZARO_LIVE_WINDOW_H

#include "tests/e2e/program_window.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

// The window of the real, built program on the X display this process runs on. The program is
// driven with the pointer and key events that xdotool makes through the X server, as a player's
// mouse and keyboard would, and it is read back from the screen.
class LiveWindow : public ProgramWindow
{
public:
    explicit LiveWindow(QString program);
    ~LiveWindow() override;

    // Gives the program a variable of its environment besides this process's (before start).
    void setProgramVariable(const QString &name, const QString &value)
    {
        m_variables.insert(name, value);
    }

    // Runs the program in this display, without any platform forced by the environment, and
    // waits until its window is mapped.
    QString start(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) override;
    // Reads where the window's client area is on the screen now. Under a window manager the
    // window is a child of its frame, and the frame may place it after it was mapped.
    QString locate() override;
    // Empty while the window exists and is viewable, otherwise what it is.
    QString mapped() const;
    // Moves the window, as its window manager would, so that its client area's top left
    // corner stands at a point of the screen, and waits until it stands there.
    QString moveTo(QPoint topLeft);
    // Brings the window back onto the screen when its frame lies partly or wholly off it, as a
    // move by the player may leave it, and waits until it stands there: outside the screen
    // the X server keeps no pixels of it, so it can be read only on the screen. Gives where it
    // was moved from in moved, or an empty text when it was on the screen already.
    QString bringOnScreen(QString *moved = nullptr);
    // Pings the window as a window manager does (_NET_WM_PING) and waits for the answer: then
    // the program has read every event that the X server gave it before, and its event loop
    // runs.
    QString ping() const;
    // Sends the client message that a window manager sends when the close box is clicked.
    QString close() override;

    QString windowId() const { return m_windowId; }
    QString title() const override;
    bool placesItsWindow() const override { return true; }
    bool isWholeSession() const override { return false; }

    QImage grabScreen() const override;
    QRect screenGeometry() const override;
    QImage grab() const override;

    QString press(QPoint from, QPoint to) override;
    QString release() override;
    QString click(QPoint at) override;
    QString pointTo(QPoint at) override;
    QString buttonDown(int button, QPoint at) override;
    QString buttonUp(int button, QPoint at) override;
    // Gives the window the keyboard's focus the first time, as a window manager does when it
    // maps the window; without one the keys would go to the window under the pointer.
    QString keys(const QStringList &names) override;
    QString useLayout(const QString &layout, const QString &variant) override;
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

    // The window manager's frame around the window, or the window itself when it has none, in
    // screen coordinates.
    QRect frameArea() const;

private:
    // The two xdotool arguments of a point of the client area.
    QStringList screen(QPoint point) const;

    QString m_program;
    QProcessEnvironment m_variables;
    QString m_windowId;
    bool m_focusGiven = false;
};

#endif
