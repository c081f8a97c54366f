#pragma once
// The words of a PDF with their boxes (read with `pdftotext -bbox`), grouped into lines, and the
// text of a table cell: what a reader of the printed page sees in a given line and column.

#include <QList>
#include <QString>

namespace pdfwords {

/// One word; the box is in millimetres from the page's top-left corner.
struct Word
{
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

/// Words whose vertical centres lie close together, left to right.
struct Line
{
    double top = 0, bottom = 0;
    QList<Word> words;
    /// The words joined by single spaces.
    QString text() const;
    /// The words whose horizontal centre lies in [left, right) millimetres, joined by spaces.
    QString cell(double left, double right) const;
    /// The words that overlap [left, right) at all (to catch text running into a neighbour).
    QList<Word> wordsTouching(double left, double right) const;
};

struct Page
{
    double width = 0, height = 0; // millimetres
    QList<Word> words;            // in the order pdftotext gives them
    /// The page's lines, top to bottom (words within `tolerance` mm of a line's centre join it).
    QList<Line> lines(double tolerance = 0.7) const;
    /// Index of the first line at or after `from` whose text contains `text`; -1 when none does.
    int findLine(const QString &text, int from = 0) const;
};

/// Reads every page of a PDF. Throws std::runtime_error when pdftotext cannot read it.
QList<Page> read(const QString &pdfPath);

} // namespace pdfwords
