// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_CONVERSIONS_H
#define MOZARO_CONVERSIONS_H

#include <QString>
#include <QtGlobal>

// The conversions between numbers and text that the form's code uses, and its checked
// floating-point products.
//
// Integer / and % in C++ truncate toward zero and give the remainder the dividend's sign, which
// is the integer division and the remainder the form's code is written for.
namespace formrt {

// The nearest 16-bit (or 32-bit) integer, a tie going to the even one. A value outside the
// range, or not a number, raises an overflow error.
qint16 ToInteger16(double value);
qint32 ToInteger32(double value);

// The number written at the start of a text, as a double: blanks are skipped, then an optional
// sign, digits, a decimal point with digits and an exponent are read as far as they go. A text
// that does not start with a number gives 0.
double Val(const QString &text);

// The decimal digits of an integer, with a minus sign when negative and no blank.
QString ToText(qint32 value);

// The product rounded to the operands' precision. The floating-point status is tested right
// after the multiplication: overflow, an invalid operation or a division by zero raises the
// matching error and nothing is returned.
float CheckedProduct(float a, float b);
double CheckedProduct(double a, double b);

} // namespace formrt

#endif
