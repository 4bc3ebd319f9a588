#pragma once
// File dialogs behind an interface, so page and jingle commands can be driven headless.
// Each call answers the chosen path, or "" when the operator cancelled.
#include <QString>

namespace platform
{

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // filter as Qt writes it, e.g. "rot (*.rot)".
    virtual QString openFile(const QString &title, const QString &folder, const QString &filter) = 0;
    // fileName may be empty; defaultExt (without dot) is appended to a name typed without one.
    virtual QString saveFile(const QString &title, const QString &folder, const QString &fileName,
                             const QString &filter, const QString &defaultExt) = 0;
};

} // namespace platform
