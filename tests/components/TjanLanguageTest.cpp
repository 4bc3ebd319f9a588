/*
 * Tests the language-file loader on a small tree of real widgets. Windows builds a main window, a
 * dialog parented to it and a separate message window, and names their controls the way a language
 * file addresses them, as Window.Component.Property; load applies one file to all three windows
 * through one TjanLanguage. writeLng writes the text in a chosen encoding to a temporary file.
 * Each test writes a file, loads it and reads the widget texts back. The tests cover which keys
 * take effect, the INI rules, encodings, files that cannot be opened, and reading a file once
 * until it changes.
 */
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "components/TjanLanguage.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "support/testsupport.h"

using namespace components;

namespace
{

// A small main window with the kinds of controls a language file addresses.
struct Windows {
    QWidget main;
    QPushButton *showAll, *exitButton;
    QLineEdit *filter, *finish;
    QGroupBox *modes;
    QTabWidget *pager;
    QWidget *jingles;
    QMenu *menu;
    QAction *action;
    QDialog *config; // a window of its own, parented to the main window
    QPushButton *ok;
    // msg has no parent and sits outside main, so only the third LoadLanguage call in load reaches
    // msg12.
    QWidget msg;
    QLabel *msg12;

    Windows()
    {
        main.setObjectName("MainForm");
        main.setWindowTitle("Zorvant2 - v6.00 - 19apr2024");
        auto *l = new QVBoxLayout(&main);
        showAll = new QPushButton("Tudo", &main);
        showAll->setObjectName("bt_showall");
        exitButton = new QPushButton(&main);
        exitButton->setObjectName("bt_exit");
        exitButton->setToolTip("Exit");
        filter = new QLineEdit("rock", &main);
        filter->setObjectName("Filtro");
        finish = new QLineEdit("12:00:00", &main);
        finish->setObjectName("lb_timefinished_1");
        finish->setReadOnly(true);
        modes = new QGroupBox("Modos", &main);
        modes->setObjectName("DsGroup2");
        pager = new QTabWidget(&main);
        // Created without a parent; addTab reparents it into pager, and a key addresses its tab
        // text through this object name.
        jingles = new QWidget;
        jingles->setObjectName("tab_Jingle");
        pager->addTab(jingles, "Vinhetas");
        menu = new QMenu("Idioma", &main);
        menu->setObjectName("Linguagem");
        action = menu->addAction("Carregar");
        action->setObjectName("Linguagem1");
        for (QWidget *w : {static_cast<QWidget *>(showAll), static_cast<QWidget *>(exitButton),
                           static_cast<QWidget *>(filter), static_cast<QWidget *>(finish),
                           static_cast<QWidget *>(modes), static_cast<QWidget *>(pager)})
            l->addWidget(w);
        config = new QDialog(&main);
        config->setObjectName("FM_config");
        ok = new QPushButton("OK", config);
        ok->setObjectName("bt_ok");
        msg.setObjectName("fm_msg");
        msg12 = new QLabel("Deseja sair?", &msg);
        msg12->setObjectName("msg12");
    }
    // One loader serves all three calls; each window's own object name selects the keys whose
    // first part matches it.
    void load(const QString &file)
    {
        TjanLanguage lang;
        lang.LoadLanguage(&main, file);
        lang.LoadLanguage(config, file);
        lang.LoadLanguage(&msg, file);
    }
};

// Always writes test.lng in dir, so each call overwrites the previous file. Windows-1252 is the
// default encoding.
QString writeLng(const zvtest::TempDir &dir, const QString &text,
                 platform::TextEncoding enc = platform::TextEncoding::Windows1252)
{
    const QString path = dir.file("test.lng");
    zvtest::writeFile(path, platform::encodeText(text, enc));
    return path;
}

} // namespace

// Each case builds fresh windows and loads a file with a single line, so no case sees the effects
// of another.
TEST(TjanLanguage, AppliesOnlyTextsOfNamedComponentsOfTheNamedWindow)
{
    struct Case {
        const char *line;
        std::function<QString(Windows &)> read;
        QString expected;
    };
    // The expectations show the rules: the window name must match exactly, while component and
    // property names match in any case. The main window's caption, fonts, object names and
    // editable line edits are left alone, but a read-only line edit is changed. ~~ becomes a line
    // break, Hint sets the tooltip, and surrounding quotes are removed while the blanks inside
    // them are kept. Group titles, tab texts, menu titles and action texts are all set. A dialog's
    // control is reached only through the dialog's own name, and an unknown component changes
    // nothing.
    const Case cases[] = {
        {"mainform.bt_showall.Caption=All", [](Windows &w) { return w.showAll->text(); }, "Tudo"},
        {"MainForm.BT_SHOWALL.caption=All", [](Windows &w) { return w.showAll->text(); }, "All"},
        {"MainForm.Caption=X", [](Windows &w) { return w.main.windowTitle(); },
         "Zorvant2 - v6.00 - 19apr2024"},
        {"MainForm.bt_showall.Font.Name=Arial", [](Windows &w) { return w.showAll->font().family(); },
         QFont().family()},
        {"fm_msg.msg12.Caption=Quit?~~Really", [](Windows &w) { return w.msg12->text(); }, "Quit?\nReally"},
        {"MainForm.Filtro.Text=abc", [](Windows &w) { return w.filter->text(); }, "rock"},
        {"MainForm.lb_timefinished_1.Text=--", [](Windows &w) { return w.finish->text(); }, "--"},
        {"MainForm.bt_exit.Hint=Quit", [](Windows &w) { return w.exitButton->toolTip(); }, "Quit"},
        {"MainForm.bt_showall.Name=bt_x", [](Windows &w) { return w.showAll->objectName(); }, "bt_showall"},
        {"MainForm.DsGroup2.Caption=Modes", [](Windows &w) { return w.modes->title(); }, "Modes"},
        {"MainForm.tab_Jingle.Caption=Jingles", [](Windows &w) { return w.pager->tabText(0); }, "Jingles"},
        {"MainForm.Linguagem.Caption=Language", [](Windows &w) { return w.menu->title(); }, "Language"},
        {"MainForm.Linguagem1.Caption=Load", [](Windows &w) { return w.action->text(); }, "Load"},
        {"MainForm.bt_ok.Caption=Fine", [](Windows &w) { return w.ok->text(); }, "OK"},
        {"FM_config.bt_ok.Caption=Fine", [](Windows &w) { return w.ok->text(); }, "Fine"},
        {"MainForm.bt_showall.Caption=\"  All  \"", [](Windows &w) { return w.showAll->text(); }, "  All  "},
        {"MainForm.nothing.Caption=All", [](Windows &w) { return w.showAll->text(); }, "Tudo"},
    };
    zvtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Windows w;
        // The file holds the section header and the case line, each ended by CRLF.
        w.load(writeLng(dir, QStringLiteral("[TRANSLATIONS]\r\n") + QString::fromUtf8(c.line) + "\r\n"));
        EXPECT_EQ(c.read(w), c.expected);
    }
}

// Only the first TRANSLATIONS section counts, and its header matches in any case. Blanks around
// the key and the value are trimmed, a line starting with ; is a comment, and the first spelling
// of a key in any letter case wins. Later sections, including a second TRANSLATIONS, are ignored.
TEST(TjanLanguage, ReadsTheFirstTranslationsSectionWithIniRules)
{
    zvtest::TempDir dir;
    Windows w;
    // 3000 characters, longer than the 2047 the loader keeps for a value.
    const QString longText(3000, QLatin1Char('x'));
    w.load(writeLng(dir,
                    "[Info]\r\nMainForm.bt_showall.Caption=Before\r\n"
                    "[translations]\r\n"
                    "  MainForm.bt_showall.Caption  =  All files  \r\n"
                    "MAINFORM.bt_showall.Caption=Second\r\n" // the same key in other letters: the first wins
                    "MainForm.BT_showall.CAPTION=Duplicate\r\n"
                    "; MainForm.bt_exit.Hint=Commented\r\n"
                    "MainForm.DsGroup2.Caption=" +
                        longText +
                        "\r\n"
                        "[Other]\r\nMainForm.bt_exit.Hint=Elsewhere\r\n"
                        "[TRANSLATIONS]\r\nfm_msg.msg12.Caption=Second section\r\n"));
    EXPECT_EQ(w.showAll->text(), "All files");
    EXPECT_EQ(w.exitButton->toolTip(), "Exit");
    EXPECT_EQ(w.modes->title(), QString(2047, QLatin1Char('x')));
    EXPECT_EQ(w.msg12->text(), "Deseja sair?");
}

// The same text in four encodings must decode to the same accented strings, with ~~ turned into a
// line break in each.
TEST(TjanLanguage, EncodingsDecodeAlike)
{
    const QString text = QStringLiteral("[TRANSLATIONS]\r\nfm_msg.msg12.Caption=Você deseja sair?~~Até já\r\n"
                                        "MainForm.bt_showall.Caption=Tudo à vista\r\n");
    zvtest::TempDir dir;
    for (auto enc : {platform::TextEncoding::Utf16LE, platform::TextEncoding::Utf8,
                     platform::TextEncoding::Windows1252, platform::TextEncoding::Utf8Bom}) {
        SCOPED_TRACE(int(enc));
        Windows w;
        w.load(writeLng(dir, text, enc));
        EXPECT_EQ(w.msg12->text(), QStringLiteral("Você deseja sair?\nAté já"));
        EXPECT_EQ(w.showAll->text(), QStringLiteral("Tudo à vista"));
    }
}

// A missing file, a file with no TRANSLATIONS section and an empty file each leave the texts as
// they were, both earlier translations and design texts.
TEST(TjanLanguage, MissingFileOrSectionChangesNothing)
{
    zvtest::TempDir dir;
    Windows w;
    w.load(writeLng(dir, "[TRANSLATIONS]\r\nMainForm.bt_showall.Caption=All\r\n"));
    ASSERT_EQ(w.showAll->text(), "All");
    // Neither restores the design texts: only a restart does.
    w.load(dir.file("missing.lng"));
    EXPECT_EQ(w.showAll->text(), "All");
    w.load(writeLng(dir, "[Info]\r\nMainForm.bt_showall.Caption=Other\r\n"));
    EXPECT_EQ(w.showAll->text(), "All");
    w.load(writeLng(dir, ""));
    EXPECT_EQ(w.showAll->text(), "All");
    EXPECT_EQ(w.msg12->text(), "Deseja sair?");
}

// Checks the shipped English file in two ways. Each entry in TRANSLATIONS must have three dotted
// parts, name one of the three windows and set Caption or Hint, and there must be more than six
// entries. Applying the file must then produce the expected texts.
TEST(TjanLanguage, ShippedEnglishFileAddressesTheThreeWindows)
{
    const QString path = zvtest::sourceDir() + "/resources/english.lng";
    const QByteArray bytes = zvtest::readFile(path);
    ASSERT_FALSE(bytes.isEmpty());
    const QList<platform::IniLine> lines = platform::parseIni(platform::decodeText(bytes).text);
    int entries = 0;
    bool inSection = false;
    for (const platform::IniLine &l : lines) {
        if (l.kind == platform::IniLine::Section)
            inSection = l.name.compare("TRANSLATIONS", Qt::CaseInsensitive) == 0;
        if (l.kind != platform::IniLine::Entry || !inSection)
            continue;
        ++entries;
        const QStringList parts = l.name.split('.');
        ASSERT_EQ(parts.size(), 3) << l.name.toStdString();
        EXPECT_TRUE(QStringList({"MainForm", "FM_config", "fm_msg"}).contains(parts[0]))
            << l.name.toStdString();
        EXPECT_TRUE(QStringList({"Caption", "Hint"}).contains(parts[2])) << l.name.toStdString();
    }
    EXPECT_GT(entries, 6);

    Windows w;
    w.load(path);
    EXPECT_EQ(w.msg12->text(), "Quit?");
    EXPECT_EQ(w.showAll->text(), "All");
}

// The watchdog fails the run if a load blocks for 5 s, for example while opening the pipe for
// reading when nothing writes to it.
TEST(TjanLanguage, PipesFoldersAndHugeFilesAreRefusedWithoutBlocking)
{
    zvtest::TempDir dir;
    Windows w;
    w.load(writeLng(dir, "[TRANSLATIONS]\r\nMainForm.bt_showall.Caption=All\r\n"));
    zvtest::makeFifo(dir.file("pipe.lng"));
    QDir().mkpath(dir.file("folder.lng"));
    // qint64(2) << 30 is 2147483648 bytes. The sparse file takes almost no disk space but is
    // larger than the size cap.
    zvtest::makeSparseFile(dir.file("huge.lng"), qint64(2) << 30);
    zvtest::Watchdog watchdog(5000, "loading a pipe, a folder and a 2 GB language file");
    const std::pair<const char *, platform::OpenStatus> cases[] = {
        {"pipe.lng", platform::OpenStatus::NotRegular},
        {"folder.lng", platform::OpenStatus::NotRegular},
        {"missing.lng", platform::OpenStatus::NotFound},
        {"huge.lng", platform::OpenStatus::TooLarge},
    };
    for (const auto &[name, status] : cases) {
        SCOPED_TRACE(name);
        // A new loader for each case, so no earlier read can answer for it; every refusal leaves
        // the applied text "All" in place.
        EXPECT_EQ(components::TjanLanguage().LoadLanguage(&w.main, dir.file(name)), status);
        EXPECT_EQ(w.showAll->text(), "All");
    }
}

// A language file just under the cap (about 17,000 keys, most for components the window does not
// have): read and parsed once however often it is applied, read again once it changed, and the
// last of its keys applied as the first.
TEST(TjanLanguage, ALargeFileIsReadOnceUntilItChanges)
{
    zvtest::TempDir dir;
    QString text = QStringLiteral("[TRANSLATIONS]\r\nMainForm.bt_showall.Caption=All\r\n");
    // Keys are added until the text is within 200 characters of kSmallFileCap; Windows-1252 stores
    // one byte per character, and the ASSERT below confirms the file stays under the cap.
    for (int i = 0; text.size() < platform::kSmallFileCap - 200; ++i)
        text += QStringLiteral("MainForm.component_%1.Caption=Some caption of the component %1\r\n").arg(i);
    text += QStringLiteral("MainForm.bt_exit.Hint=Quit\r\n");
    const QString path = writeLng(dir, text);
    ASSERT_LE(QFileInfo(path).size(), platform::kSmallFileCap);

    Windows w;
    TjanLanguage lang;
    // Ten loads across two windows, yet reads() stays 1, so the parsed file is kept between loads.
    for (int activation = 0; activation < 5; ++activation) {
        ASSERT_EQ(lang.LoadLanguage(&w.main, path), platform::OpenStatus::Ok);
        ASSERT_EQ(lang.LoadLanguage(w.config, path), platform::OpenStatus::Ok);
    }
    EXPECT_EQ(lang.file().reads(), 1);
    EXPECT_EQ(w.showAll->text(), "All");
    EXPECT_EQ(w.exitButton->toolTip(), "Quit");

    // Changed (another size): read again, the new text applied.
    zvtest::writeFile(path, platform::encodeText(text + "MainForm.bt_showall.Caption=Twice\r\n",
                                                 platform::TextEncoding::Windows1252));
    // The appended line changes the size, so the file is read a second time; the earlier Caption
    // key for bt_showall still wins, and the text stays "All".
    lang.LoadLanguage(&w.main, path);
    EXPECT_EQ(lang.file().reads(), 2);
    EXPECT_EQ(w.showAll->text(), "All"); // the first of a key counts
    zvtest::writeFile(
        path, platform::encodeText(QStringLiteral("[TRANSLATIONS]\r\nMainForm.bt_showall.Caption=Alles\r\n"),
                                   platform::TextEncoding::Windows1252));
    // New content of another size causes a third read, and the only key now present applies.
    lang.LoadLanguage(&w.main, path);
    EXPECT_EQ(lang.file().reads(), 3);
    EXPECT_EQ(w.showAll->text(), "Alles");
}
