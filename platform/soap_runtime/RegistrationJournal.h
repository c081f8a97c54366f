#pragma once
// The registration calls both registries received, in the order they happened.

#include <QString>
#include <QStringList>
#include <vector>

namespace soaprt {

struct JournalEntry
{
    QString kind;       // interface, action, options, method, parameter, class, type, property
    QStringList fields; // every item the call stored, in the order the call takes them
};

class RegistrationJournal
{
public:
    void append(const QString &kind, const QStringList &fields) { m_entries.push_back({kind, fields}); }
    const std::vector<JournalEntry> &entries() const { return m_entries; }
    int count(const QString &kind) const;

private:
    std::vector<JournalEntry> m_entries;
};

} // namespace soaprt
