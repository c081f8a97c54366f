#pragma once
// The main single-choice lookup dialog: lists a caller's statement, searches and orders it, and
// returns one column of the chosen row.

#include "lookup/SearchWindow.h"

namespace ui {
class TDBGrid;
}

namespace C_PesquisaGlobal5 {
/// Dialog style: list only, or list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
} // namespace C_PesquisaGlobal5

/// Lookup dialog over a caller's SELECT, wrapped as an inline view between the WHERE and
/// ORDER BY anchors. Rows with a single hit close the dialog at once; ROWID columns stay hidden.
class TF_PesquisaGlobal5 : public lookup::SearchWindow
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    ui::TDBGrid *DBGrid1 = nullptr;

    /// Shows the rows of `SQL` modally. Returns column `ResultField` (1-based) of the chosen row,
    /// or a null variant when nothing was chosen. A rejected statement, or a ResultField outside
    /// the statement's columns, throws before the window shows. The query is closed on return.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  C_PesquisaGlobal5::pgStyle Style, const QString &OrderField);

    void B_LocalizaClick(QObject *Sender) override;
    /// Orders the listing by the clicked column, ascending, keeping the search in force.
    void DBGrid1TitleClick(int column);
    void Word_SearchChange(QObject *Sender);
    void FormShow(QObject *Sender);

protected:
    void DoShow() override;
    QWidget *gridWidget() const override;

private:
    void queryOpened();
};

/// The library-wide instance, created at load.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
