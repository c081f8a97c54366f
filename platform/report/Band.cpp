/*
 * Links bands, groups and elements into one QObject tree: a group's two bands are children of the
 * group, other bands are children of the report, and elements enter their band's list through
 * registerObject.
 */
#include "platform/report/Band.h"

#include "platform/report/Components.h"
#include "platform/report/Report.h"

namespace report {

TppBand::TppBand(TppCustomReport *report, BandKind kind, const QString &name, TppGroup *group)
    : QObject(group ? static_cast<QObject *>(group) : static_cast<QObject *>(report)), m_report(report),
      m_kind(kind), m_group(group)
{
    setObjectName(name);
}

TppBand::~TppBand()
{
    // The elements die with the band; they must not reach back into it while it goes.
    for (TppComponent *c : std::as_const(m_objects))
        disconnect(c, nullptr, this, nullptr);
}

// An element deleted on its own leaves the list through its destroyed signal, so Objects() holds
// no dangling pointer while the band lives.
void TppBand::registerObject(TppComponent *c)
{
    m_objects.append(c);
    connect(c, &QObject::destroyed, this, [this, c] { m_objects.removeOne(c); });
}

TppGroup::TppGroup(TppCustomReport *report, const QString &name, const QString &breakName)
    : QObject(report), BreakName(breakName)
{
    setObjectName(name);
    m_header = new TppBand(report, BandKind::GroupHeader, QStringLiteral("%1HeaderBand").arg(name), this);
    m_footer = new TppBand(report, BandKind::GroupFooter, QStringLiteral("%1FooterBand").arg(name), this);
}

TppCustomReport *TppGroup::Report() const
{
    return qobject_cast<TppCustomReport *>(parent());
}

} // namespace report
