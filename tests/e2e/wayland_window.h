// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_WAYLAND_WINDOW_H
#define MOZARO_WAYLAND_WINDOW_H

#include "tests/e2e/program_window.h"

#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// The window of the real, built program on Qt's native Wayland platform, in the sway session
// that this process runs in (WAYLAND_DISPLAY and SWAYSOCK, as sway_session.sh sets them). The
// program is driven by the test's own input client (mozaro_wayland_input), whose virtual
// pointer and keyboard the compositor takes for a player's; the screen is read with grim, through
// the compositor's screen copy, and the window's place, title and application id with swaymsg,
// from sway's tree of windows.
class WaylandWindow : public ProgramWindow
{
public:
    WaylandWindow(QString program, QString inputClient);
    ~WaylandWindow() override;

    // Starts the input client, then the program with QT_QPA_PLATFORM=wayland, and waits until
    // sway shows a window of the program's process.
    QString start(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) override;
    // Closes the window as sway's kill command does, which a close box also sends.
    QString close() override;
    QString locate() override;
    // Moves the window to another output of sway, by its name (HEADLESS-2), and reads where it
    // stands there.
    QString moveToOutput(const QString &output);
    // Runs swaymsg with args; its standard output goes to output.
    static QString swaymsg(const QStringList &args, QByteArray *output);
    // Where sway shows the window of another program's process: its own area, within sway's
    // frame, in screen coordinates.
    static QString windowArea(qint64 pid, QRect *area);

    QString title() const override;
    std::optional<QString> applicationId() const override;
    bool placesItsWindow() const override { return false; }
    bool isWholeSession() const override { return true; }

    QImage grabScreen() const override;
    QRect screenGeometry() const override { return m_screen; }
    QImage grab() const override;

    QString press(QPoint from, QPoint to) override;
    QString release() override;
    QString click(QPoint at) override;
    QString pointTo(QPoint at) override;
    QString buttonDown(int button, QPoint at) override;
    QString buttonUp(int button, QPoint at) override;
    QString keys(const QStringList &names) override;
    QString useLayout(const QString &layout, const QString &variant) override;

private:
    // Sends the input client its commands one by one, each answered once the compositor has
    // handled it.
    QString send(const QStringList &commands);
    // The input client's command that moves the pointer to a point of the client area, which
    // stops at the screen's edges as a mouse does.
    QString move(QPoint at) const;
    // Reads the window of a process from sway's tree into view.
    static QString findView(qint64 pid, QJsonObject *view);
    // The window's own area of a view, in screen coordinates.
    static QRect areaOf(const QJsonObject &view);
    // Runs grim with args; the image it writes to its standard output goes to image.
    QString grim(const QStringList &args, QImage *image) const;

    QString m_program;
    QString m_inputClient;
    QProcess m_input;
    QRect m_screen;
    qint64 m_viewId = -1;
};

#endif
