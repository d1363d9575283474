// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/bridge_lines.h"

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace formrt {

namespace {

    QtMessageHandler &nextHandler()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    // The bridge's lines, as Qt's accessibility on Linux writes them.
    bool isBridgeLine(const QMessageLogContext &context, const QString &message)
    {
        // A key the screen reader did not answer for within the bridge's wait, and its answer
        // coming after all.
        if (message.startsWith(QLatin1String("QSpiApplication::keyEventError ")))
            return true;
        if (message
            == QLatin1String(
                "QSpiApplication::notifyKeyboardListenerCallback with no queued key called"))
            return true;
        if (!context.category || std::strcmp(context.category, "qt.accessibility.atspi") != 0)
            return false;
        // An event that a screen reader listens for and that Qt has no name for; the
        // scrolling that a screen reader asks for as it reads the window through (Say All),
        // which Qt does in part or not at all; and a question about a widget that is gone (one
        // of a dialog just closed), which the screen reader asked before it heard of its end, as
        // Qt 6.4 and Qt 6.8 word it.
        return message.startsWith(QLatin1String("Subscription string not handled: "))
            || message.startsWith(QLatin1String("WARNING Qt AtSpiAdaptor: Accessible invalid: "))
            || message.startsWith(QLatin1String("Could not find accessible on path: "))
            || message
            == QLatin1String("AtSpiAdaptor::ScrollSubstringTo doesn'take take scroll type into "
                             "account.")
            || message.startsWith(
                QLatin1String("AtSpiAdaptor::componentInterface does not implement \"ScrollTo\" "));
    }

    void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (isBridgeLine(context, message))
            return;
        // Qt hands back its own default handler when no other was installed.
        if (QtMessageHandler next = nextHandler())
            next(type, context, message);
    }

} // namespace

void holdBackBridgeLines()
{
    static const bool installed = [] {
        nextHandler() = qInstallMessageHandler(filter);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace formrt
