// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_BRIDGE_LINES_H
#define MOZARO_BRIDGE_LINES_H

namespace formrt {

// Qt's bridge to the screen readers of the Linux desktop writes lines of its own doings to
// stderr while a screen reader works with the window: a key that the screen reader was slow to
// answer for, an answer for a key it had already given up on, an event name it does not know.
// They tell the player nothing and need nothing done, so they are held back, each by its exact
// text; every other line goes on as before. Once for the process, after the application is made.
void holdBackBridgeLines();

} // namespace formrt

#endif
