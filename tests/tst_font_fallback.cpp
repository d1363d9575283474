// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "design/design.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryFile>
#include <QTest>

// The application set up with a font of its own that cannot be loaded after all: a file that
// begins as a TrueType font does and holds nothing more. The system's fonts then serve, as they
// would for a program that brings no fonts, and not the empty font configuration that the
// program's own fonts were to fill. The application's fonts are set up once in a process, so
// this case has a test program of its own.
class tst_FontFallback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theSystemsFontsServe();

private:
    QTemporaryFile m_brokenFont;
};

void tst_FontFallback::initTestCase()
{
    QVERIFY(m_brokenFont.open());
    m_brokenFont.write(QByteArray("\x00\x01\x00\x00", 4) + QByteArray(60, '\0'));
    QVERIFY(m_brokenFont.flush());
    formrt::ApplicationSettings settings = Ui::Mozaro::applicationSettings();
    settings.fonts = QStringList { m_brokenFont.fileName() };
    formrt::configureApplication(settings);
}

void tst_FontFallback::theSystemsFontsServe()
{
    // Liberation Serif is installed with the fonts the build needs (fonts-liberation).
    QVERIFY2(QFontDatabase::families().contains(QStringLiteral("Liberation Serif")),
        qPrintable(QFontDatabase::families().join(QStringLiteral(", "))));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
    // The designed face is laid out in its installed twin.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Serif"));
}

QTEST_MAIN(tst_FontFallback)
#include "tst_font_fallback.moc"
