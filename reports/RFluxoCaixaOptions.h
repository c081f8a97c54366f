#pragma once
// The cash-flow report's two options: the daily balance check ("Conferência de saldos") and the
// balance chart ("Gráfico do saldo"). Both off leaves the report exactly as it is without them.
//
// The balance check, day by day: the difference of a day D is the opening balance of D + 1 (the
// balance statement's value for that day, summed over the accounts the report lists) minus the
// "Saldo Final" of D. It is zero when every bank movement of D on those accounts is classified in
// the report, in full. Days after the end date or after the base date are not checked (blank).
// The closing list names, per day, the bank lines behind the differences: lines the report does
// not classify or classifies only in part, and classified lines whose account is not listed.

#include "platform/report/DisplayFormat.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

namespace lang {
class Translator;
}

namespace reports {

class RFluxoCaixaReport;
class RFluxoCaixaValues;

/// Builds the elements of the two options into the report, hidden, and fills them while it runs.
class RFluxoCaixaOptions : public QObject
{
    Q_OBJECT
public:
    /// Adds the difference line, the closing list and the chart page to `report`'s bands.
    RFluxoCaixaOptions(RFluxoCaixaReport *report, const RFluxoCaixaValues *values);
    ~RFluxoCaixaOptions() override;

    /// Before a run, after the layout is applied: shows what the chosen options print.
    void apply(bool valoresPorData);
    /// When the report starts: reads the daily balances, movements and bank lines the options need.
    void prepare();
    /// After the block's balance statements are open: the block's difference line.
    void blockHeader(int quinzena);

    /// One bank line behind a difference.
    struct BankLine
    {
        QDate day;
        qint64 sequence = 0;
        QString account, accountName, document, history;
        report::Amount bank, classified;
        int reason = 0; ///< an UnclassifiedReason
    };
    /// The differences of the last run by day (checked days only), and the lines behind them.
    QMap<QDate, report::Amount> differences() const;
    QList<BankLine> bankLines() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Adds the options' check boxes, help texts, captions and messages in every interface language to
/// a window's translation table (the report reads them back through RFluxoCaixaValues::reportText).
void addOptionTexts(lang::Translator *translator);

} // namespace reports
