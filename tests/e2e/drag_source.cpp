// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// Another program from which a file is dragged, as from a file manager: a small window that
// starts the platform's drag of a text/uri-list with one address when the left button goes
// down on it, and lets the test follow the drag on its standard output.
//   mozaro_drag_source URL
// It says "accepted" each time a window under the pointer
// comes to accept the drag as a copy, and "dropped copy" or "dropped nothing" as the drag ends.
// It ends when its window is closed or its standard input is.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <utility>

#include <unistd.h>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class DragSource : public QWidget
{
public:
    explicit DragSource(QUrl url) : m_url(std::move(url))
    {
        setWindowTitle(QStringLiteral("mozaro drag source"));
        setFixedSize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::darkGreen); }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *mimeData = new QMimeData;
        mimeData->setUrls({ m_url });
        // On X the target asks for the data after the drop, when exec() has returned: the drag
        // and its data stay until this window goes.
        auto *drag = new QDrag(this);
        drag->setMimeData(mimeData);
        QObject::connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action == Qt::CopyAction)
                say("accepted");
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        say(done == Qt::CopyAction ? "dropped copy" : "dropped nothing");
    }

private:
    QUrl m_url;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mozaro_drag_source URL\n");
        return 2;
    }
    DragSource source(QUrl(QString::fromLocal8Bit(argv[1])));
    source.move(16, 16);
    source.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    return QApplication::exec();
}
