// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The stopwatch of a program that runs to its end, such as a decoder writing its picture to
// /dev/null: from just before the fork, on the clock that mozaro_first_frame reads, to the
// program's end, with its standard output on /dev/null. photo.sh times the decoders with it, to
// add to the first frame of the window's floor.
//
//   mozaro_exec_time [--] PROGRAM [ARGUMENT...]
//
// It prints one line, "exec_ms <ms> peak_kib <KiB>" (the program's peak resident memory), and
// ends with status 0 when the program ended with 0; otherwise it says how it ended and ends
// with 1.
#include "bench/x_session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const char *const help = "usage: mozaro_exec_time [--] PROGRAM [ARGUMENT...]\n"
                             "Times a program from its fork to its end, its output on /dev/null.\n";
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--help") == 0) {
        std::fputs(help, stdout);
        return 0;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0)
        ++first;
    if (first >= argc || argv[first][0] == '-') {
        std::fputs(help, stderr);
        return 1;
    }
    char **program = argv + first;

    const double start = bench::nowMilliseconds();
    const pid_t pid = fork();
    if (pid < 0)
        bench::fail("mozaro_exec_time", "cannot fork");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(program[0], program);
        std::fprintf(
            stderr, "mozaro_exec_time: cannot start %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    const double milliseconds = bench::nowMilliseconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        bench::fail("mozaro_exec_time",
            std::string(program[0])
                + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                     : " was ended by signal " + std::to_string(WTERMSIG(status))));
    }
    std::printf("exec_ms %.3f peak_kib %ld\n", milliseconds, usage.ru_maxrss);
    return 0;
}
