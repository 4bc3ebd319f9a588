#include "TjanLanguage.h"

#include "platform/SafeOpen.h"
#include <QAbstractButton>
#include <QAction>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

#include "platform/IniFile.h"
#include "platform/TextCodec.h"

Q_LOGGING_CATEGORY(zvLanguage, "zv.language", QtWarningMsg)

namespace components
{

namespace
{

const QString kSection = QStringLiteral("TRANSLATIONS");

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Another window parented to this one (a dialog, a main window) keeps its own components.
bool isOtherWindow(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    return w && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
}

QObject *findIn(const QObject *parent, const QString &name)
{
    for (QObject *child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        if (same(child->objectName(), name))
            return child;
        if (QObject *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// A page of a tab widget: its caption is the tab's text.
QTabWidget *tabOwner(QWidget *page, int *index)
{
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(page);
    return *index >= 0 ? tabs : nullptr;
}

bool setCaption(QObject *o, const QString &text)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
        return true;
    }
    if (auto *m = qobject_cast<QMenu *>(o)) {
        m->setTitle(text);
        return true;
    }
    if (auto *g = qobject_cast<QGroupBox *>(o)) {
        g->setTitle(text);
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setText(text);
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(o)) {
        l->setText(text);
        return true;
    }
    if (auto *w = qobject_cast<QWidget *>(o)) {
        int index = -1;
        if (QTabWidget *tabs = tabOwner(w, &index)) {
            tabs->setTabText(index, text);
            return true;
        }
    }
    return false;
}

bool setHint(QObject *o, const QString &text)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        a->setToolTip(text);
        return true;
    }
    if (auto *w = qobject_cast<QWidget *>(o)) {
        w->setToolTip(text);
        return true;
    }
    return false;
}

// Only a field the operator cannot edit: an editable one holds the operator's own values.
bool setText(QObject *o, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(o);
    if (!e || !e->isReadOnly())
        return false;
    e->setText(text);
    return true;
}

} // namespace

TjanLanguage::TjanLanguage(QObject *parent) : QObject(parent) {}

QObject *TjanLanguage::findComponent(QWidget *AForm, const QString &name)
{
    if (!AForm || name.isEmpty())
        return nullptr;
    return findIn(AForm, name);
}

bool TjanLanguage::applyTranslation(QWidget *AForm, const QString &key, const QString &text)
{
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0 || !AForm || key.left(dot) != AForm->objectName())
        return false;
    const QString rest = key.mid(dot + 1);
    const qsizetype dot2 = rest.indexOf(QLatin1Char('.'));
    // With one dot only there is no component name, so a window's own caption stays.
    const QString component = dot2 < 0 ? QString() : rest.left(dot2);
    const QString property = rest.mid(dot2 + 1);
    QObject *target = findComponent(AForm, component);
    if (!target)
        return false;
    if (same(property, QStringLiteral("Caption")))
        return setCaption(target, text);
    if (same(property, QStringLiteral("Hint")))
        return setHint(target, text);
    if (same(property, QStringLiteral("Text")))
        return setText(target, text);
    return false;
}

platform::OpenStatus TjanLanguage::LoadLanguage(QWidget *AForm, const QString &Afile) const
{
    // Read on every activation of the window: a pipe or a huge file must not hold it.
    const platform::ReadFileResult file = platform::readSmallFile(Afile, platform::kSmallFileCap);
    if (!AForm || !file)
        return file.status;
    const QList<platform::IniLine> lines = platform::parseIni(platform::decodeText(file.bytes).text);

    bool inSection = false;
    QStringList seen;
    for (const platform::IniLine &line : lines) {
        if (line.kind == platform::IniLine::Section) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = same(line.name, kSection);
            continue;
        }
        if (!inSection || line.kind != platform::IniLine::Entry ||
            seen.contains(line.name, Qt::CaseInsensitive))
            continue;
        seen.append(line.name);
        // "~~" is the file's line break; Qt widgets break lines at LF.
        QString text = line.value.left(platform::IniFile::kMaxValueLength);
        text.replace(QStringLiteral("~~"), QStringLiteral("\n"));
        if (!applyTranslation(AForm, line.name, text))
            qCDebug(zvLanguage) << "language line not applied:" << line.name;
    }
    return platform::OpenStatus::Ok;
}

} // namespace components
