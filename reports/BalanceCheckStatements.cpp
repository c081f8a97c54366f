#include "reports/BalanceCheckStatements.h"

#include <QStringList>
#include <stdexcept>

namespace reports {

namespace {

// The bank lines with what the report classifies of each. The line [FIVE MOVEMENT SOURCES] stands
// for the report statement's five sources (bank lines, transfers, payments, receipts, cheque
// settlements) and [COMMITMENT AND GROUP LISTS] for its lists `e` and `g`, both taken from the
// report statement's text, so that the two cannot drift apart.
const char kConferenciaFrame[] = R"SQL(
select m.data,
       m.sequencial_movimento_bancario,
       c.numero_conta || decode(c.digito, null, '', '-'||c.digito) numero_conta,
       c.nome nome_conta,
       m.documento,
       h.descricao historico,
       decode(l.listada, null, 0, decode(t.tipo, 'C', m.valor, -m.valor)) valor_banco,
       nvl(k.classificado, 0) classificado,
       case when l.listada is null then 1
            when exists (select 1 from zelto_fin.recebimento_titulo r
                          where r.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                         union all
                         select 1 from zelto_fin.pagamento_titulo p
                          where p.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                         union all
                         select 1 from zelto_fin.movimento_cheque_pre q
                          where q.sequencial_movimento_bancario = m.sequencial_movimento_bancario) then 4
            when m.codigo_empenho is null then 2
            when not exists (select 1 from zelto_ger.empenho x
                              where x.codigo_empenho = h.codigo_empenho and x.fluxo_caixa = 1)
              or not exists (select 1 from zelto_ger.empenho x
                              where x.codigo_empenho = m.codigo_empenho and x.fluxo_caixa = 1) then 3
            else 4
       end motivo
  from zelto_fin.movimento_bancario m,
       zelto_fin.conta_corrente c,
       zelto_fin.historico_bancario h,
       zelto_fin.especie_movimento t,
       (select distinct b.sequencial_conta_corrente, 1 listada
          from zelto_fin.conta_corrente b,
               zelto_fin.agencia a
         where a.sequencial_agencia = b.sequencial_agencia
           and b.incide_fluxo = 1
           and b.ativa = 'S'
           and ((:codigo_empresa = 1)  and (b.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
           and b.codigo_empresa in (select x.codigo_empresa from zelto.empresas_permitidas x)
       ) l,
       (select s.sequencial_movimento_bancario,
               sum(decode(s.tipo, 'C', s.valor, -s.valor)) classificado
          from (
[FIVE MOVEMENT SOURCES]
               ) s,
[COMMITMENT AND GROUP LISTS]
         where s.valor > 0
           and e.codigo_empenho = s.codigo_empenho
           and g.codigo_grupo_empenho = e.codigo_grupo_empenho
         group by s.sequencial_movimento_bancario
       ) k
 where m.data between :data_inicial and :data_final
   and m.data <= :data_base
   and c.sequencial_conta_corrente (+) = m.sequencial_conta_corrente
   and h.codigo_historico_bancario = m.codigo_historico
   and t.codigo_especie_movimento = m.codigo_especie_movimento
   and l.sequencial_conta_corrente (+) = m.sequencial_conta_corrente
   and k.sequencial_movimento_bancario (+) = m.sequencial_movimento_bancario
   and decode(l.listada, null, 0, decode(t.tipo, 'C', m.valor, -m.valor)) <> nvl(k.classificado, 0)
 order by m.data, numero_conta, m.sequencial_movimento_bancario
)SQL";

qsizetype lineIndex(const QStringList &lines, const QString &trimmed, qsizetype from)
{
    for (qsizetype i = from; i < lines.size(); ++i)
        if (lines.at(i).trimmed() == trimmed)
            return i;
    return -1;
}

QString buildConferencia()
{
    const QStringList report = qRelatorioSql().split(QLatin1Char('\n'));
    // The five sources run from the first source's comment to the line before the closing
    // parenthesis that precedes "where valor > 0".
    const qsizetype first = lineIndex(report, QStringLiteral("/* bancário */"), 0);
    const qsizetype where =
        lineIndex(report, QStringLiteral("where valor > 0"), std::max<qsizetype>(first, 0));
    // The lists follow the movement source: from the line after ") a," through the line ") g".
    const qsizetype listsFrom = lineIndex(report, QStringLiteral(") a,"), std::max<qsizetype>(where, 0));
    const qsizetype listsTo = lineIndex(report, QStringLiteral(") g"), std::max<qsizetype>(listsFrom, 0));
    if (first < 0 || where < first + 2 || report.at(where - 1).trimmed() != QLatin1String(")") ||
        listsFrom < 0 || listsTo < listsFrom)
        throw std::logic_error("report statement without its movement sources");
    const QStringList sources = report.mid(first, where - 1 - first);
    const QStringList lists = report.mid(listsFrom + 1, listsTo - listsFrom);

    QStringList out;
    QString frame = QString::fromUtf8(kConferenciaFrame);
    frame = frame.mid(1, frame.size() - 2); // the line breaks after and before the raw literal's ends
    for (const QString &line : frame.split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("[FIVE MOVEMENT SOURCES]"))
            out += sources;
        else if (line.trimmed() == QLatin1String("[COMMITMENT AND GROUP LISTS]"))
            out += lists;
        else
            out += line;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

QString qConferenciaSql()
{
    static const QString text = buildConferencia();
    return text;
}

StatementParams conferenciaParams(const ReportParameters &p)
{
    return relatorioParams(p);
}

} // namespace reports
