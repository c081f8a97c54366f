#pragma once
// The parts the lookup dialogs share: tool bar, search panel, query, pop-up menus, the search
// condition and the key commands. Each dialog lays the parts out and adds its own rules.

#include "lookup/LookupSearch.h"
#include "platform/ui/Form.h"

#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace ui {
class TDBGrid;
} // namespace ui

namespace db {
class Query;
class QueryModel;
} // namespace db

namespace lookup {

/// Base of the lookup windows. Creates the shared components under their names; the derived
/// window places them. Enter is handled here: in the search area (searchArea()) it searches and
/// moves to the grid, elsewhere it gives OK; Esc gives Cancel; F3 searches.
class SearchWindow : public ui::Form
{
    Q_OBJECT

public:
    explicit SearchWindow(QWidget *parent = nullptr);
    ~SearchWindow() override;

    QFrame *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    db::Query *Query = nullptr;
    db::QueryModel *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    /// 1 after an opening with the search panel, 0 without; decides the initial focus.
    int Tag = 0;

    /// Comparison part and bound value for a comparison text and a typed value.
    Predicate Predicado(const QString &operador, const QString &valor) const;

    /// The search (button, F3, Enter in the search area).
    virtual void B_LocalizaClick(QObject *Sender) = 0;
    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);

protected:
    /// The case mode the radio buttons select.
    CaseMode caseMode() const;
    /// The condition line for the selected column, comparison, case mode and typed text; binds
    /// the value to the query's VALOR parameter once the lines are in place (bindValue()).
    QString conditionLine(QString *boundValue) const;
    /// Binds the value after the statement text changed.
    void bindValue(const QString &value);
    /// Whether Enter with the focus on `w` searches (true) or gives OK.
    virtual bool inSearchArea(QWidget *w) const;
    /// The widget that takes the focus after an Enter search.
    virtual QWidget *gridWidget() const = 0;
    /// Shows or hides a pop-up menu at a widget's position.
    void usePopup(QWidget *w, QMenu *menu);
    /// The read-only result grid "DBGrid1" on DataSource1, with PopupMenu1 on it and on the window,
    /// laid out below the tool bar and the search panel (the single-choice windows).
    ui::TDBGrid *addResultGrid();
    /// A white tool button with our own icon.
    QToolButton *toolButton(const QString &name, const QString &text, int icon);

    void DoKeyPress(QChar &key) override;

public:
    enum Icon { IconOk, IconCancel, IconFind, IconTable, IconSelectAll, IconClearAll, IconInvert };
    /// The pictures of the tool and mark buttons (drawn, our own artwork).
    static QIcon icon(int which);
};

} // namespace lookup
