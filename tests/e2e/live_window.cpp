// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/e2e/live_window.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The part of the title that finds the window; the rest is checked by the test.
const char *const TitlePart = "drag and drop";
// Time between two looks at the window's place while moveTo() waits for it to change.
constexpr int PollMs = 40;
// Number of pointer moves that press() makes between its two points, so that the program sees a
// drag under way and not one jump.
constexpr int DragSteps = 4;
constexpr int KeyDelayMs = 12;

// Asks the server for the atom of a name and waits for the answer. The 0 means that a name not yet
// known is given a new atom; XCB_ATOM_NONE comes back when there is no reply.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<quint16>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The connection to the X display of this process, or null on another platform.
xcb_connection_t *connection()
{
    // The connection belongs to Qt, which also reads its events: callers here send requests and
    // wait for replies on it, but must not disconnect it.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root of the display's first screen; x must be a working connection, since the setup data is
// read without a check.
xcb_window_t rootWindow(xcb_connection_t *x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

bool hasProperty(xcb_connection_t *x, xcb_window_t window, xcb_atom_t property)
{
    // Asks for zero bytes of the value, as the type alone tells: the server reports type None for
    // a property that the window lacks. A window already destroyed gives no reply and counts as
    // not having it.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

// Whether a window of the root is the frame of a window that a window manager manages: the
// manager marks that window, a child of the frame, with WM_STATE.
bool framesManagedWindow(xcb_connection_t *x, xcb_window_t window)
{
    const xcb_atom_t state = internAtom(x, "WM_STATE");
    if (hasProperty(x, window, state))
        return true;
    // Looks one level down only: a managed window nested deeper than a direct child is not found.
    // A window that has gone meanwhile gives no tree and so frames nothing.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    bool frames = false;
    for (int k = 0; k < xcb_query_tree_children_length(tree) && !frames; ++k)
        frames = hasProperty(x, children[k], state);
    std::free(tree);
    return frames;
}

// The first window that a window property of type WINDOW names, or none.
xcb_window_t windowProperty(xcb_connection_t *x, xcb_window_t window, const char *name)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, internAtom(x, name), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = XCB_WINDOW_NONE;
    // The length test covers a property that is absent or of another type, for which the server
    // sends no value; reading the value then would go past the reply.
    if (reply && xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
        value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

LiveWindow::LiveWindow(QString program) : m_program(std::move(program)) { }

LiveWindow::~LiveWindow()
{
    // Ends the program with the object, so that a test that returns early leaves no window behind
    // for the next search by title.
    stopProgram();
}

// Gives an empty string on success and otherwise a sentence that says what failed, as do the other
// steps that return QString, so that they can be chained. The order matters: the pointer is parked
// before the launch, and the window must be found before locate() can ask for its place.
QString LiveWindow::start(QProcess::ProcessChannelMode channels)
{
    if (installed(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed; scripts/setup.sh installs it");
    if (const QString parked = parkPointer(); !parked.isEmpty())
        return parked;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests' own process may be set to a platform by this variable, which the program must not
    // inherit. m_variables goes in afterwards, so a test can still set it, or override any other
    // inherited value.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(m_variables);
    if (const QString failed = launch(m_program, environment, channels); !failed.isEmpty())
        return failed;

    QString found;
    QProcess search;
    // With --sync xdotool itself waits until a visible window matches, so its running past
    // PatienceMs means that none came up. It is started here rather than through xdotool() because
    // a timeout needs a closer look at the program.
    search.start(installed(QStringLiteral("xdotool")),
        { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QString::fromLatin1(TitlePart) });
    if (!search.waitForFinished(PatienceMs)) {
        search.kill();
        search.waitForFinished();
        // A program that ended early also makes the search time out; its exit status tells more
        // than a missing window would.
        if (m_process.state() == QProcess::NotRunning) {
            return QStringLiteral("%1 ended with status %2 before its window was shown")
                .arg(m_program)
                .arg(m_process.exitCode());
        }
        return QStringLiteral("no window titled \"…%1\" was mapped within %2 ms")
            .arg(QString::fromLatin1(TitlePart))
            .arg(PatienceMs);
    }
    const QStringList windows =
        QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Two matches are refused rather than the first taken: the keys and clicks could otherwise go
    // to a window left over from something else.
    if (windows.size() != 1)
        return QStringLiteral("expected one program window, found: %1").arg(windows.join(u' '));
    // Kept as the decimal text that xdotool printed, which goes back to xdotool as it is and is
    // turned into a number for the xcb requests.
    m_windowId = windows.first().trimmed();

    return locate();
}

// Reads the window's place and size from the server into m_clientArea, on which screen(), grab()
// and frameArea() rely. If the window moves by itself, they work with the old place until this
// runs again. On failure m_clientArea keeps its former value.
QString LiveWindow::locate()
{
    xcb_connection_t *x = connection();
    if (!x)
        return QStringLiteral("this process does not run on the X display (QT_QPA_PLATFORM=xcb)");
    // The window's own origin taken to the root: right whether or not a window manager's frame
    // holds the window (xdotool's getwindowgeometry adds the offset inside the frame twice).
    const xcb_window_t window = m_windowId.toUInt();
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (!geometry)
        return QStringLiteral("window %1 is gone").arg(m_windowId);
    // Only the size is taken from this reply: its x and y are relative to the parent, which may be
    // a frame. With a borderless frame at (100, 50) and the window at (4, 24) inside it, the
    // translation below gives (104, 74).
    const QSize size(geometry->width, geometry->height);
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr);
    if (!origin)
        return QStringLiteral("window %1 is gone").arg(m_windowId);
    m_clientArea = QRect(QPoint(origin->dst_x, origin->dst_y), size);
    std::free(origin);
    return {};
}

QString LiveWindow::mapped() const
{
    xcb_connection_t *x = connection();
    if (!x)
        return QStringLiteral("this process does not run on the X display (QT_QPA_PLATFORM=xcb)");
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        x, xcb_get_window_attributes(x, m_windowId.toUInt()), nullptr);
    if (!attributes)
        return QStringLiteral("window %1 is gone").arg(m_windowId);
    const quint8 state = attributes->map_state;
    std::free(attributes);
    // Viewable means that the window and all its ancestors are mapped. A window can be mapped
    // itself and still not show, for instance inside a frame that the manager has hidden, hence
    // the two wordings.
    if (state != XCB_MAP_STATE_VIEWABLE) {
        return QStringLiteral("window %1 is %2")
            .arg(m_windowId,
                state == XCB_MAP_STATE_UNMAPPED ? QStringLiteral("unmapped")
                                                : QStringLiteral("mapped inside a hidden window"));
    }
    return {};
}

// The area of the window with its frame, in root coordinates. Where the server gives no answer it
// falls back to m_clientArea, so callers get a usable rectangle even then.
QRect LiveWindow::frameArea() const
{
    xcb_connection_t *x = connection();
    if (!x)
        return m_clientArea;
    // The outermost window below the root that holds the program's window.
    xcb_window_t outer = m_windowId.toUInt();
    // Climbs one parent at a time, as a manager may nest several windows around the program's.
    // Without a frame the first parent is already the root and outer stays the program's own
    // window.
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, outer), nullptr);
        if (!tree)
            return m_clientArea;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        outer = parent;
    }
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, outer), nullptr);
    if (!geometry)
        return m_clientArea;
    // X gives the width and height without the border, but the x and y of the border's outer
    // corner. A window 200 wide with a border of 2 therefore takes 204 pixels.
    const int border = geometry->border_width;
    const QRect frame(
        geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    std::free(geometry);
    return frame;
}

// Moves the window until its client area starts at topLeft, then checks that it is still shown. If
// it is there already, no request is sent.
QString LiveWindow::moveTo(QPoint topLeft)
{
    xcb_connection_t *x = connection();
    if (!x)
        return QStringLiteral("this process does not run on the X display (QT_QPA_PLATFORM=xcb)");
    if (const QString lost = locate(); !lost.isEmpty())
        return lost;
    // A window manager reads the place that a window asks for as its client area's or its
    // frame's, as the window's hints say; the request is corrected by what is left over.
    QPoint request = topLeft;
    const QDeadlineTimer deadline(PatienceMs);
    while (m_clientArea.topLeft() != topLeft) {
        if (deadline.hasExpired()) {
            return QStringLiteral("the window went to (%1, %2), not to (%3, %4)")
                .arg(m_clientArea.x())
                .arg(m_clientArea.y())
                .arg(topLeft.x())
                .arg(topLeft.y());
        }
        const QRect before = m_clientArea;
        // A negative coordinate wraps in the cast and is read back as signed by the server, so
        // places left of or above the screen can be asked for.
        const quint32 place[] = { quint32(request.x()), quint32(request.y()) };
        xcb_configure_window(
            x, m_windowId.toUInt(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        // Sends the request before the sleep; it could otherwise wait in the connection's buffer.
        xcb_flush(x);
        const QDeadlineTimer moved(PatienceMs / 5);
        // The manager acts in its own time, so the place is read until it differs from the former
        // one, for at most a fifth of PatienceMs per request.
        do {
            QThread::msleep(PollMs);
            if (const QString lost = locate(); !lost.isEmpty())
                return lost;
        } while (m_clientArea == before && !moved.hasExpired());
        // Adds the remaining error to the request. Asked for (100, 100), a manager that places the
        // frame there may leave the client area at (104, 124); the next request is then (96, 76),
        // which brings the client area to (100, 100).
        request += topLeft - m_clientArea.topLeft();
    }
    return mapped();
}

// Moves the window only if some part of its frame lies outside the primary screen. If moved is
// given, it receives the frame's old corner, or is left empty when no move was needed; it is
// filled before the move, so also when that fails.
QString LiveWindow::bringOnScreen(QString *moved)
{
    if (moved)
        moved->clear();
    if (const QString lost = locate(); !lost.isEmpty())
        return lost;
    const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = frameArea();
    if (screenArea.contains(frame))
        return {};
    if (moved)
        *moved = QStringLiteral("(%1, %2)").arg(frame.x()).arg(frame.y());
    // The frame goes to the middle of the screen.
    QRect target = frame;
    target.moveCenter(screenArea.center());
    // moveTo() takes the client area's corner, so the frame's shift is applied to that. On a 1000
    // by 800 screen, a 300 by 200 frame at (-50, 20) is to go to (350, 300), a shift of (400,
    // 280); a client area at (-46, 44) goes to (354, 324).
    return moveTo(m_clientArea.topLeft() + (target.topLeft() - frame.topLeft()));
}

// Asks the program to close its window as a user would, so that its own closing code runs, and
// waits for the process to end. A program that has already ended is reported as a failure, since
// the close did not end it.
QString LiveWindow::close()
{
    if (m_process.state() == QProcess::NotRunning)
        return QStringLiteral("the program had already ended, with status %1")
            .arg(m_process.exitCode());
    xcb_connection_t *x = connection();
    if (!x)
        return QStringLiteral("this process does not run on the X display (QT_QPA_PLATFORM=xcb)");

    // The client message that a window manager sends when the close box is clicked.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_windowId.toUInt();
    message.type = internAtom(x, "WM_PROTOCOLS");
    message.data.data32[0] = internAtom(x, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it has selected.
    xcb_send_event(
        x, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(x);

    return waitForEnd();
}

// Checks that the program still handles its events: it must send the ping message back, which a
// program stuck in a loop or blocked call does not do in time.
QString LiveWindow::ping() const
{
    // A connection of its own, so that the answer is read here and not by this process's Qt.
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        // xcb_connect() gives an object even when connecting fails, and it has to be released all
        // the same.
        xcb_disconnect(x);
        return QStringLiteral("cannot connect to the X display to ping the window");
    }
    // The answer goes to the root for whoever listens to its structure.
    const xcb_window_t root = rootWindow(x);
    // Selected before the ping is sent, so that a quick answer cannot arrive before this
    // connection listens.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    static quint32 pings = 0;
    // Differs from one ping to the next, 0x4d6f0001 for the first and 0x4d6f0002 for the second,
    // so that a late answer to an earlier ping is not taken for this one's.
    const quint32 token = 0x4d6f0000u + ++pings;
    const xcb_atom_t protocols = internAtom(x, "WM_PROTOCOLS");
    const xcb_atom_t ping = internAtom(x, "_NET_WM_PING");
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_windowId.toUInt();
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = token;
    message.data.data32[2] = message.window;
    xcb_send_event(
        x, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(x);

    bool answered = false;
    const QDeadlineTimer deadline(PatienceMs);
    while (!answered && !xcb_connection_has_error(x)) {
        // Empties the queue before waiting: events that xcb has already read from the socket would
        // not wake poll().
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            // The top bit marks an event sent by another client, as the answer is: it arrives as
            // 0x80 + 33, and the mask leaves 33, the client message.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *reply = reinterpret_cast<const xcb_client_message_event_t *>(event);
                answered = answered
                    || (reply->type == protocols && reply->data.data32[0] == ping
                        && reply->data.data32[1] == token);
            }
            std::free(event);
        }
        if (answered || deadline.hasExpired())
            break;
        // Sleeps until the server sends something or the time is up. The lower bound of 1 ms keeps
        // the timeout positive, as poll() takes a negative one as no limit.
        pollfd readable { xcb_get_file_descriptor(x), POLLIN, 0 };
        ::poll(&readable, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    xcb_disconnect(x);
    if (!answered)
        return QStringLiteral("the program did not answer a ping within %1 ms").arg(PatienceMs);
    return {};
}

// The failure text of xdotool() is dropped, so a title that could not be read comes back empty
// when nothing was printed.
QString LiveWindow::title() const
{
    QString name;
    xdotool({ QStringLiteral("getwindowname"), m_windowId }, &name);
    return name.trimmed();
}

// The format is fixed so that a test reads pixels the same way whatever depth the screen has.
QImage LiveWindow::grabScreen() const
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

QRect LiveWindow::screenGeometry() const
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Cuts the client area out of the screen's contents, not out of the window's own, so a popup or
// another window lying over it is in the picture. The place is the one that locate() last read.
QImage LiveWindow::grab() const
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, m_clientArea.x(), m_clientArea.y(), m_clientArea.width(), m_clientArea.height());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// Presses the left button at from and moves to to, leaving the button down until release(). All of
// it goes into one xdotool run, whose arguments are carried out in order.
QString LiveWindow::press(QPoint from, QPoint to)
{
    QStringList args = QStringList { QStringLiteral("mousemove") } + screen(from);
    args << QStringLiteral("mousedown") << QStringLiteral("1");
    // Multiplies before dividing, so the last step lands exactly on to. From (10, 10) to (50, 30)
    // the pointer goes through (20, 15), (30, 20) and (40, 25).
    for (int step = 1; step <= DragSteps; ++step)
        args << QStringLiteral("mousemove") << screen(from + (to - from) * step / DragSteps);
    return xdotool(args);
}

// Lets go where the pointer is, then takes it to the screen's corner so that it does not hover
// over the window in later pictures.
QString LiveWindow::release()
{
    return xdotool({ QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("mousemove"),
        QStringLiteral("0"), QStringLiteral("0") });
}

QString LiveWindow::click(QPoint at)
{
    return xdotool(QStringList { QStringLiteral("mousemove") } + screen(at)
        + QStringList { QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
            QStringLiteral("0"), QStringLiteral("0") });
}

QString LiveWindow::pointTo(QPoint at)
{
    return xdotool(QStringList { QStringLiteral("mousemove") } + screen(at));
}

// Unlike click(), this and buttonUp() leave the pointer at the point, so a test can look at the
// window between the two.
QString LiveWindow::buttonDown(int button, QPoint at)
{
    return xdotool(QStringList { QStringLiteral("mousemove") } + screen(at)
        + QStringList { QStringLiteral("mousedown"), QString::number(button) });
}

QString LiveWindow::buttonUp(int button, QPoint at)
{
    return xdotool(QStringList { QStringLiteral("mousemove") } + screen(at)
        + QStringList { QStringLiteral("mouseup"), QString::number(button) });
}

QString LiveWindow::keys(const QStringList &names)
{
    // The focus is given once, before the first keys. Later keys go to whatever window has the
    // focus by then, such as one that the program opened itself. The flag is set after success, so
    // a failed attempt is repeated at the next call.
    if (!m_focusGiven) {
        if (const QString failed =
                xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_windowId });
            !failed.isEmpty())
            return failed;
        m_focusGiven = true;
    }
    return xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"),
                       QString::number(KeyDelayMs) }
        + names);
}

// Changes the layout for the whole X server, not for this window alone; it stays in force until it
// is set again.
QString LiveWindow::useLayout(const QString &layout, const QString &variant)
{
    // The X server's own layout, as the desktop sets it; xdotool then types by it.
    QStringList arguments { QStringLiteral("-layout"), layout };
    if (!variant.isEmpty())
        arguments << QStringLiteral("-variant") << variant;
    if (QProcess::execute(QStringLiteral("setxkbmap"), arguments) != 0)
        return QStringLiteral("setxkbmap %1 failed").arg(arguments.join(u' '));
    return {};
}

QString LiveWindow::parkPointer()
{
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0") });
}

// The areas of the menus and similar windows now on the screen, in root coordinates and without
// their borders. An empty list can also mean that the server could not be asked.
QList<QRect> LiveWindow::popups()
{
    QList<QRect> shown;
    xcb_connection_t *x = connection();
    if (!x)
        return shown;
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(x, xcb_query_tree(x, rootWindow(x)), nullptr);
    if (!tree)
        return shown;
    // Without a window manager every window of the root is a program's own, and only those
    // that the window manager should pass by are popups. A window manager draws its menus in
    // windows of the root that frame nothing, and keeps others of its own of one pixel or off
    // the screen.
    const bool managed = !windowManager().isEmpty();
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int k = 0; k < count; ++k) {
        // A window can go between the tree query and these two, in which case a reply is null and
        // the window is passed over; free() accepts null.
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[k]), nullptr);
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(x, xcb_get_geometry(x, children[k]), nullptr);
        // The sums leave out windows wholly left of or above the screen: one 100 wide at x = -100
        // gives 0 and is skipped. The query for a frame comes last, as it costs several round
        // trips, and is made only with a window manager running.
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && geometry->width > 1 && geometry->height > 1 && geometry->x + geometry->width > 0
            && geometry->y + geometry->height > 0
            && (attributes->override_redirect
                || (managed && !framesManagedWindow(x, children[k])))) {
            shown << QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        }
        std::free(attributes);
        std::free(geometry);
    }
    std::free(tree);
    return shown;
}

// The window manager's name, or empty if none is running; popups() decides by that how to tell a
// popup.
QString LiveWindow::windowManager()
{
    xcb_connection_t *x = connection();
    if (!x)
        return {};
    // A window manager that follows the desktop conventions names a window of its own on the
    // root, and that window names itself and the manager back.
    const xcb_window_t check = windowProperty(x, rootWindow(x), "_NET_SUPPORTING_WM_CHECK");
    // The second look guards against a property that a manager left on the root when it ended: its
    // window is gone or does not name itself.
    if (check == XCB_WINDOW_NONE || windowProperty(x, check, "_NET_SUPPORTING_WM_CHECK") != check)
        return {};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(x,
        xcb_get_property(
            x, 0, check, internAtom(x, "_NET_WM_NAME"), internAtom(x, "UTF8_STRING"), 0, 64),
        nullptr);
    QString name;
    if (reply) {
        name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
    }
    std::free(reply);
    // A manager without a readable name still gives a non-empty answer, since empty stands for no
    // manager.
    return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
}

// Runs xdotool to its end and gives an empty string if it exited with 0. The output is handed over
// before the exit status is checked, so it may be filled on failure too.
QString LiveWindow::xdotool(const QStringList &args, QString *output)
{
    const QString tool = installed(QStringLiteral("xdotool"));
    if (tool.isEmpty())
        return QStringLiteral("xdotool is not installed; scripts/setup.sh installs it");
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(PatienceMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("xdotool %1 did not finish").arg(args.join(u' '));
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("xdotool %1 failed: %2")
            .arg(args.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
    }
    return {};
}

// The full path of a program found on PATH, or empty if there is none.
QString LiveWindow::installed(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Turns a point of the client area into the two root coordinates that mousemove takes: with the
// area at (104, 74), the point (10, 5) gives "114" and "79".
QStringList LiveWindow::screen(QPoint point) const
{
    const QPoint onScreen = m_clientArea.topLeft() + point;
    return { QString::number(onScreen.x()), QString::number(onScreen.y()) };
}
