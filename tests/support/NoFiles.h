#pragma once
// A file chooser whose dialogs are always cancelled.
#include "platform/FileChooser.h"

namespace zvtest
{

class NoFiles : public platform::FileChooser
{
public:
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, const QString &,
                     const QString &) override
    {
        return {};
    }
};

} // namespace zvtest
