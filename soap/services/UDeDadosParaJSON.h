#pragma once
// The boleto field maps: the suite's receivable-title columns translated into the fields of a boleto
// registration API.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace soap {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One field: the data set's column, the JSON type and the API's field name.
class TDeDadosParaJSON
{
public:
    TDeDadosParaJSON(const QString &ANomeColunaDataSet, TJSONTipoCampo ATipoDoCampoJSon,
                     const QString &ANomeColunaAPI);

    const QString &NomeColunaDataSet() const { return m_nomeColunaDataSet; }
    void setNomeColunaDataSet(const QString &value) { m_nomeColunaDataSet = value; }
    TJSONTipoCampo TipoDoCampoJSON() const { return m_tipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo value) { m_tipoDoCampoJSON = value; }
    const QString &NomeColunaAPI() const { return m_nomeColunaAPI; }
    void setNomeColunaAPI(const QString &value) { m_nomeColunaAPI = value; }

private:
    QString m_nomeColunaDataSet;
    TJSONTipoCampo m_tipoDoCampoJSON;
    QString m_nomeColunaAPI;
};

// A string list whose entries own their objects: appended in order, duplicate and empty keys allowed.
class FieldMapList
{
public:
    void append(const QString &key, std::unique_ptr<TDeDadosParaJSON> object);
    int count() const { return int(m_entries.size()); }
    const QString &key(int index) const { return m_entries.at(index).first; }
    TDeDadosParaJSON *object(int index) const { return m_entries.at(index).second.get(); }
    // Position of the first entry with this key, -1 when none.
    int indexOf(const QString &key) const;
    // Hands the entry's object over (the entry keeps a null object).
    std::unique_ptr<TDeDadosParaJSON> takeObject(int index) { return std::move(m_entries.at(index).second); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> m_entries;
};

// Generated rows of the five lists.
struct FieldMapRow
{
    int list;
    const char *key;
    const char *column;
    TJSONTipoCampo type;
    const char *api;
};

namespace UDeDadosParaJSON {

enum FieldMap { CamposTitulo, TipoImpressao, CamposCedente, CamposConta, CamposConvenio, FieldMapCount };

// The library-wide lists, nullptr outside load and unload.
FieldMapList *fieldMap(FieldMap which);

// Builds the five lists once per load; a second entry does nothing.
void initialization();
// Releases every entry's object and the lists; a failure on one entry does not stop the others.
void finalization();

// Releases one entry's object at unload; replaceable so that a failing release can be exercised.
using EntryReleaser = void (*)(std::unique_ptr<TDeDadosParaJSON> object);
EntryReleaser setEntryReleaser(EntryReleaser releaser);

} // namespace UDeDadosParaJSON

} // namespace soap
