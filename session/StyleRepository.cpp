/*
 * Builds a fixed set of grid styles and two style sheets once, in the constructor, and afterwards
 * only looks them up by name. The style rows become list entries first; the sheets then point into
 * that list, so the styles must be complete before a sheet is filled and the list must not change
 * later. Pointers handed out belong to the repository and last no longer than it does.
 */
#include "session/StyleRepository.h"

namespace session {

namespace {

QFont font(const char *family, int pixelHeight, bool bold)
{
    // The heights are those of the original design: 8 point Verdana is 11 pixels, 10 point Tahoma 13.
    QFont f(QString::fromLatin1(family));
    // A pixel size keeps the text height the same whatever the screen's dots per inch.
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

} // namespace

TcxStyleRepository::TcxStyleRepository(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Main_StyleRepository"));
    const QColor white(Qt::white), black(Qt::black), grey(128, 128, 128);
    const QColor face(212, 208, 200), pale(241, 240, 237), steel(58, 110, 165), navy(10, 36, 106),
        khaki(222, 222, 188);
    const QFont verdana = font("Verdana", 11, false);
    const QFont tahoma = font("Tahoma", 13, false), tahomaBold = font("Tahoma", 13, true);
    const std::optional<QColor> none;
    const std::optional<QFont> noFont;
    struct Row
    {
        int number;
        std::optional<QColor> color, text;
        std::optional<QFont> font;
    };
    // Rows must stay in number order without gaps, because the sheets find style n at list
    // position n - 1.
    const Row rows[] = {
        {1, white, black, verdana},    {2, pale, black, verdana},  {3, white, black, verdana},
        {4, face, black, verdana},     {5, grey, face, verdana},   {6, steel, white, verdana},
        {7, khaki, none, verdana},     {8, navy, white, verdana},  {9, face, black, verdana},
        {10, white, navy, verdana},    {11, navy, white, verdana}, {12, face, black, tahoma},
        {13, white, black, tahoma},    {14, face, black, noFont},  {15, white, black, noFont},
        {16, face, black, tahoma},     {17, grey, face, tahoma},   {18, steel, white, tahomaBold},
        {19, face, black, tahomaBold}, {20, navy, white, tahoma},  {21, face, black, tahomaBold},
        {22, white, navy, tahoma},     {23, navy, white, tahoma},
    };
    for (const Row &r : rows)
        m_styles.append({QStringLiteral("cxStyle%1").arg(r.number), r.color, r.text, r.font});

    // Takes addresses inside m_styles: s(11) is the entry at index 10, cxStyle11. A later append
    // could move the entries and leave the sheets with dangling pointers.
    auto s = [this](int n) { return &m_styles.at(n - 1); };
    TcxGridTableViewStyleSheet plain;
    plain.name = QStringLiteral("Default");
    plain.Caption = QStringLiteral("Windows Standard");
    plain.Content = s(1);
    plain.ContentEven = s(2);
    plain.ContentOdd = s(3);
    plain.Inactive = s(8);
    plain.Selection = s(11);
    plain.Footer = s(4);
    plain.Group = s(5);
    plain.GroupByBox = s(6);
    plain.Header = s(7);
    plain.Indicator = s(9);
    plain.Preview = s(10);
    // The copy carries the pointers, so both sheets share the same eleven styles and differ only
    // in name and band headers; the caption is "Windows Standard" in both.
    TcxGridTableViewStyleSheet banded = plain;
    banded.name = QStringLiteral("Default2");
    banded.BandHeader = s(12);
    m_sheets = {plain, banded};
}

const TcxStyle *TcxStyleRepository::style(const QString &name) const
{
    for (const TcxStyle &st : m_styles)
        if (st.name.compare(name, Qt::CaseInsensitive) == 0)
            return &st;
    return nullptr;
}

const TcxGridTableViewStyleSheet *TcxStyleRepository::styleSheet(const QString &name) const
{
    for (const auto &sheet : m_sheets)
        if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

} // namespace session
