/*
 * Fills a combo box from a query, with the list field as text and the key field as item data, and
 * holds the chosen key in m_key apart from the selection. The key therefore survives a rebuild of
 * the list, after which showKey() looks it up again. User picks go through setKeyValue as well, so
 * keyValueChanged() is emitted in one place.
 */
#include "platform/ui_db/DBLookupComboBox.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace ui {

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Keys that both read as numbers compare by value, so the integer 7 equals the text "7.0"; a
    // key such as "A1" falls back to exact text.
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, &TDBLookupComboBox::userPicked);
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::setListSource(db::Query *query)
{
    // Otherwise the former query would go on refreshing the list.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = query;
    if (query) {
        m_connections << connect(query, &db::Query::opened, this, &TDBLookupComboBox::RefreshList)
                      << connect(query, &db::Query::closed, this, &TDBLookupComboBox::RefreshList);
    }
    RefreshList();
}

void TDBLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    RefreshList();
}

void TDBLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    RefreshList();
}

void TDBLookupComboBox::RefreshList()
{
    m_updating = true;
    clear();
    // The source and both field names can be set in any order; the list stays empty until all are
    // present and the query is active.
    if (m_source && m_source->Active() && !m_keyField.isEmpty() && !m_listField.isEmpty()) {
        db::Field *key = m_source->FindField(m_keyField);
        db::Field *list = m_source->FindField(m_listField);
        if (key && list) {
            const int keyColumn = key->Index();
            const int listColumn = list->Index();
            for (int row = 0; row < m_source->RecordCount(); ++row)
                addItem(m_source->cell(row, listColumn).toString(), m_source->cell(row, keyColumn));
        }
    }
    m_updating = false;
    showKey();
}

void TDBLookupComboBox::setKeyValue(const QVariant &key)
{
    // Compared before m_key is overwritten. Setting 7 over "7" replaces the stored value without a
    // signal.
    const bool changed = !sameKey(key, m_key) || key.isNull() != m_key.isNull();
    m_key = key;
    showKey();
    if (changed)
        emit keyValueChanged();
}

QString TDBLookupComboBox::Text() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

void TDBLookupComboBox::showKey()
{
    m_updating = true;
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        // The first matching row wins when keys repeat. A null key selects nothing, even if a row
        // holds a null key.
        if (!m_key.isNull() && sameKey(itemData(i), m_key))
            found = i;
    }
    setCurrentIndex(found);
    m_updating = false;
}

void TDBLookupComboBox::userPicked(int index)
{
    if (m_updating || index < 0)
        return;
    // Picking the row already chosen also arrives here, but its equal key raises no signal.
    setKeyValue(itemData(index));
}

} // namespace ui
