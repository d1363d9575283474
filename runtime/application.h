// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_APPLICATION_H
#define MOZARO_APPLICATION_H

#include <memory>

class QApplication;

namespace formrt {

// Starts the application on the window system. Without a display to reach, it says so in one
// line on stderr and gives null, so that the program can end with status 1 instead of aborting
// in the window system's start-up. argc must outlive the application.
std::unique_ptr<QApplication> openApplication(int &argc, char *argv[]);

} // namespace formrt

#endif
