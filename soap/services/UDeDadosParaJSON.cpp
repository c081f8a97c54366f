/*
 * Builds the field maps from a constant row table and hands them out by index. initialization
 * fills the lists, fieldMap lends a pointer to one, and finalization passes the entries to the
 * current releaser and drops the lists. A run counter pairs the first and last of these, so nested
 * calls build and release once.
 */
#include "soap/services/UDeDadosParaJSON.h"

#include <array>

namespace soap {

namespace generated {
extern const FieldMapRow kFieldMapRows[];
extern const int kFieldMapRowCount;
} // namespace generated

TDeDadosParaJSON::TDeDadosParaJSON(const QString &ANomeColunaDataSet, TJSONTipoCampo ATipoDoCampoJSon,
                                   const QString &ANomeColunaAPI)
    : m_nomeColunaDataSet(ANomeColunaDataSet), m_tipoDoCampoJSON(ATipoDoCampoJSon),
      m_nomeColunaAPI(ANomeColunaAPI)
{
}

// Takes ownership and does not check for duplicates; indexOf returns the first match, so a later
// entry with the same key is hidden from it.
void FieldMapList::append(const QString &key, std::unique_ptr<TDeDadosParaJSON> object)
{
    m_entries.emplace_back(key, std::move(object));
}

int FieldMapList::indexOf(const QString &key) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key)
            return int(i);
    return -1;
}

namespace UDeDadosParaJSON {

namespace {

std::array<std::unique_ptr<FieldMapList>, FieldMapCount> g_lists;
int g_runCounter = 0;

// The empty body is enough: the entry is destroyed with the parameter.
void defaultReleaser(std::unique_ptr<TDeDadosParaJSON>) {}
EntryReleaser g_releaser = defaultReleaser;

} // namespace

// Gives null before initialization, after finalization and for a list without rows; an index out
// of range throws.
FieldMapList *fieldMap(FieldMap which)
{
    return g_lists.at(which).get();
}

// Null selects the default; the returned releaser lets the caller restore the previous one.
EntryReleaser setEntryReleaser(EntryReleaser releaser)
{
    EntryReleaser previous = g_releaser;
    g_releaser = releaser ? releaser : defaultReleaser;
    return previous;
}

void initialization()
{
    if (g_runCounter++ != 0)
        return;
    // Each list is created just before its entries are appended, in list order.
    for (int i = 0; i < generated::kFieldMapRowCount; ++i) {
        const FieldMapRow &row = generated::kFieldMapRows[i];
        auto &list = g_lists.at(row.list);
        if (!list)
            list = std::make_unique<FieldMapList>();
        list->append(QString::fromUtf8(row.key),
                     std::make_unique<TDeDadosParaJSON>(QString::fromUtf8(row.column), row.type,
                                                        QString::fromUtf8(row.api)));
    }
}

void finalization()
{
    // The zero test keeps a surplus call from taking the counter to -1, which would make the next
    // initialization skip the build.
    if (g_runCounter == 0 || --g_runCounter != 0)
        return;
    for (auto &list : g_lists) {
        if (!list)
            continue;
        for (int i = 0; i < list->count(); ++i) {
            try {
                g_releaser(list->takeObject(i));
            } catch (...) {
                // A failing entry must not keep the others or the lists from being released.
            }
        }
        list.reset();
    }
}

} // namespace UDeDadosParaJSON

} // namespace soap
