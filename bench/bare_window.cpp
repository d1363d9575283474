// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// The floor of start-up: what any Qt Widgets program pays to show a window of the game's client
// size in the game's background colour, with nothing in it. startup.sh times it beside the game.
//
// With --text the window also shows one line of text, the clear button's caption in the form's
// font at the button's place: the floor of a window that shows any text at all, which has to
// load the font configuration and a font before its first frame.
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(613, 424);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 255));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(16);
        window.setFont(font);
        auto *caption = new QLabel(QStringLiteral("Изчисти"), &window);
        caption->setGeometry(504, 0, 65, 25);
    }
    window.show();
    return QApplication::exec();
}
