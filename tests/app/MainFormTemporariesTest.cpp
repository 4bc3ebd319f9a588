/*
 * Plants leftovers of interrupted writes in each folder the program writes to. It then checks that
 * starting the window removes them on a worker, while a foreign file with the same marker stays.
 */
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "pages/PageFile.h"
#include "platform/Paths.h"
#include "support/KilledWriter.h"
#include "support/MainWindowRig.h"

// At start the folders the program writes lose what killed saves left there: the settings
// folder, the logs, the page and jingle page folders, the browser's folder (tag saves).
TEST(MainFormStart, StaleTemporariesGoFromTheFoldersItWrites)
{
    zvtest::MainWindowRig<> w;
    const QString pages = w.dir.file("pages"), jingles = w.dir.file("jingles"), logs = w.dir.file("logs"),
                  music = w.dir.file("music");
    pages::PageTable t;
    t.writeFooter();
    zvtest::writeFile(pages + "/morning.rot", pages::writePageFile(t));
    zvtest::writeFile(jingles + "/jingles.rot", pages::writePageFile(t));
    QDir().mkpath(logs);
    QDir().mkpath(music);
    w.settings(
        {{"page1", pages + "/morning.rot"}, {"pagejingle", jingles + "/jingles.rot"}, {"diretorio", music}});
    // The logs folder is read from the Files section, not from Config.
    platform::IniFile(w.settingsPath()).writeString("Files", "logs", logs);

    const QStringList folders = {platform::dataFolder(), pages, jingles, logs, music};
    const auto temporaries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("\\.tmp-"));
    };
    for (const QString &folder : folders) {
        zvtest::killedWriter(folder + "/zorvant2.ini");
        zvtest::killedWriter(folder + "/song.mp3");
        // Contains the marker but is not one of the program's own temporaries, so it must survive
        // the sweep.
        zvtest::writeFile(folder + "/.notes.txt.tmp-UPPER", "not ours");
        // The file above plus whatever the two killed writes left make three matches in all.
        ASSERT_EQ(temporaries(folder).size(), 3);
    }
    w.make();
    w.f->show();
    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join('\n').toStdString();
    // The sweep runs on a worker.
    const auto swept = [&] {
        for (const QString &folder : folders)
            if (temporaries(folder).size() != 1)
                return false;
        return true;
    };
    (void)QTest::qWaitFor(swept, 10000);
    for (const QString &folder : folders)
        EXPECT_EQ(temporaries(folder), QStringList{".notes.txt.tmp-UPPER"}) << folder.toStdString();
}
