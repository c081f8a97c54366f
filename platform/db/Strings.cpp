/*
 * Keeps an ordered list of lines and treats those containing "=" as name=value pairs. Each
 * modifying method updates the list first and then calls changed(), so OnChange sees the new
 * content. Access by name goes through IndexOfName, so reading and replacing agree on the first
 * match.
 */
#include "platform/db/Strings.h"

#include <QRegularExpression>

namespace db {

void Strings::changed()
{
    if (OnChange)
        OnChange();
}

void Strings::Clear()
{
    m_lines.clear();
    changed();
}

void Strings::Add(const QString &line)
{
    m_lines.append(line);
    changed();
}

void Strings::Assign(const QStringList &lines)
{
    m_lines = lines;
    changed();
}

void Strings::setText(const QString &text)
{
    QStringList lines;
    if (!text.isEmpty()) {
        // CR LF comes first in the pattern so that it counts as one break: "a\r\nb\n" splits into
        // "a", "b" and "", and the last is dropped, leaving two lines.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
        lines = text.split(breaks);
        // A final line break ends the last line; it does not start an empty one.
        if (lines.last().isEmpty())
            lines.removeLast();
    }
    m_lines = lines;
    changed();
}

QString Strings::Text() const
{
    QString text;
    for (const QString &line : m_lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

int Strings::IndexOfName(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Strings::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return {};
    const QString &line = m_lines.at(i);
    // Cuts at the first "=", so the line "a=b=c" gives "b=c".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void Strings::setValue(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    // The whole line is rebuilt, so a replaced line takes the caller's spelling of the name.
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        m_lines.append(line);
    else
        m_lines[i] = line;
    changed();
}

} // namespace db
