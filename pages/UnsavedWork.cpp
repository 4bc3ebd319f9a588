/*
 * Gathers the unsaved-work text of each cart page and of the jingle page, asks one Save / Don't
 * save / Cancel question naming all of it, and on Save writes the changed pages in page order and
 * then the jingles.
 */
#include "pages/UnsavedWork.h"

#include <QStringList>

#include "pages/JinglePage.h"
#include "pages/PageController.h"
#include "platform/MessageService.h"

namespace pages
{

bool askToSaveAllWork(PageController &pages, JinglePage *jingles, platform::MessageService &messages)
{
    QList<int> changed;
    QStringList what;
    // Only pages with a non-empty text are remembered, so Save writes no other page.
    for (int p = 1; p <= kPages; ++p)
        if (const QString t = pages.unsavedText(p); !t.isEmpty()) {
            changed.append(p);
            what.append(t);
        }
    // The jingle page may be absent; it then adds nothing to the question.
    const QString jingleText = jingles ? jingles->unsavedText() : QString();
    if (!jingleText.isEmpty())
        what.append(jingleText);
    if (what.isEmpty())
        return true;
    switch (
        messages.show(QStringLiteral("These changes are not saved:\n%1\n\nSave them before the program ends?")
                          .arg(what.join(QLatin1Char('\n'))),
                      QStringLiteral("Unsaved changes"), platform::MsgIcon::Question,
                      platform::MsgButtons::SaveDiscardCancel)) {
    case platform::MsgResult::Yes:
        break;
    case platform::MsgResult::No:
        return true;
    // Cancel, or any other result, keeps the program running.
    default:
        return false;
    }
    // A save that fails or is cancelled keeps the program running with its work.
    for (int p : changed)
        if (!pages.savePage(p))
            return false;
    // This is reached only when every page save succeeded, since the first failure returns false;
    // the jingles are saved only when they had unsaved text.
    return jingleText.isEmpty() || jingles->save();
}

} // namespace pages
