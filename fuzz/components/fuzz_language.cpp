// Any bytes as a language file applied to a small window: nothing crashes, and only texts change
// (names, geometry, enabled states and read-write fields stay as they were).
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "fuzz/ScratchFolder.h"

#include "components/TjanLanguage.h"

namespace
{

struct Window {
    QWidget main;
    QPushButton *button = new QPushButton(QStringLiteral("Play"), &main);
    QLabel *label = new QLabel(QStringLiteral("Time"), &main);
    QLineEdit *edit = new QLineEdit(QStringLiteral("/music/"), &main);
    Window()
    {
        main.setObjectName(QStringLiteral("MainForm"));
        button->setObjectName(QStringLiteral("bt_play"));
        label->setObjectName(QStringLiteral("lb_time"));
        edit->setObjectName(QStringLiteral("ed_folder"));
        button->setGeometry(1, 2, 30, 40);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = scratchFolder() + QStringLiteral("/fuzz_language-%1.lng").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    Window w;
    const qsizetype children = w.main.findChildren<QObject *>().size();
    components::TjanLanguage().LoadLanguage(&w.main, path);
    QFile::remove(path);
    if (w.main.objectName() != QLatin1String("MainForm") ||
        w.button->objectName() != QLatin1String("bt_play") || w.button->geometry() != QRect(1, 2, 30, 40) ||
        !w.button->isEnabled() || w.edit->text() != QLatin1String("/music/") ||
        w.main.findChildren<QObject *>().size() != children)
        std::abort();
    return 0;
}

// Qt keeps the fonts it loads for the life of the program; that is no leak of the code under test.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Gui\nleak:libfontconfig\nleak:libfreetype\nleak:libharfbuzz\n";
}
