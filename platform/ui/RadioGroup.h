#pragma once
// A radio group: one choice among items laid out in columns, with a change event.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

namespace ui {

/// A framed group of radio buttons in `Columns()` columns (filled down, then across). Each item
/// has a caption and a value text. `itemIndex` is the chosen item (-1: none); every change of it,
/// by the user or by code, emits changed() once.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE setItemIndex NOTIFY changed USER true)
    Q_PROPERTY(QString value READ Value)
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    ~TRadioGroup() override;

    /// Replaces the items: captions and their values (a missing value reads as the caption).
    void setItems(const QStringList &captions, const QStringList &values = {});
    int Count() const { return int(m_captions.size()); }
    void setColumns(int columns);
    int Columns() const { return m_columns; }

    int ItemIndex() const { return m_index; }
    /// Chooses item `index`; out of range chooses none.
    void setItemIndex(int index);
    /// The value text of the chosen item; empty when none is chosen.
    QString Value() const;

Q_SIGNALS:
    /// The choice changed (the group's change event).
    void changed();

private:
    void rebuild();
    QStringList m_captions;
    QStringList m_values;
    int m_columns = 1;
    int m_index = -1;
    QButtonGroup *m_buttons = nullptr;
    QGridLayout *m_layout = nullptr;
};

} // namespace ui
