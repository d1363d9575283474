// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace formrt {

namespace {

    // Qt's chooser writes its state into the user's settings of all Qt programs (QtProject.conf)
    // as it closes, and nothing turns that off. The program keeps no settings of its own, so its
    // user settings go where nothing can be read or written: no folder can exist inside
    // /dev/null, for root neither.
    void keepNoSettings()
    {
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    }

    QString startFolder()
    {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty() && QDir(pictures).exists())
            return pictures;
        return QDir::homePath();
    }

} // namespace

std::optional<QByteArray> chooseFile(QWidget *parent, const FileChoice &choice)
{
    keepNoSettings();
    QFileDialog dialog(parent, choice.title, startFolder(),
        QStringLiteral("%1 (%2)").arg(choice.kindName, choice.patterns.join(u' ')));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAccessibleName(choice.title);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The keyboard goes back to the window, also where no window manager gives it back.
    if (parent)
        parent->activateWindow();
    if (!chosen)
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst());
}

} // namespace formrt
