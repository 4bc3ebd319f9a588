#pragma once
// The temporary files the program writes beside a file it replaces (pages, settings, exports,
// tag rewrites): ".<name>.tmp-<random>" in the target's folder, locked from the moment the name
// appears until their writer has renamed or removed them. A writer that is killed leaves its
// file unlocked, and the sweep of the folder removes it: at start and at every save into it.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform
{

// A new temporary file beside target (same folder), open for writing with `mode` (the umask
// applies) and locked while any descriptor of it stays open; its name goes to `created`.
// -1 with errno on failure.
int createTemporaryBeside(const QByteArray &target, mode_t mode, QByteArray &created);

// Removes from folder the temporaries no writer holds: names of our shape, regular files of
// this user, not locked (an old tag rewrite's: untouched for ten minutes). Nothing else is
// touched; links are never followed. Returns how many went.
int sweepTemporaries(const QByteArray &folder);
int sweepTemporaries(const QString &folder);

// The folder part of a path ("" for a bare name: the current folder).
QByteArray folderOf(const QByteArray &path);

} // namespace platform
