#include "TjanLanguage.h"

#include "platform/SafeOpen.h"
#include <QAbstractButton>
#include <QAction>

#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>

#include "platform/IniFile.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>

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

// Every component of a window by its name (case-folded), the first in the order findIn meets
// them: one walk for all the lines of a file.
void indexIn(const QObject *parent, QHash<QString, QObject *> &index)
{
    for (QObject *child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        const QString name = child->objectName().toCaseFolded();
        if (!name.isEmpty() && !index.contains(name))
            index.insert(name, child);
        indexIn(child, index);
    }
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

namespace
{

bool apply(QObject *target, const QString &property, const QString &text)
{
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

// "Window.Component.Property" for AForm: the component's name and the property; false when the
// key names another window.
bool splitKey(const QWidget *AForm, const QString &key, QString &component, QString &property)
{
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0 || !AForm || QStringView(key).left(dot) != AForm->objectName())
        return false;
    const qsizetype dot2 = key.indexOf(QLatin1Char('.'), dot + 1);
    // With one dot only there is no component name, so a window's own caption stays.
    component = dot2 < 0 ? QString() : key.mid(dot + 1, dot2 - dot - 1);
    property = key.mid((dot2 < 0 ? dot : dot2) + 1);
    return true;
}

} // namespace

bool TjanLanguage::applyTranslation(QWidget *AForm, const QString &key, const QString &text)
{
    QString component, property;
    if (!splitKey(AForm, key, component, property))
        return false;
    return apply(findComponent(AForm, component), property, text);
}

LanguageFile::Read LanguageFile::load(const QString &path)
{
    struct stat st {
    };
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    const qint64 mtime = exists ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
    if (exists && path == path_ && qint64(st.st_size) == size_ && mtime == mtimeNs_)
        return last_;
    path_ = path;
    size_ = exists ? qint64(st.st_size) : -1;
    mtimeNs_ = mtime;
    last_ = Read();

    // Through the safe open: a pipe or a huge file must not hold the window.
    const platform::ReadFileResult file = platform::readSmallFile(path, platform::kSmallFileCap);
    last_.status = file.status;
    if (!file)
        return last_;
    ++reads_;
    auto entries = std::make_shared<QList<Entry>>();
    bool inSection = false;
    QSet<QString> seen; // keys compare without case
    for (const platform::IniLine &line : platform::parseIni(platform::decodeText(file.bytes).text)) {
        if (line.kind == platform::IniLine::Section) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = same(line.name, kSection);
            continue;
        }
        if (!inSection || line.kind != platform::IniLine::Entry)
            continue;
        const QString folded = line.name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        // "~~" is the file's line break; Qt widgets break lines at LF.
        QString text = line.value.left(platform::IniFile::kMaxValueLength);
        text.replace(QStringLiteral("~~"), QStringLiteral("\n"));
        entries->append({line.name, text});
    }
    last_.entries = std::move(entries);
    return last_;
}

platform::OpenStatus TjanLanguage::LoadLanguage(QWidget *AForm, const QString &Afile)
{
    const LanguageFile::Read read = file_.load(Afile);
    if (!AForm || read.status != platform::OpenStatus::Ok || !read.entries)
        return read.status;
    QHash<QString, QObject *> components;
    indexIn(AForm, components);
    QString component, property;
    for (const LanguageFile::Entry &e : *read.entries) {
        const bool applied = splitKey(AForm, e.key, component, property) && !component.isEmpty() &&
                             apply(components.value(component.toCaseFolded()), property, e.text);
        if (!applied)
            qCDebug(zvLanguage) << "language line not applied:" << e.key;
    }
    return platform::OpenStatus::Ok;
}

} // namespace components
