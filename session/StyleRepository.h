#pragma once
// The grid styles shared by the library's windows: named styles and two grid style sheets.

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace session {

/// One grid style: background colour, text colour and font, each optional (unset = the grid's own).
struct TcxStyle
{
    QString name;
    std::optional<QColor> Color;
    std::optional<QColor> TextColor;
    std::optional<QFont> Font;
};

/// The styles a grid view takes its look from, by the part of the view they paint.
struct TcxGridTableViewStyleSheet
{
    QString name;
    QString Caption;
    const TcxStyle *Content = nullptr;
    const TcxStyle *ContentEven = nullptr;
    const TcxStyle *ContentOdd = nullptr;
    const TcxStyle *Inactive = nullptr;
    const TcxStyle *Selection = nullptr;
    const TcxStyle *Footer = nullptr;
    const TcxStyle *Group = nullptr;
    const TcxStyle *GroupByBox = nullptr;
    const TcxStyle *Header = nullptr;
    const TcxStyle *Indicator = nullptr;
    const TcxStyle *Preview = nullptr;
    /// Band headers; set for banded table views only.
    const TcxStyle *BandHeader = nullptr;
};

/// The style repository Main_StyleRepository: styles cxStyle1 to cxStyle23 and the style sheets
/// Default (plain table views) and Default2 (banded table views).
class TcxStyleRepository : public QObject
{
    Q_OBJECT
public:
    explicit TcxStyleRepository(QObject *parent = nullptr);

    int Count() const { return int(m_styles.size()); }
    /// The style of that name (case-insensitive), or null.
    const TcxStyle *style(const QString &name) const;
    /// The style sheet of that name (case-insensitive), or null.
    const TcxGridTableViewStyleSheet *styleSheet(const QString &name) const;

private:
    QList<TcxStyle> m_styles;
    QList<TcxGridTableViewStyleSheet> m_sheets;
};

} // namespace session
