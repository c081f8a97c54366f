#pragma once
// Bands (title, page header, detail, page footer, summary, group header and footer) and groups.
#include <QList>
#include <QObject>
#include <functional>

namespace report {

class TppComponent;
class TppCustomReport;
class TppGroup;

enum class BandKind { Title, Header, Detail, Footer, Summary, GroupHeader, GroupFooter };
enum TppPrintHeight { phStatic, phDynamic };

/// A horizontal strip of elements printed as a unit; heights in millimetres.
class TppBand : public QObject
{
    Q_OBJECT
public:
    TppBand(TppCustomReport *report, BandKind kind, const QString &name, TppGroup *group = nullptr);
    ~TppBand() override;

    BandKind Kind() const { return m_kind; }
    TppGroup *Group() const { return m_group; }
    TppCustomReport *Report() const { return m_report; }

    double Height = 0;
    bool Visible = true;
    /// Static: the band keeps its height and clips what grows beyond it. Dynamic: it grows.
    TppPrintHeight PrintHeight = phDynamic;
    /// Never split across pages unless the band is taller than a page.
    bool KeepTogether = false;
    /// Runs (through the dispatcher) every time the band is about to print.
    std::function<void()> BeforePrint;

    /// Elements in creation order.
    const QList<TppComponent *> &Objects() const { return m_objects; }

    /// Creates an element of type T owned by this band.
    template <class T> T *add(const QString &name)
    {
        auto *c = new T(this, name);
        return c;
    }

    void registerObject(TppComponent *c);

private:
    TppCustomReport *m_report;
    BandKind m_kind;
    TppGroup *m_group;
    QList<TppComponent *> m_objects;
};

/// A group that breaks when the value of `BreakName` changes (compared as typed values).
class TppGroup : public QObject
{
    Q_OBJECT
public:
    TppGroup(TppCustomReport *report, const QString &name, const QString &breakName);

    QString BreakName;
    /// Print the group header again at the top of a page on which the group continues.
    bool ReprintOnSubsequentPage = true;
    /// Start every group instance on a new page.
    bool NewPage = false;

    TppBand *HeaderBand() const { return m_header; }
    TppBand *FooterBand() const { return m_footer; }
    TppCustomReport *Report() const;

private:
    TppBand *m_header;
    TppBand *m_footer;
};

} // namespace report
