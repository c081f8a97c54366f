#pragma once
// The second single-choice lookup dialog: the same contract without the initial order, ROWID
// shown, a search button in the panel and no single-hit rule.

#include "lookup/SearchWindow.h"

namespace ui {
class TDBGrid;
}

namespace C_PesquisaGlobal2 {
/// Dialog style: list only, or list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
} // namespace C_PesquisaGlobal2

/// Lookup dialog over a caller's SELECT. Enter anywhere in the search panel searches and then
/// moves to the grid; the dialog stays open whatever the search finds.
class TF_PesquisaGlobal2 : public lookup::SearchWindow
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    QToolButton *B_Pesquisa = nullptr;
    ui::TDBGrid *DBGrid1 = nullptr;

    /// Shows the rows of `SQL` modally; returns column `ResultField` (1-based) of the chosen row
    /// or a null variant. Errors as TF_PesquisaGlobal5::Open.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  C_PesquisaGlobal2::pgStyle Style);

    void B_LocalizaClick(QObject *Sender) override;
    void B_PesquisaClick(QObject *Sender);
    void DBGrid1TitleClick(int column);
    void FormShow(QObject *Sender);

protected:
    void DoShow() override;
    bool inSearchArea(QWidget *w) const override;
    QWidget *gridWidget() const override;
};

/// The library-wide instance, created at load.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
