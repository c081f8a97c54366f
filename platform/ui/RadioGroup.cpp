/*
 * Presents captions as radio buttons and keeps the choice in m_index. User clicks and code both
 * end in setItemIndex, which stores the index before touching a button; the toggle this causes
 * then finds the index already equal, so changed() is emitted once.
 */
#include "platform/ui/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(6, 4, 6, 4);
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Switching items toggles two buttons; the one going off is ignored.
        if (on)
            setItemIndex(id);
    });
}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::setItems(const QStringList &captions, const QStringList &values)
{
    m_captions = captions;
    m_values = values;
    m_index = -1;
    rebuild();
}

void TRadioGroup::setColumns(int columns)
{
    // At least one column, because rebuild() divides by this number.
    m_columns = qMax(1, columns);
    rebuild();
}

void TRadioGroup::rebuild()
{
    const QList<QAbstractButton *> old = m_buttons->buttons();
    for (QAbstractButton *b : old) {
        m_buttons->removeButton(b);
        delete b;
    }
    // Rounded up: five captions in two columns give three rows, so item 3 lands in row 0 of column
    // 1.
    const int rows = (int(m_captions.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_captions.size(); ++i) {
        auto *button = new QRadioButton(m_captions.at(i), this);
        button->setObjectName(objectName() + QStringLiteral("_Item%1").arg(i));
        m_buttons->addButton(button, i);
        m_layout->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
        // Restoring the choice fires the toggle signal, but setItemIndex sees the same index and
        // returns.
        button->setChecked(i == m_index);
    }
}

void TRadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= m_captions.size())
        index = -1;
    if (index == m_index)
        return;
    m_index = index;
    if (index >= 0) {
        if (QAbstractButton *b = m_buttons->button(index); b && !b->isChecked())
            b->setChecked(true);
    } else if (QAbstractButton *b = m_buttons->checkedButton()) {
        // An exclusive group refuses to leave no button checked, so exclusivity is lifted while
        // the choice is cleared.
        m_buttons->setExclusive(false);
        b->setChecked(false);
        m_buttons->setExclusive(true);
    }
    emit changed();
}

QString TRadioGroup::Value() const
{
    if (m_index < 0)
        return {};
    return m_index < m_values.size() ? m_values.at(m_index) : m_captions.at(m_index);
}

} // namespace ui
