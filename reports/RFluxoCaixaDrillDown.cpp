/*
 * Turns an amount picked in the cash-flow report's preview into the SQL and values that list what
 * it is made of. The drawn element's name gives the level and the day column; the key row kept
 * with the text gives the fifteen-day block and the values to filter on. Movement cells reuse SQL
 * cut from the report statement's own text, bank cells use a statement written here, and a closing
 * balance is split into bank balances plus movements by type. The key fields that installDrillDown
 * names are the ones the statements later read back from the cell's row, so the two must change
 * together.
 */
#include "reports/RFluxoCaixaDrillDown.h"

#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "reports/RFluxoCaixaReport.h"
#include "reports/U_MovimentosValor.h"

#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace reports {

namespace {

const QString kAlias = QStringLiteral("Data_Base");

// Elements of the report by the name they are drawn under, without their day number.
struct ElementLevel
{
    // Followed in the element's name by the column number, as in "GrupoData7".
    const char *prefix;
    // Full name of the element in the total column; it need not begin with the prefix, as
    // "DBTextTOTAL" shows.
    const char *total;
    CashFlowCell::Level level;
};
// The names sit one step off the levels they stand for: "DetailData" elements hold commitment
// group sums, "GrupoData" ones origin sums and "OrigemData" ones type sums. No prefix is the
// beginning of another, so a numbered name matches one entry at most.
constexpr ElementLevel kElements[] = {
    {"SaldoFinalData", "SaldoFinalDataTotal", CashFlowCell::ClosingBalance},
    {"BancoData", "BancoDataTotal", CashFlowCell::BankLine},
    {"SaldoData", "SaldoDataTotal", CashFlowCell::BankSummary},
    {"DetailData", "DetailDataTotal", CashFlowCell::CommitmentGroup},
    {"GrupoData", "GrupoDataTotal", CashFlowCell::Origin},
    {"OrigemData", "OrigemDataTotal", CashFlowCell::Type},
    {"Data", "DBTextTOTAL", CashFlowCell::Line},
};

// The report statement's lines from the first one that trims to `from` up to (not including) the
// one that trims to `to`.
QStringList linesBetween(const QStringList &lines, const QString &from, const QString &to)
{
    // Stays -1 until the opening line is met; a line equal to `to` that comes earlier is passed
    // over.
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (first < 0 && t == from)
            first = i;
        else if (first >= 0 && t == to)
            return lines.mid(first, i - first);
    }
    // Both marks are compared with whole trimmed lines, so rewording or rewrapping either one in
    // the report statement ends here, instead of giving a list that reads other rows than the
    // report.
    throw std::logic_error("report statement without its movement source");
}

// The movement sources (the five UNION ALL branches) and the commitment and group lists of the
// report statement, taken from its text so that the list and the report read the same rows.
struct MovementSource
{
    // Ends before the parenthesis that closes the union, because movementStatement closes it
    // itself with the alias m.
    QStringList sources;
    // Brings in the aliases e and g that the joins and filters of movementStatement refer to.
    QStringList commitmentsAndGroups;
};

const MovementSource &movementSource()
{
    // Cut once and kept for the life of the program. If the lambda throws, the static stays
    // uninitialised and the next call tries again.
    static const MovementSource source = [] {
        const QStringList report = qRelatorioSql().split(QLatin1Char('\n'));
        MovementSource s;
        // Up to the parenthesis that closes the union, just before "where valor > 0".
        s.sources = linesBetween(report, QStringLiteral("/* bancário */"), QStringLiteral("where valor > 0"));
        // The last line is about to be dropped, so it has to be the bare parenthesis; anything
        // else would mean losing a piece of the union.
        if (s.sources.isEmpty() || s.sources.last().trimmed() != QLatin1String(")"))
            throw std::logic_error("report statement without its movement source");
        s.sources.removeLast();
        // From the commitment list after ") a," through ") g".
        QStringList lists = linesBetween(report, QStringLiteral(") a,"),
                                         QStringLiteral("where e.codigo_empenho = a.codigo_empenho"));
        // linesBetween keeps its opening line, here the ") a," that closes the report's own
        // source; movementStatement writes ") m," in its place.
        lists.removeFirst();
        s.commitmentsAndGroups = lists;
        return s;
    }();
    return source;
}

// An invalid date becomes a null value. Compared with null, a date condition in SQL is never true,
// so such a bound yields no rows.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Looks each parameter up by name in the query, so the callers set the SQL text first and pass
// names that occur in it.
void bindAll(db::Query &q, const StatementParams &params)
{
    for (const auto &[name, value] : params)
        q.ParamByName(name).setValue(value);
}

} // namespace

// Blocks count from 0 and columns from 1. With a start of 1 March, block 1 and column 3 give 15 +
// 2 = 17 days later, 18 March; the total column of that block starts at 16 March.
QDate CashFlowCell::firstDay(const QDate &dataInicial) const
{
    return dataInicial.addDays(15 * quinzena + (column > 0 ? column - 1 : 0));
}

// For a day column this is the same day as firstDay. For the total it is the block's fifteenth
// day, 30 March for block 1 of a start on 1 March, and it is not cut at the report's end date.
QDate CashFlowCell::lastDay(const QDate &dataInicial) const
{
    return dataInicial.addDays(15 * quinzena + (column > 0 ? column - 1 : 14));
}

// Recognises the element by name, ignoring case, then takes the block from the key row.
// "GrupoData7" with QUINZENA 1 becomes an Origin cell of column 7 in block 1.
std::optional<CashFlowCell> cashFlowCell(const report::DrawKey &key)
{
    for (const ElementLevel &e : kElements) {
        int column = -1;
        // Tested before the prefix, because a name such as "BancoDataTotal" also begins with
        // "BancoData" and its tail is no number.
        if (key.element.compare(QLatin1String(e.total), Qt::CaseInsensitive) == 0) {
            column = 0;
        } else if (key.element.startsWith(QLatin1String(e.prefix), Qt::CaseInsensitive)) {
            bool ok = false;
            const int k = key.element.mid(int(qstrlen(e.prefix))).toInt(&ok);
            // A name that merely shares the prefix, or a number outside the day columns such as
            // "Data16", is not taken as a cell.
            if (!ok || k < 1 || k > 15)
                continue;
            column = k;
        } else {
            continue;
        }
        // Without its block the column cannot be turned into a date, so the text counts as no
        // cell. The test is for the key's presence, as block 0 is a valid value.
        if (!key.row.contains(QStringLiteral("QUINZENA")))
            return std::nullopt;
        CashFlowCell cell;
        cell.level = e.level;
        cell.column = column;
        cell.quinzena = key.row.value(QStringLiteral("QUINZENA")).toInt();
        cell.row = key.row;
        cell.firstRow = key.firstRow;
        return cell;
    }
    return std::nullopt;
}

// Wraps the report's own union as m and joins it to the report's commitment list e and group list
// g, then narrows the rows to the cell's days and to the keys of its level. The outer select turns
// the aliases into plain fields, which lets explainClosing group the whole text as a subquery.
BoundStatement movementStatement(const CashFlowCell &cell, const ReportParameters &p)
{
    // A bank or closing cell would fall through the switch below without a key condition and list
    // the movements of every type.
    if (!cell.isMovement())
        throw std::logic_error("movementStatement: not a movement cell");
    const MovementSource &src = movementSource();
    QStringList sql;
    // The sign is put on in the last column: a movement of tipo 'C' with valor 250 lists as 250,
    // one of another tipo as -250, so the list adds up to a net amount.
    sql << QStringLiteral("select *") << QStringLiteral("  from (select m.data data,")
        << QStringLiteral(
               "               (select x.numero_conta || decode(x.digito, null, '', '-' || x.digito) || ' ' "
               "|| x.nome")
        << QStringLiteral("                  from zelto_fin.conta_corrente x")
        << QStringLiteral(
               "                 where x.sequencial_conta_corrente = m.sequencial_conta_corrente) conta,")
        << QStringLiteral("               m.origem origem,")
        << QStringLiteral("               m.documento documento,")
        << QStringLiteral("               m.descricao contrapartida,")
        << QStringLiteral("               g.descricao_tipo tipo,")
        << QStringLiteral("               g.descricao grupo,")
        << QStringLiteral("               e.descricao empenho,")
        << QStringLiteral("               m.codigo_especie_movimento especie,")
        << QStringLiteral("               decode(m.tipo, 'C', m.valor, -m.valor) valor")
        << QStringLiteral("          from (");
    sql += src.sources;
    sql << QStringLiteral("               ) m,");
    sql += src.commitmentsAndGroups;
    // A movement without commitment is joined as commitment 1000000, so it shows up only if the
    // commitment list holds that code. The trunc condition leaves out rows whose date carries a
    // time of day.
    sql << QStringLiteral("         where m.valor > 0")
        << QStringLiteral("           and e.codigo_empenho = nvl(m.codigo_empenho, 1000000)")
        << QStringLiteral("           and g.codigo_grupo_empenho = e.codigo_grupo_empenho")
        << QStringLiteral("           and m.data between :dia_inicial and :dia_final")
        << QStringLiteral("           and m.data = trunc(m.data)");

    BoundStatement s;
    // The pasted SQL still holds the report's own parameters, so these are bound first and the two
    // days of the cell are added to them.
    s.params = relatorioParams(p);
    s.params.append({QStringLiteral("dia_inicial"), dateValue(cell.firstDay(p.dataInicial))});
    s.params.append({QStringLiteral("dia_final"), dateValue(cell.lastDay(p.dataInicial))});
    const auto key = [&](const char *field) { return cell.row.value(QLatin1String(field)); };
    const auto bind = [&](const char *name, const QVariant &v) { s.params.append({QLatin1String(name), v}); };
    // The cell's rows, level by level: what the report's groups break on, or the line's own keys.
    switch (cell.level) {
    case CashFlowCell::Line:
        // The line's keys are plain codes, compared directly; the descriptions at the other levels
        // go through decode, which in Oracle treats two nulls as equal, where "=" would drop the
        // row.
        sql << QStringLiteral("           and m.origem = :origem")
            << QStringLiteral("           and e.codigo_empenho = :codigo_empenho")
            << QStringLiteral("           and g.codigo_grupo_empenho = :codigo_grupo_empenho");
        bind("origem", key("ORIGEM"));
        bind("codigo_empenho", key("CODIGO_EMPENHO"));
        bind("codigo_grupo_empenho", key("CODIGO_GRUPO_EMPENHO"));
        break;
    case CashFlowCell::CommitmentGroup:
        // The groups of one footer run from the first row it adds up to the row that closes it:
        // same description, group codes between theirs (the rows are ordered by group code).
        sql << QStringLiteral("           and m.origem = :origem")
            << QStringLiteral("           and decode(g.descricao_tipo, :descricao_tipo, 1, 0) = 1")
            << QStringLiteral("           and decode(g.descricao, :descricao_grupo, 1, 0) = 1")
            << QStringLiteral(
                   "           and g.codigo_grupo_empenho between :grupo_inicial and :grupo_final");
        bind("origem", key("ORIGEM"));
        bind("descricao_tipo", key("DESCRICAO_TIPO"));
        bind("descricao_grupo", key("DESCRICAO_GRUPO"));
        // The lower bound comes from the first row of the sum and the upper one from the row it
        // was printed with. If these hold group codes 12 and 18, groups 12 to 18 of the same
        // description are listed.
        bind("grupo_inicial", cell.firstRow.value(QStringLiteral("CODIGO_GRUPO_EMPENHO")));
        bind("grupo_final", key("CODIGO_GRUPO_EMPENHO"));
        break;
    case CashFlowCell::Origin:
        sql << QStringLiteral("           and m.origem = :origem")
            << QStringLiteral("           and decode(g.descricao_tipo, :descricao_tipo, 1, 0) = 1");
        bind("origem", key("ORIGEM"));
        bind("descricao_tipo", key("DESCRICAO_TIPO"));
        break;
    case CashFlowCell::Type:
        sql << QStringLiteral("           and decode(g.descricao_tipo, :descricao_tipo, 1, 0) = 1");
        bind("descricao_tipo", key("DESCRICAO_TIPO"));
        break;
    // Not reached by bank or closing cells, which the check at the top has already refused.
    default:
        break;
    }
    sql << QStringLiteral("       ) movimentos");
    s.sql = sql.join(QLatin1Char('\n'));
    return s;
}

// Reads the bank lines directly, not through the report's union, and returns the same field names
// as movementStatement so that one window can show either. The upper date bound is "before
// dia_final + 1": for 10 March it takes in lines at any time of that day.
BoundStatement bankLineStatement(const CashFlowCell &cell, const ReportParameters &p)
{
    // A closing cell is refused too; its make-up comes from explainClosing.
    if (cell.level != CashFlowCell::BankLine && cell.level != CashFlowCell::BankSummary)
        throw std::logic_error("bankLineStatement: not a bank cell");
    // The accounts are those of the balance statement: active, in the cash flow, of the chosen
    // (or every permitted) company.
    QStringList sql{
        QStringLiteral("select *"),
        QStringLiteral("  from (select m.data data,"),
        QStringLiteral(
            "               c.numero_conta || decode(c.digito, null, '', '-' || c.digito) || ' ' || c.nome "
            "conta,"),
        QStringLiteral("               (select h.descricao from zelto_fin.historico_bancario h"),
        QStringLiteral("                 where h.codigo_historico_bancario = m.codigo_historico) origem,"),
        QStringLiteral("               m.documento documento,"),
        QStringLiteral("               m.complemento contrapartida,"),
        QStringLiteral("               '' tipo,"),
        QStringLiteral(
            "               (select g.descricao from zelto_ger.empenho x, zelto_ger.grupo_empenho g"),
        QStringLiteral("                 where x.codigo_empenho = m.codigo_empenho"),
        QStringLiteral("                   and g.codigo_grupo_empenho = x.codigo_grupo_empenho) grupo,"),
        QStringLiteral("               (select x.descricao from zelto_ger.empenho x"),
        QStringLiteral("                 where x.codigo_empenho = m.codigo_empenho) empenho,"),
        QStringLiteral("               s.codigo_especie_movimento especie,"),
        QStringLiteral("               decode(s.tipo, 'C', m.valor, -m.valor) valor"),
        QStringLiteral("          from zelto_fin.movimento_bancario m,"),
        QStringLiteral("               zelto_fin.conta_corrente c,"),
        QStringLiteral("               zelto_fin.especie_movimento s"),
        QStringLiteral("         where c.sequencial_conta_corrente = m.sequencial_conta_corrente"),
        QStringLiteral("           and s.codigo_especie_movimento = m.codigo_especie_movimento"),
        QStringLiteral("           and c.incide_fluxo = 1"),
        QStringLiteral("           and c.ativa = 'S'"),
        QStringLiteral("           and ((:codigo_empresa = 1) and (c.codigo_empresa in (select numero from "
                       "zelto.clausula_in where chave = 1)) or (:codigo_empresa = 0))"),
        QStringLiteral(
            "           and c.codigo_empresa in (select x.codigo_empresa from zelto.empresas_permitidas x)"),
        QStringLiteral("           and m.data >= :dia_inicial"),
        QStringLiteral("           and m.data < :dia_final + 1"),
    };
    BoundStatement s;
    // codigo_empresa occurs twice in the text under one name and is bound once. With 1 the
    // companies listed in clausula_in under chave 1 apply, with 0 that condition lets all through;
    // the permitted companies limit both cases.
    s.params = {
        {QStringLiteral("codigo_empresa"), QVariant(p.codigoEmpresa)},
        {QStringLiteral("dia_inicial"), dateValue(cell.firstDay(p.dataInicial))},
        {QStringLiteral("dia_final"), dateValue(cell.lastDay(p.dataInicial))},
    };
    // The summary skips this condition and so lists the lines of all the accounts selected above.
    // The number is compared with its digit attached, in the form "number-digit", or as the number
    // alone when there is no digit.
    if (cell.level == CashFlowCell::BankLine) {
        // Accounts of the same number and name make one line of the balance statement.
        sql << QStringLiteral(
                   "           and c.numero_conta || decode(c.digito, null, '', '-' || c.digito) = "
                   ":numero_conta")
            << QStringLiteral("           and c.nome = :nome");
        s.params.append({QStringLiteral("numero_conta"), cell.row.value(QStringLiteral("NUMERO_CONTA"))});
        s.params.append({QStringLiteral("nome"), cell.row.value(QStringLiteral("DESCRICAO"))});
    }
    sql << QStringLiteral("       ) lancamentos");
    s.sql = sql.join(QLatin1Char('\n'));
    return s;
}

// Works for both kinds of statement because each names its signed amount VALOR. Rows whose value
// gives no Amount are skipped, and a statement without rows totals zero.
report::Amount statementTotal(const BoundStatement &s)
{
    db::Query q;
    q.setDatabaseName(kAlias);
    q.SQL().setText(s.sql);
    bindAll(q, s.params);
    q.Open();
    report::Amount total;
    for (q.First(); !q.Eof(); q.Next())
        if (const auto a = report::Amount::fromVariant(q.FieldByName(QStringLiteral("VALOR")).AsVariant()))
            total += *a;
    q.Close();
    return total;
}

// Adds the balance statement's column for the cell to the movements of the same days, grouped by
// type. Balances of 1,000 with Entradas of 500 and Saídas of -300 give a total of 1,200.
ClosingExplanation explainClosing(const CashFlowCell &cell, const ReportParameters &p)
{
    ClosingExplanation out;
    // The balance statement has one field per day, DATA_1 to DATA_15, and TOTAL for the block;
    // each row is an account line, so the column is added up over the rows.
    const QString column =
        cell.column > 0 ? QStringLiteral("DATA_%1").arg(cell.column) : QStringLiteral("TOTAL");
    {
        db::Query saldo;
        saldo.setDatabaseName(kAlias);
        saldo.SQL().setText(qSaldoSql());
        bindAll(saldo, saldoParams(p, cell.quinzena));
        saldo.Open();
        for (saldo.First(); !saldo.Eof(); saldo.Next())
            if (const auto a = report::Amount::fromVariant(saldo.FieldByName(column).AsVariant()))
                out.bancos += *a;
    }
    // movementStatement refuses a closing cell, so a copy is passed off as a type cell, the level
    // with the fewest conditions.
    CashFlowCell all = cell;
    all.level = CashFlowCell::Type; // every movement of the day or block, whatever its type
    BoundStatement moves = movementStatement(all, p);
    // Drop the type condition: the make-up lists each type.
    QStringList lines = moves.sql.split(QLatin1Char('\n'));
    // Works by whole lines: movementStatement has to keep the type condition on a line of its own,
    // or other conditions would go with it. The bound value is removed as well, because its name
    // no longer occurs in the text.
    lines.removeIf([](const QString &l) { return l.contains(QLatin1String(":descricao_tipo")); });
    moves.params.removeIf([](const auto &param) { return param.first == QLatin1String("descricao_tipo"); });
    db::Query tipos;
    tipos.setDatabaseName(kAlias);
    tipos.SQL().setText(QStringLiteral("select tipo, sum(valor) valor from (\n") +
                        lines.join(QLatin1Char('\n')) + QStringLiteral("\n) group by tipo"));
    bindAll(tipos, moves.params);
    tipos.Open();
    QList<QPair<QString, report::Amount>> found;
    for (tipos.First(); !tipos.Eof(); tipos.Next())
        found.append({tipos.FieldByName(QStringLiteral("TIPO")).AsString(),
                      report::Amount::fromVariant(tipos.FieldByName(QStringLiteral("VALOR")).AsVariant())
                          .value_or(report::Amount{})});
    // In the report's order of types.
    static const QStringList order{QStringLiteral("Entradas"), QStringLiteral("Saídas"),
                                   QStringLiteral("Não Operacionais"), QStringLiteral("Previsões")};
    // A type that is not in the list gets the rank after the last known one, 4, and such types
    // keep the order in which the query returned them.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        const auto rank = [](const QString &t) {
            const qsizetype i = order.indexOf(t);
            return i < 0 ? order.size() : i;
        };
        return rank(a.first) < rank(b.first);
    });
    out.tipos = found;
    // Starts from the bank balances and adds the signed types, so outflows lower the total without
    // a case of their own.
    out.total = out.bancos;
    for (const auto &t : std::as_const(out.tipos))
        out.total += t.second;
    return out;
}

// Sets which fields are kept as keys, which texts keep them, and what happens when one is picked.
// The texts are looked up among the report's children at this moment, so one created later would
// not be marked.
void installDrillDown(RFluxoCaixaReport &rep, const RFluxoCaixaValues *values)
{
    // Holds what movementStatement binds for any of its levels. Leaving out a field it reads would
    // bind an empty value and the list would no longer match the amount.
    rep.ppRelatorio()->KeyFields = {QStringLiteral("QUINZENA"),
                                    QStringLiteral("ORDEM"),
                                    QStringLiteral("DESCRICAO_TIPO"),
                                    QStringLiteral("ORIGEM"),
                                    QStringLiteral("CODIGO_GRUPO_EMPENHO"),
                                    QStringLiteral("DESCRICAO_GRUPO"),
                                    QStringLiteral("CODIGO_EMPENHO"),
                                    QStringLiteral("DESCRICAO")};
    // NUMERO_CONTA and DESCRICAO identify the account line in bankLineStatement.
    rep.ppBDEPipelineSaldo()->KeyFields = {QStringLiteral("QUINZENA"), QStringLiteral("NUMERO_CONTA"),
                                           QStringLiteral("DESCRICAO")};
    rep.ppBDEPipeline()->KeyFields = {QStringLiteral("QUINZENA")};
    // Only the amounts of day and total columns keep keys: descriptions and dates are nothing to open.
    for (report::TppCustomText *t : rep.findChildren<report::TppCustomText *>()) {
        // Runs the element's name through cashFlowCell, so that marking and opening follow the
        // same rule. Block 0 is put in just to pass the check for QUINZENA; the resulting cell is
        // thrown away.
        report::DrawKey probe;
        probe.element = t->objectName();
        probe.row.insert(QStringLiteral("QUINZENA"), 0);
        t->KeepsKey = cashFlowCell(probe).has_value();
    }
    report::TppReport *ppReport = rep.ppReport();
    // Captures the pointer, not the parameters: they are read from `values` when an amount is
    // picked.
    ppReport->OnDrillDown = [values](const report::DrawKey &key, const QString &text) {
        const std::optional<CashFlowCell> cell = cashFlowCell(key);
        if (!cell)
            return;
        // Lives for one showing, as the preview does.
        std::unique_ptr<TF_MovimentosValor> window(
            ui::Application::instance()->CreateForm<TF_MovimentosValor>());
        // The window is filled before it is shown; ShowModal returns when it closes, and the
        // unique_ptr then deletes it.
        window->Abre(*cell, statementParameters(*values), text);
        window->ShowModal();
    };
}

} // namespace reports
