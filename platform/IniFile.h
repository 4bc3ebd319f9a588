#pragma once
// An INI file with the semantics of the Windows profile functions, which the settings, page and
// language files rely on: section and key names match case-insensitively, blanks around keys and
// values are trimmed and enclosing quotes stripped on read, the first of duplicate keys wins,
// keys may hold blanks, values are kept verbatim, lines it does not understand are kept.
// Written by hand because QSettings rewrites the whole format.
//
// Nothing is cached: every read reads the file, every write reads it, changes one line and
// replaces the file atomically, so several windows writing the same file never clobber each other.
// A whole load (the settings at start) takes one reading of the file (readOnce) and answers all
// its keys from it, so a large file is parsed once, not once per key.
// Several changes that belong together (the settings at shutdown, a settings dialog's OK) go
// through an IniBatch: one read, one atomic save.
//
// Values are written so they read back as they were: a value with outer blanks or its own outer
// quotes is put in quotes, which the reader strips. A line break cannot be stored (it would start
// new keys and sections): such a write is refused and reported. A file that is there but cannot
// be read (too large, not a regular file) is never replaced.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/AtomicFile.h"

namespace platform
{

class IniFile
{
public:
    static constexpr int kMaxValueLength = 2047;

    explicit IniFile(QString path);
    // Reads answered from one reading of the file taken now; writes still read the file afresh
    // and drop that reading.
    static IniFile readOnce(QString path);
    const QString &path() const { return path_; }
    // Why a file that is there cannot be read (too large, not a regular file, no permission...);
    // "" when it can be, or is missing.
    QString unreadable() const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Decimal integer; nullopt when the key is missing or its text is not an integer.
    std::optional<int> readIntegerStrict(const QString &section, const QString &key) const;
    // The default when the key is missing or not an integer.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sections() const;
    // Key names of a section, in file order, first of duplicates only.
    QStringList keys(const QString &section) const;

    WriteResult writeString(const QString &section, const QString &key, const QString &value);
    WriteResult writeInteger(const QString &section, const QString &key, int value);
    WriteResult deleteKey(const QString &section, const QString &key);
    WriteResult eraseSection(const QString &section);

    // Error text of the last failed write, "" after a good one.
    const QString &lastError() const { return lastError_; }

    struct Loaded;

private:
    friend class IniBatch;
    // The reading the reads use: the one held, or a fresh one.
    std::shared_ptr<const Loaded> reading() const;

    QString path_;
    QString lastError_;
    std::shared_ptr<const Loaded> held_;
};

// Changes to one INI file made in memory and saved together by commit(), in one atomic write.
// A value that cannot be stored is left as it was in the file; commit() then saves the rest and
// reports it (ok false, the keys named in the error).
class IniBatch
{
public:
    explicit IniBatch(IniFile &ini);
    ~IniBatch();
    IniBatch(const IniBatch &) = delete;
    IniBatch &operator=(const IniBatch &) = delete;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    // Saves what changed (nothing when nothing did); the batch may be used again afterwards.
    WriteResult commit();

private:
    IniFile &ini_;
    std::unique_ptr<IniFile::Loaded> loaded_;
    QStringList refused_;
    bool changed_ = false;
};

// Parsing of a whole INI text, shared with readers of INI-shaped files (language files).
struct IniLine {
    enum Kind { Other, Section, Entry } kind = Other;
    QString raw;   // the line as it stood
    QString name;  // section name or key, trimmed
    QString value; // entry value, trimmed and unquoted
};
QList<IniLine> parseIni(const QString &text);
// Value of the first matching key in the first matching section.
std::optional<QString> iniLookup(const QList<IniLine> &lines, const QString &section, const QString &key);

} // namespace platform
