#pragma once
// A data-aware lookup combo box: shows the list field of a query's rows and holds the key field.

#include "platform/db/Query.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

namespace ui {

/// The classic lookup combo box. Its list is the rows of `ListSource()` (refreshed whenever the
/// query opens or closes); the user sees `ListField()` and the control's value is the matching
/// `KeyField()`. A key that no row holds leaves the box without a selection but keeps the key.
class TDBLookupComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant keyValue READ KeyValue WRITE setKeyValue NOTIFY keyValueChanged USER true)
    Q_PROPERTY(QString text READ Text)
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;

    /// The query whose rows the box lists; null clears the list.
    void setListSource(db::Query *query);
    db::Query *ListSource() const { return m_source; }
    /// Field whose value is the control's value (case-insensitive).
    void setKeyField(const QString &name);
    QString KeyField() const { return m_keyField; }
    /// Field shown to the user (case-insensitive).
    void setListField(const QString &name);
    QString ListField() const { return m_listField; }

    /// The chosen key; a null QVariant when none is set.
    QVariant KeyValue() const { return m_key; }
    /// Selects the row whose key equals `key` (numbers compare by value, texts exactly).
    void setKeyValue(const QVariant &key);
    /// The list text of the chosen row; empty when the key is in no row.
    QString Text() const;

    /// Re-reads the list from the query (done by itself when the query opens or closes).
    void RefreshList();

Q_SIGNALS:
    void keyValueChanged();

private:
    void showKey();
    void userPicked(int index);
    QPointer<db::Query> m_source;
    QList<QMetaObject::Connection> m_connections;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_updating = false;
};

} // namespace ui
