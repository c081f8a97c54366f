// Independent model of the cash-flow statements: plain loops over the fixture, written from the
// rules of the report rather than from its SQL.

#include "CashFlowFixture.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace cashflow_test {

// Counts whole days from 30 December 1899, so 1 January 1900 gives 2. The results have no
// fraction, which lets the day columns below be matched with plain equality.
double dayNumber(const QDate &d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

namespace {

struct Movement
{
    QString origem;
    Code empenho;
    double data;
    double signedValor;
};

// Rounds to cents, with halves going away from zero.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Scans from the front, so the first of several equal keys wins. The result points into the list
// itself and holds only while that list is unchanged; it is null when no key matches.
template <typename T> const T *findBy(const QList<T> &list, qint64 key, qint64 T::*member)
{
    for (const T &x : list)
        if (x.*member == key)
            return &x;
    return nullptr;
}

const Kind *findKind(const Fixture &f, const QString &code)
{
    for (const Kind &k : f.kinds)
        if (k.code == code)
            return &k;
    return nullptr;
}

// An absent code fails, and so does a code that no commitment flagged 1 carries. The scan goes on
// past an entry with the right code but another flag.
bool cashFlowCommitment(const Fixture &f, Code code)
{
    if (!code)
        return false;
    for (const Commitment &c : f.commitments)
        if (c.code == *code && c.fluxoCaixa == 1)
            return true;
    return false;
}

// Holds references to the fixture and the parameters, so it must not outlive them.
struct Filters
{
    const Fixture &f;
    const Params &p;
    double s, e, b;

    // Both ends of the range count, and the base date is a second upper limit.
    bool dateOk(double d) const { return d >= s && d <= e && d <= b; }
    bool companyOk(qint64 empresa) const
    {
        // Company mode 1 accepts the companies in the scratch list, mode 0 accepts any, and other
        // modes accept none. The permitted list is applied on top in both cases.
        const bool flag = (p.codigoEmpresa == 1 && p.scratch.contains(empresa)) || p.codigoEmpresa == 0;
        return flag && p.permitted.contains(empresa);
    }
    bool localOk(qint64 local) const { return p.empresaLocal == 0 || local == p.empresaLocal; }
    bool kindOk(const QString &code) const
    {
        // An empty kind or "0" switches this filter off.
        return p.especie.isEmpty() || p.especie == QLatin1String("0") || code == p.especie;
    }
};

QString titleOrigin(const QString &code, const QString &fallback)
{
    if (code == QLatin1String("B"))
        return QStringLiteral("Manual");
    if (code == QLatin1String("P"))
        return QStringLiteral("Pagamentos");
    if (code == QLatin1String("R"))
        return QStringLiteral("Recebimentos");
    if (code == QLatin1String("O"))
        return QStringLiteral("Contrapartida");
    if (code == QLatin1String("C"))
        return QStringLiteral("Extrato Bancário");
    return fallback;
}

// The five sources of realized money, amounts > 0 only, signed by the kind's type.
QList<Movement> sources(const Fixture &f, const Params &p)
{
    // The three day numbers must come in the order start, end, base to match the fields s, e, b.
    const Filters flt{f, p, dayNumber(p.inicial), dayNumber(p.final_), dayNumber(p.base)};
    QList<Movement> out;
    // Reads the kind without a null check, so call it only after the kind was found. Any type
    // other than "C" turns the amount negative: 100 becomes -100.
    auto sign = [](const Kind *k, double v) { return k->tipo == QLatin1String("C") ? v : -v; };

    // Bank lines that a payment, receipt or cheque settlement refers to. The first source leaves
    // them out, since the later loops bring in the same money; this holds even when a filter there
    // rejects the document.
    QSet<qint64> settledLines;
    for (const Payment &x : f.payments)
        settledLines.insert(x.movimento);
    for (const Receipt &x : f.receipts)
        settledLines.insert(x.movimento);
    for (const ChequeSettlement &x : f.settlements)
        settledLines.insert(x.movimento);

    // The history's commitment decides whether a line belongs to the cash flow, but the movement
    // carries the line's own commitment, which may be absent. The local filter plays no part here.
    for (const BankLine &m : f.lines) {
        const Kind *k = findKind(f, m.especie);
        const History *h = findBy(f.histories, m.historico, &History::code);
        if (!k || !h || !flt.dateOk(m.data) || !flt.companyOk(m.empresa) || !flt.kindOk(k->code))
            continue;
        if (!cashFlowCommitment(f, h->empenho) || settledLines.contains(m.seq) || m.valor <= 0)
            continue;
        // Plain lines and transfer-like lines both come out as bank-statement movements.
        out.append({QStringLiteral("Extrato Bancário"), m.empenho, m.data, sign(k, m.valor)});
    }

    // Date and kind come from the bank line, company, local and origin from the bill.
    for (const Payment &pg : f.payments) {
        const BankLine *m = findBy(f.lines, pg.movimento, &BankLine::seq);
        const BillPayable *t = findBy(f.billsPayable, pg.titulo, &BillPayable::seq);
        if (!m || !t)
            continue;
        const Kind *k = findKind(f, m->especie);
        if (!k || !flt.dateOk(m->data) || !flt.companyOk(t->empresa) || !flt.localOk(t->local) ||
            !flt.kindOk(k->code) || !cashFlowCommitment(f, t->empenho))
            continue;
        QList<const Allocation *> allocs;
        for (const Allocation &c : f.allocations)
            if (c.titulo == t->seq)
                allocs.append(&c);
        const QString origem = titleOrigin(t->origem, QStringLiteral("Pagamentos"));
        // Without allocations the whole payment becomes one movement with no commitment, which
        // classified() handles apart from the others.
        if (allocs.isEmpty()) {
            if (pg.liquido > 0)
                out.append({origem, std::nullopt, m->data, sign(k, round2(pg.liquido))});
            continue;
        }
        for (const Allocation *c : allocs) {
            // An allocation of 30 on a bill of 120 takes a quarter of the payment, so 50 paid
            // gives 12.50. An allocation without a value takes the whole payment.
            const double share = c->valor ? (*c->valor / t->valor) : 1.0;
            // Each share is rounded by itself, so three equal thirds of 100 give 33.33 each and
            // add up to 99.99. The test for a positive amount comes after rounding and drops
            // shares that round to zero.
            const double v = round2(pg.liquido * share);
            if (v > 0)
                out.append({origem, c->empenho, m->data, sign(k, v)});
        }
    }

    // A receipt is not split: it goes whole to the bill's own commitment.
    for (const Receipt &r : f.receipts) {
        const BankLine *m = findBy(f.lines, r.movimento, &BankLine::seq);
        const BillReceivable *t = findBy(f.billsReceivable, r.titulo, &BillReceivable::seq);
        if (!m || !t)
            continue;
        const Kind *k = findKind(f, m->especie);
        if (!k || !flt.dateOk(m->data) || !flt.companyOk(t->empresa) || !flt.localOk(t->local) ||
            !flt.kindOk(k->code) || !cashFlowCommitment(f, t->empenho) || r.liquido <= 0)
            continue;
        out.append({titleOrigin(t->origem, QStringLiteral("Recebimentos")), t->empenho, m->data,
                    sign(k, r.liquido)});
    }

    // Here the cheque supplies company, local and commitment, and the origin is fixed because no
    // title code is looked up.
    for (const ChequeSettlement &r : f.settlements) {
        const BankLine *m = findBy(f.lines, r.movimento, &BankLine::seq);
        const Cheque *c = findBy(f.cheques, r.cheque, &Cheque::seq);
        if (!m || !c)
            continue;
        const Kind *k = findKind(f, m->especie);
        if (!k || !flt.dateOk(m->data) || !flt.companyOk(c->empresa) || !flt.localOk(c->local) ||
            !flt.kindOk(k->code) || !cashFlowCommitment(f, c->empenho) || r.liquido <= 0)
            continue;
        out.append({QStringLiteral("Recebimentos"), c->empenho, m->data, sign(k, r.liquido)});
    }
    return out;
}

struct Classified
{
    // Zero-based number of the 15-day period, counted from the start date.
    int quinzena;
    // Empty when the group's type is none of R, D and I.
    std::optional<int> ordem;
    QString descricaoTipo, origem;
    qint64 grupo;
    QString descricaoGrupo;
    qint64 empenho;
    QString descricao;
    double data;
    double valor;
};

// Summed per origin, commitment and day; rows without commitment carry the running total of the
// earlier such rows; then classified through the commitment and group lists.
QList<Classified> classified(const Fixture &f, const Params &p)
{
    const double s = dayNumber(p.inicial);
    // The flag in the key keeps an absent commitment apart from a real code 0, as both are stored
    // as 0. The map also puts the rows in a fixed order, whatever the order of the sources.
    std::map<std::tuple<QString, qint64, bool, double>, double> summed;
    for (const Movement &m : sources(f, p))
        summed[{m.origem, m.empenho.value_or(0), m.empenho.has_value(), m.data}] += m.signedValor;

    struct Summed
    {
        QString origem;
        qint64 empenho;
        double data;
        double valor;
    };
    QList<Summed> rows;
    QList<Summed> without;
    for (const auto &[key, v] : summed) {
        const auto &[origem, code, has, data] = key;
        if (has)
            rows.append({origem, code, data, v});
        else
            without.append({origem, 0, data, v});
    }
    // The running total needs day order. Rows of the same day keep the map's order by origin, so
    // the result is repeatable.
    std::stable_sort(without.begin(), without.end(),
                     [](const Summed &a, const Summed &b) { return a.data < b.data; });
    double running = 0;
    // Each row gets the sum of the rows before it, not its own amount: 10, 20 and 5 become 0, 10
    // and 30.
    for (Summed w : without) {
        const double own = w.valor;
        w.empenho = 1000000;
        w.valor = running;
        running += own;
        rows.append(w);
    }

    struct Entry
    {
        qint64 grupo;
        qint64 code;
        QString descricao;
    };
    QList<Entry> commitments;
    for (const Commitment &c : f.commitments)
        if (c.fluxoCaixa == 1)
            commitments.append({c.group, c.code, c.descricao});
    // These fixed entries use one number as both commitment and group, and the group list below
    // has a matching entry for each.
    commitments.append({1000001, 1000001, QStringLiteral("EMPENHO NÃO INFORMADO!")});
    commitments.append({5000000, 5000000, QStringLiteral("CHEQUES PRE-DATADOS A PAGAR")});
    commitments.append({6000000, 6000000, QStringLiteral("CHEQUES PRE-DATADOS A RECEBER")});
    // A second copy of the flagged commitments, shifted by 9000000: code 12 in group 3 becomes
    // 9000012 in group 9000003. The groups are shifted by the same amount below, so the pairs
    // still meet.
    for (const Commitment &c : f.commitments)
        if (c.fluxoCaixa == 1)
            commitments.append({9000000 + c.group, 9000000 + c.code, c.descricao});

    struct GroupEntry
    {
        qint64 code;
        QString descricao;
        std::optional<int> ordem;
        QString tipo;
    };
    QList<GroupEntry> groups;
    // A group of another type stays in the list with no order and an empty type text, so its
    // movements are still reported.
    for (const Group &g : f.groups) {
        std::optional<int> ordem;
        QString tipo;
        if (g.tipo == QLatin1String("R")) {
            ordem = 1;
            tipo = QStringLiteral("Entradas");
        } else if (g.tipo == QLatin1String("D")) {
            ordem = 2;
            tipo = QStringLiteral("Saídas");
        } else if (g.tipo == QLatin1String("I")) {
            ordem = 3;
            tipo = QStringLiteral("Não Operacionais");
        }
        groups.append({g.code, g.descricao, ordem, tipo});
    }
    groups.append({1000001, QStringLiteral("EMPENHO NÃO INFORMADO!"), 2, QStringLiteral("Saídas")});
    groups.append({5000000, QStringLiteral("CHEQUES PRE-DATADOS PAGOS"), 2, QStringLiteral("Saídas")});
    groups.append({6000000, QStringLiteral("CHEQUES PRE-DATADOS PAGOS"), 1, QStringLiteral("Entradas")});
    for (const Group &g : f.groups)
        groups.append({9000000 + g.code, g.descricao, 4, QStringLiteral("Previsões")});

    // Works as an inner join: a row whose commitment or group is not listed disappears, and one
    // that matches several entries comes out several times.
    QList<Classified> out;
    for (const Summed &r : rows)
        for (const Entry &e : commitments) {
            if (e.code != r.empenho)
                continue;
            // Days 0 to 14 after the start fall in period 0, and day 15 opens period 1.
            for (const GroupEntry &g : groups)
                if (g.code == e.grupo)
                    out.append({int(std::floor((r.data - s) / 15.0)), g.ordem, g.tipo, r.origem, g.code,
                                g.descricao, r.empenho, e.descricao, r.data, r.valor});
        }
    return out;
}

double cellsTotal(const Cells &c)
{
    double t = 0;
    for (const auto &v : c)
        t += v.value_or(0);
    return t;
}

} // namespace

QList<ReportRow> expectedReport(const Fixture &f, const Params &p)
{
    const double s = dayNumber(p.inicial);
    QList<ReportRow> out;
    for (const Classified &c : classified(f, p)) {
        // The day is not part of the match, so movements of one period that agree in all labels
        // share a row.
        auto it = std::find_if(out.begin(), out.end(), [&](const ReportRow &r) {
            return r.quinzena == c.quinzena && r.ordem == c.ordem && r.descricaoTipo == c.descricaoTipo &&
                   r.origem == c.origem && r.grupo == c.grupo && r.descricaoGrupo == c.descricaoGrupo &&
                   r.empenho == c.empenho && r.descricao == c.descricao;
        });
        if (it == out.end()) {
            out.append({c.quinzena,
                        c.ordem,
                        c.descricaoTipo,
                        c.origem,
                        c.grupo,
                        c.descricaoGrupo,
                        c.empenho,
                        c.descricao,
                        {},
                        0});
            // Appending may move the list's storage, so the iterator is taken afresh.
            it = out.end() - 1;
        }
        // With a start of 45000, a movement on 45017 is in period 1 and fills cell 2. Cells
        // without a movement stay empty instead of becoming zero.
        for (int k = 0; k < 15; ++k)
            if (c.data == s + 15 * c.quinzena + k)
                it->data[k] = it->data[k].value_or(0) + c.valor;
    }
    // Totals wait until all movements are merged into their rows.
    for (ReportRow &r : out)
        r.total = cellsTotal(r.data);
    std::stable_sort(out.begin(), out.end(), [](const ReportRow &a, const ReportRow &b) {
        // Missing orders sort last, as the database sorts NULLs in ascending order.
        const int oa = a.ordem.value_or(INT32_MAX), ob = b.ordem.value_or(INT32_MAX);
        return std::tie(a.quinzena, oa, a.origem, a.grupo, a.empenho) <
               std::tie(b.quinzena, ob, b.origem, b.grupo, b.empenho);
    });
    return out;
}

// Balance at the start of the day: lines dated on the day itself are left out. With an opening 100
// and a credit of 50 on day 10, day 10 gives 100 and day 11 gives 150. An unknown account gives 0.
double expectedBalance(const Fixture &f, qint64 account, double day)
{
    const Account *a = findBy(f.accounts, account, &Account::seq);
    if (!a)
        return 0;
    double balance = a->saldoInicial;
    for (const BankLine &m : f.lines) {
        if (m.conta != account || m.data >= day)
            continue;
        const Kind *k = findKind(f, m.especie);
        // A line whose kind is not found is subtracted, like a debit.
        balance += (k && k->tipo == QLatin1String("C")) ? m.valor : -m.valor;
    }
    return round2(balance);
}

// Uses the latest quote dated on or before the day. No index, or the home currency, counts as 1;
// an index with no quote yet gives an empty result, which callers must tell apart from zero.
std::optional<double> expectedIndexValue(const Fixture &f, Code index, double day)
{
    if (!index)
        return 1.0;
    const Index *ix = findBy(f.indexes, *index, &Index::code);
    if (ix && ix->homeCurrency)
        return 1.0;
    std::optional<double> best;
    // Lower than any real day number, so the first usable quote is taken. The strict comparison
    // below keeps the first of two quotes for one day.
    double bestDay = -1e18;
    for (const IndexValue &v : f.indexValues)
        if (v.indice == *index && v.data <= day && v.data > bestDay) {
            best = v.valor;
            bestDay = v.data;
        }
    return best;
}

QList<BalanceRow> expectedBalances(const Fixture &f, const Params &p, int quinzena)
{
    const double s = dayNumber(p.inicial), e = dayNumber(p.final_);
    QList<BalanceRow> out;
    // A range of 30 days has e - s = 29, so periods 0 and 1 exist. The test for e < s is needed
    // because the cast truncates towards zero: -5 / 15 becomes 0 and would let period 0 through.
    if (quinzena < 0 || quinzena > int((e - s) / 15) || e < s)
        return out;
    for (const Account &a : f.accounts) {
        if (a.ativa != QLatin1String("S") || a.incideFluxo != 1 ||
            !findBy(f.agencies, a.agencia, &Agency::seq))
            continue;
        const bool flag = (p.codigoEmpresa == 1 && p.scratch.contains(a.empresa)) || p.codigoEmpresa == 0;
        if (!flag || !p.permitted.contains(a.empresa))
            continue;
        const QString numero = a.digito.isEmpty() ? a.numero : a.numero + QLatin1Char('-') + a.digito;
        // Accounts with the same printed number and name share one row, and their balances add up.
        auto it = std::find_if(out.begin(), out.end(), [&](const BalanceRow &r) {
            return r.numeroConta == numero && r.descricao == a.nome;
        });
        if (it == out.end()) {
            out.append({numero, a.nome, quinzena, {}, 0});
            it = out.end() - 1;
        }
        for (int k = 0; k < 15; ++k) {
            const double day = s + 15 * quinzena + k;
            // Without an index value the account adds nothing, and the cell stays empty unless
            // another account fills it.
            const auto index = expectedIndexValue(f, a.indice, day);
            if (index)
                it->data[k] = it->data[k].value_or(0) + expectedBalance(f, a.seq, day) * *index;
        }
    }
    for (BalanceRow &r : out)
        r.total = cellsTotal(r.data);
    std::stable_sort(out.begin(), out.end(),
                     [](const BalanceRow &a, const BalanceRow &b) { return a.descricao < b.descricao; });
    return out;
}

// Each cell is the opening balance of the day plus that day's movements: 100 and -30 give 70.
// There is no row unless the period has both a balance row and a movement.
std::optional<ClosingRow> expectedClosing(const Fixture &f, const Params &p, int quinzena)
{
    const double s = dayNumber(p.inicial);
    const QList<BalanceRow> balances = expectedBalances(f, p, quinzena);
    if (balances.isEmpty())
        return std::nullopt;
    bool anyMovement = false;
    ClosingRow row{quinzena, {}, 0};
    for (const Classified &c : classified(f, p)) {
        if (c.quinzena != quinzena)
            continue;
        // Set for any movement of the period, even if the sums come to zero.
        anyMovement = true;
        for (int k = 0; k < 15; ++k)
            if (c.data == s + 15 * quinzena + k)
                row.data[k] += c.valor;
    }
    if (!anyMovement)
        return std::nullopt;
    // Empty balance cells count as zero here, so the closing row has a number for each day.
    for (const BalanceRow &b : balances)
        for (int k = 0; k < 15; ++k)
            row.data[k] += b.data[k].value_or(0);
    for (double v : row.data)
        row.total += v;
    return row;
}

} // namespace cashflow_test
