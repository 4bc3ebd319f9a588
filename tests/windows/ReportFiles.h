#pragma once
// Reading back what the spin report wrote: zip entries through libzip, the sheet of an .xlsx and
// the table of a .docx through an XML reader; day logs made as the writer makes them.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zvtest
{

// Every entry of a zip file by name; empty when it is no valid zip.
QMap<QString, QByteArray> unzip(const QString &path);

struct SheetCell {
    QString text; // the shared or inline string, or the number's text
    bool number = false;
    bool bold = false;
};
// The first sheet of an .xlsx as rows of cells ("" for a cell not written).
QVector<QVector<SheetCell>> readXlsx(const QString &path);

struct DocRow {
    QStringList cells;
    bool header = false; // repeated at the top of each page
    bool bold = false;
};
// The one table of a .docx.
QVector<DocRow> readDocx(const QString &path);

// A play line of channel 1 as the writer ends it ("[duration] title", padding, folder piece).
QString playLine(const QString &title, const QString &duration = QStringLiteral("03:15"));

} // namespace zvtest
