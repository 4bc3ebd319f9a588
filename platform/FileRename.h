#pragma once
// Giving a file a new name in its own folder. A rename never replaces an existing file, and a
// name that could leave the folder or that the system would read differently is refused.
#include <QString>

namespace platform
{

struct RenameResult {
    bool ok = false;
    QString error; // readable reason, with the file's name, when !ok
    explicit operator bool() const { return ok; }
};

// The one system step of a rename; tests derive from it to make a chosen move fail.
class RenameSystem
{
public:
    virtual ~RenameSystem() = default;
    // Moves from to to, failing with EEXIST when to exists; sets errno.
    virtual int moveNoReplace(const QByteArray &from, const QByteArray &to);
    static RenameSystem &real();
};

// Empty, ".", ".." and names holding "/" or a zero character are no file names.
bool isPlainFileName(const QString &name);

// Moves folder+from to folder+to without replacing anything.
RenameResult renameNoReplace(const QString &folder, const QString &from, const QString &to,
                             RenameSystem &sys = RenameSystem::real());

// The rename of the tag window and the browser: first to "x" + the new name, then to the new
// name, so a name that differs only in case also moves on a folder that ignores case. When the
// second move fails the file goes back to its old name.
RenameResult renameThroughX(const QString &folder, const QString &from, const QString &to,
                            RenameSystem &sys = RenameSystem::real());

} // namespace platform
