#pragma once
// A list of text lines with name=value access, as the components' line-list properties use it.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

/// Ordered text lines. Text() ends each line with CR LF; setText() splits on CR LF, LF or CR.
/// Values(name) reads "name=value" lines, names compared without regard to case.
/// OnChange runs after every modification.
class Strings
{
public:
    Strings() = default;
    Strings(const QStringList &lines) : m_lines(lines) {}

    int Count() const { return m_lines.size(); }
    const QString &operator[](int i) const { return m_lines.at(i); }
    const QStringList &lines() const { return m_lines; }

    void Clear();
    void Add(const QString &line);
    void Assign(const QStringList &lines);
    void setText(const QString &text);
    /// The lines, each ended by CR LF.
    QString Text() const;
    /// The lines joined by LF, without a trailing line break (what a statement is sent as).
    QString joined() const { return m_lines.join(QLatin1Char('\n')); }

    /// Value of the first "name=value" line whose name matches (case-insensitive); empty if none.
    QString Values(const QString &name) const;
    /// Replaces the value of the first matching line, or appends a new line.
    void setValue(const QString &name, const QString &value);
    /// Index of the first line whose name matches, or -1.
    int IndexOfName(const QString &name) const;

    std::function<void()> OnChange;

private:
    void changed();
    QStringList m_lines;
};

} // namespace db
