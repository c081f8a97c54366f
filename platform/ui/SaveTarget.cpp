/*
 * Supports writing a file so that the target is replaced whole. The steps fit together in this
 * order: check the path, write everything to a temporary file beside the target, then rename it
 * over the target. Sharing a folder keeps both names on one file system, which rename() needs.
 * Failures are thrown as std::runtime_error with a message fit to show the user.
 */
#include "platform/ui/SaveTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace ui {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QFile::Permissions defaultPermissions()
{
    // umask() reports the current mask only by setting another, so the second call puts it back.
    const mode_t mask = umask(0);
    umask(mask);
    // A mask of 022 gives 0644: the owner reads and writes, group and others read.
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    const std::pair<mode_t, QFile::Permissions> bits[] = {{S_IRUSR, QFile::ReadOwner | QFile::ReadUser},
                                                          {S_IWUSR, QFile::WriteOwner | QFile::WriteUser},
                                                          {S_IRGRP, QFile::ReadGroup},
                                                          {S_IWGRP, QFile::WriteGroup},
                                                          {S_IROTH, QFile::ReadOther},
                                                          {S_IWOTH, QFile::WriteOther}};
    for (const auto &[bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    return p;
}

} // namespace

void checkSaveTarget(const QString &path)
{
    if (path.trimmed().isEmpty())
        fail(QStringLiteral("Não foi informado o caminho para salvar o arquivo"));
    const QFileInfo target(path);
    if (target.isDir())
        fail(QStringLiteral("%1 é uma pasta, não um arquivo").arg(path));
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) {
        QFileInfo part = folder;
        // Climbs to the nearest ancestor that exists; the root is its own parent, which ends the
        // walk. For /data/a.txt/x/out.xlsx with a.txt a plain file, it stops at /data/a.txt and
        // the message names that file.
        while (!part.exists() && part.absoluteFilePath() != part.absolutePath())
            part = QFileInfo(part.absolutePath());
        if (part.exists() && !part.isDir())
            fail(QStringLiteral("O caminho %1 passa pelo arquivo %2, que não é uma pasta")
                     .arg(path, part.absoluteFilePath()));
        fail(QStringLiteral("A pasta %1 não existe").arg(folder.absoluteFilePath()));
    }
    // For plan.xlsx this is ".~lock.plan.xlsx#"; its mere existence counts, its content is not
    // read.
    const QString lock =
        target.absolutePath() + QStringLiteral("/.~lock.") + target.fileName() + QLatin1Char('#');
    if (QFileInfo::exists(lock))
        fail(QStringLiteral("O arquivo %1 está aberto em outro programa; feche-o e tente de novo").arg(path));
}

void replaceFile(const QString &temporary, const QString &target)
{
    // The new file gets the old one's permissions, or those of any new file (the temporary file
    // was made readable by its owner only).
    const QFileInfo old(target);
    QFile::setPermissions(temporary, old.exists() ? old.permissions() : defaultPermissions());
    // POSIX rename() replaces an existing target in one step, whereas QFile::rename() refuses when
    // the target exists.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is read before the cleanup below, which could overwrite it.
        const QString cause = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temporary);
        fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(target, cause));
    }
}

QString temporaryPathBeside(const QString &target)
{
    const QFileInfo info(target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    // The file must outlive this local object: it stays on disk, holding the unique name, and the
    // caller has to move or remove it.
    temp.setAutoRemove(false);
    if (!temp.open())
        fail(QStringLiteral("Não foi possível gravar na pasta %1: %2")
                 .arg(info.absolutePath(), temp.errorString()));
    return temp.fileName();
}

} // namespace ui
