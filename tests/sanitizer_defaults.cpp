// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// AddressSanitizer's defaults for the tests, to which ASAN_OPTIONS adds. GCC 12's LeakSanitizer
// tells the size of a thread-local block that a library loaded with dlopen() gets from the
// bytes before it; when malloc puts the block 16 bytes into a page it reads a bogus range and
// crashes at exit, after every test has passed. libjpeg, which Qt's JPEG plugin loads to
// decode the picture, is such a library. The leak check does without those blocks.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
