/*
 * Checks the name filter of the file list. remove_acentos folds text to ASCII one character per
 * UTF-16 unit. mascara lower-cases and folds a typed filter into "*text*", or "*.*" when the
 * filter is empty. passaFiltro tests a name against that mask: a one-character filter matches only
 * initials, a longer one matches anywhere.
 */
#include "browser/FileListFilter.h"

#include <gtest/gtest.h>

using namespace browser::filelistfilter;

TEST(FileListFilter, FoldsAccentsToAscii)
{
    EXPECT_EQ(remove_acentos(QString::fromUtf8("ação")), "acao");
    EXPECT_EQ(remove_acentos(QString::fromUtf8("Ça Été Ñandú Über")), "Ca Ete Nandu Uber");
    // Each unit yields exactly one character, so "ß" becomes the single "s" of "strase".
    EXPECT_EQ(remove_acentos(QString::fromUtf8("Øresund Łódź straße")), "Oresund Lodz strase");
    // Full-width letters fold to their ASCII likeness.
    EXPECT_EQ(remove_acentos(QString::fromUtf8("ＡＢ")), "AB");
    // One character out per UTF-16 unit; what has no likeness becomes "?".
    EXPECT_EQ(remove_acentos(QString::fromUtf8("日本")), "??");
    // The emoji is two UTF-16 units, so it yields two "?".
    EXPECT_EQ(remove_acentos(QString::fromUtf8("a😀b")), "a??b");
    EXPECT_EQ(remove_acentos("plain-ASCII_1.mp3"), "plain-ASCII_1.mp3");
}

TEST(FileListFilter, InitialVersusSubstring)
{
    struct Case {
        const char *filtro;
        const char *name;
        bool passes;
    };
    const Case cases[] = {
        {"", "anything.mp3", true},
        {"r", "rock.mp3", true},
        {"r", "Radio.mp3", true},
        {"r", "hard rock.mp3", false}, // one character: initials only
        {"ro", "hard rock.mp3", true}, // two or more: anywhere
        {"mp3", "x.mp3", true},        // the extension counts
        {"ação", "Acao.mp3", true},
        {"AÇÃO", "acao.mp3", true},
        {"acao", "Ação.mp3", true},
        {"a*b", "a*b.mp3", true}, // no wildcards
        {"a*b", "axb.mp3", false},
        {"0305", "news-20240305.mp3", true},
        {"0305", "news-20240306.mp3", false},
        {"é", "Eco.wav", true},
    };
    for (const Case &c : cases) {
        // The mask is built once from the filter. Because the filter is folded, an accented or
        // upper-case filter still matches plain names, and the reverse also holds.
        const QString mask = mascara(QString::fromUtf8(c.filtro));
        EXPECT_EQ(passaFiltro(QString::fromUtf8(c.name), mask), c.passes) << c.filtro << " / " << c.name;
    }
    // The empty filter's "*.*" passes every name, as the first case shows.
    EXPECT_EQ(mascara(""), "*.*");
    EXPECT_EQ(mascara(QString::fromUtf8("Ação")), "*acao*");
}
