/*
 * Supplies the SQL of the cash-flow report and of its company and kind lookups, along with the
 * named values bound to the report and balance statements. The texts are raw literals trimmed by
 * statementText(); only the closing-balance statement is assembled, by buildSaldoFinal(), from a
 * frame and lines copied out of the report statement, so that both count the same movements. The
 * period is cut into fifteen-day blocks numbered from zero. blockCount() tells how many there are;
 * the report statement returns rows of all blocks in one run, while the two balance statements are
 * run with one block number at a time.
 */
#include "reports/ReportStatements.h"

#include <QStringList>
#include <stdexcept>

namespace reports {

namespace {

// The statement texts are sent to the database exactly as they stand here.

const char kEmpresaLocal[] = R"SQL(
select /*PRG #6237 */ * from(
select codigo_empresa,
       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
from zelto_fis.empresa
where empresa.codigo_empresa IN (select codigo_empresa from zelto.empresas_permitidas)
union all
select 0, '<Todas>' from dual
)order by razao_social
)SQL";

// Reads a single company by its code. The permission test stands beside the code test, so a
// company the user may not see gives no row at all, the same as a code that does not exist. Unlike
// the list above it has no entry 0 for all companies, and it also returns uf.
const char kEmpresa[] = R"SQL(
select /*PROG# 8588*/ * from(
select codigo_empresa,
       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social,
       uf
from zelto_fis.empresa
where empresa.codigo_empresa in (select codigo_empresa from zelto.empresas_permitidas)
     and codigo_empresa = :codigo_empresa)
order by razao_social
)SQL";

// The column names are quoted, so they keep their accents and capitals and the ordering has to
// quote "Empresa" as well. Sorting by that text still follows the company number because '09' pads
// with a zero: code 7 reads " 07 - ..." and comes before " 12 - ...". Permission is asked here row
// by row through the function zelto.permissao_empresa, where the other company statements look in
// zelto.empresas_permitidas.
const char kPesquisaEmpresa[] = R"SQL(
select * from( select e.codigo_empresa "Código", to_char(e.codigo_empresa,'09')||' - '||e.razao_social "Empresa" from zelto_fis.empresa e where zelto.permissao_empresa(e.codigo_empresa) = 1 )order by "Empresa"
)SQL";

// Takes no bound values and sets no order, so the rows arrive in whatever order the database gives
// them.
const char kPesquisaEspecie[] = R"SQL(
SELECT descricao "Descrição", codigo_especie "Código" FROM ZELTO_FIN.especie_titulo
)SQL";

// The innermost union gathers movements from five branches: bank entries other than transfers,
// transfers, payments, receipts and settled cheques. The two bank branches leave out entries
// linked to a payment, a receipt or a cheque; those come in through their own branches and would
// otherwise be summed twice. Only amounts above zero are kept, and tipo gives the sign: plus for
// 'C', minus for anything else. buildSaldoFinal() finds two lines of this text by their wording,
// the one opening the movement source and the join of g to e, so rewording either one breaks the
// closing-balance statement.
const char kRelatorio[] = R"SQL(
select R.*,
       nvl(data_1,0)+nvl(data_2,0)+nvl(data_3,0)+nvl(data_4,0)+nvl(data_5,0)+nvl(data_6,0)+nvl(data_7,0)+nvl(data_8,0)+
       nvl(data_9,0)+nvl(data_10,0)+nvl(data_11,0)+nvl(data_12,0)+nvl(data_13,0)+nvl(data_14,0)+nvl(data_15,0) total,
       :data_inicial p_data_inicial, :data_final p_data_final
from (select *
       from (select '1 - Relatório' quebra,
                     g.ordem,
                     g.descricao_tipo,
                     a.origem,
                     g.codigo_grupo_empenho,
                     g.descricao descricao_grupo,
                     a.codigo_empenho,
                     e.descricao,
                     a.quinzena,
                     sum( decode(data, :data_inicial  + (quinzena * 15)      ,valor)) data_1,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 01),valor)) data_2,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 02),valor)) data_3,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 03),valor)) data_4,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 04),valor)) data_5,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 05),valor)) data_6,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 06),valor)) data_7,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 07),valor)) data_8,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 08),valor)) data_9,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 09),valor)) data_10,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 10),valor)) data_11,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 11),valor)) data_12,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 12),valor)) data_13,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 13),valor)) data_14,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 14),valor)) data_15
             from( -- MOVIMENTO --
                  /* MOVIMENTO NORMAL DO FLUXO */
                  select NVL(trunc((data - (:data_inicial ) ) / 15),trunc((:data_final - (:data_inicial ) ) / 15))  quinzena,
                         origem,
                         nvl(codigo_empenho,1000000) codigo_empenho,
                         data,
                         decode( codigo_empenho, null, nvl( sum(valor) over (partition by codigo_empenho
                         order by data rows between unbounded preceding and 1 preceding), 0) , valor) valor
                    from (select origem,
                                 codigo_empenho,
                                 data,
                                 sum(decode(tipo,'C',valor,-valor)) valor
                           from(
                           /* bancário */
                           select 'Extrato Bancário' origem,

                                  M.sequencial_movimento_bancario,
                                  M.sequencial_conta_corrente,
                                  CASE WHEN M.ORIGEM IN ('B', 'C') THEN H.descricao || ' - ' || M.COMPLEMENTO
                                       ELSE H.DESCRICAO
                                  END descricao,
                                  E.tipo,
                                  M.codigo_empresa,
                                  E.codigo_especie_movimento,
                                  M.documento,
                                  M.data,
                                  M.codigo_empenho,
                                  M.valor,
                                  M.codigo_objeto_custo
                           from zelto_fin.movimento_bancario M,
                                zelto_fin.historico_bancario H,
                                zelto_fin.especie_movimento E
                          where M.data                         between :data_inicial and :data_final
                            and M.data                         <= :data_base
                            and E.codigo_especie_movimento     = M.codigo_especie_movimento
                            and H.codigo_historico_bancario    = M.codigo_historico
                            and ((:codigo_empresa = 1)  and (m.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                            and e.codigo_especie_movimento  = decode(nvl(:especie,'0'), '0', e.codigo_especie_movimento, :especie)
                            and exists (select 1
                                          from zelto_ger.empenho
                                         where empenho.codigo_empenho = h.codigo_empenho
                                           and empenho.fluxo_caixa = 1
                                       )
                            and M.codigo_empresa               IN (select x.codigo_empresa from zelto.empresas_permitidas x)
                            and not exists (select 1 from zelto_fin.recebimento_titulo r
                                             where r.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                                            union all
                                            select 1 from zelto_fin.pagamento_titulo p
                                             where p.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                                            union all
                                            select 1 from zelto_fin.movimento_cheque_pre c
                                             where c.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                                            )
                            and H.transferencia                = 0
                            and H.transferencia_automatica     = 0
                            and H.gera_movimento_contrapartida = 0
                            and M.id_movimento_contrapartida   is null
                          UNION ALL
                           /* transferência */
                           select 'Extrato Bancário' origem,
                                  M.sequencial_movimento_bancario,
                                  M.sequencial_conta_corrente,
                                  H.descricao descricao,
                                  E.tipo,
                                  M.codigo_empresa,
                                  E.codigo_especie_movimento,
                                  M.documento,
                                  M.data,
                                  M.codigo_empenho,
                                  M.valor,
                                  M.codigo_objeto_custo
                           from zelto_fin.movimento_bancario M,
                                zelto_fin.historico_bancario H,
                                zelto_fin.especie_movimento E
                          where M.data                      between :data_inicial and :data_final
                            and M.data                      <= :data_base
                            and E.codigo_especie_movimento  = M.codigo_especie_movimento
                            and H.codigo_historico_bancario = M.codigo_historico
                            and ((:codigo_empresa = 1)  and (m.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                            and e.codigo_especie_movimento  = decode(nvl(:especie,'0'), '0', e.codigo_especie_movimento, :especie)
                            and exists (select 1
                                          from zelto_ger.empenho
                                         where empenho.codigo_empenho = h.codigo_empenho
                                           and empenho.fluxo_caixa = 1
                                       )
                            and M.codigo_empresa            IN (select x.codigo_empresa from zelto.empresas_permitidas x)
                            and not exists (select 1 from zelto_fin.recebimento_titulo r
                                             where r.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                                            union all
                                            select 1 from zelto_fin.pagamento_titulo p
                                             where p.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                                            union all
                                            select 1 from zelto_fin.movimento_cheque_pre c
                                             where c.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                                            )
                            and (H.transferencia = 1 or H.transferencia_automatica = 1 or H.gera_movimento_contrapartida = 1 or M.id_movimento_contrapartida is not null)
                          UNION ALL
                          /* pagamentos */
                          select
                                case t.origem
                                    when 'B' then 'Manual'
                                    when 'P' then 'Pagamentos'
                                    when 'R' then 'Recebimentos'
                                    when 'O' then 'Contrapartida'
                                    when 'C' then 'Extrato Bancário'
                                  else
                                    'Pagamentos'
                                  end origem,
                                M.sequencial_movimento_bancario,
                                M.sequencial_conta_corrente,
                                decode(M.origem,'P',(F.razao_social||' - '||t.observacao),F.razao_social) descricao,
                                E.tipo,
                                T.codigo_empresa,
                                E.codigo_especie_movimento,
                                M.documento,
                                M.data,
                                C.codigo_empenho,
                                ROUND(P.valor_liquido * decode( C.valor, NULL, 1, (((C.valor*100) / T.valor)/100) ), 2) valor,
                                C.codigo_objeto_custo
                           from zelto_fin.pagamento_titulo P,
                                zelto_fin.movimento_bancario M,
                                zelto_fin.custo_titulo_pagar C,
                                zelto_fin.titulo_pagar T,
                                zelto_mat.fornecedor F,
                                zelto_fin.especie_movimento E
                          where M.data                          between :data_inicial and :data_final
                            and M.data                          <= :data_base
                            and E.codigo_especie_movimento      = M.codigo_especie_movimento
                            and M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
                            and T.sequencial_titulo_pagar       = P.sequencial_titulo_pagar
                            and C.sequencial_titulo_pagar(+)    = T.sequencial_titulo_pagar
                            and F.codigo_fornecedor (+)         = T.codigo_fornecedor
                            and ((:codigo_empresa = 1)  and (t.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                            and t.codigo_empresa_local      = decode(:empresa_local,0,t.codigo_empresa_local,:empresa_local)
                            and e.codigo_especie_movimento  = decode(nvl(:especie,'0'), '0', e.codigo_especie_movimento, :especie)
                            and exists (select 1
                                          from zelto_ger.empenho
                                         where empenho.codigo_empenho = T.codigo_empenho
                                           and empenho.fluxo_caixa = 1
                                       )
                            and T.codigo_empresa                IN (select x.codigo_empresa from zelto.empresas_permitidas x)
                          UNION ALL
                          /* recebimentos */
                          select
                                case t.origem
                                    when 'B' then 'Manual'
                                    when 'P' then 'Pagamentos'
                                    when 'R' then 'Recebimentos'
                                    when 'O' then 'Contrapartida'
                                    when 'C' then 'Extrato Bancário'
                                  else
                                    'Recebimentos'
                                  end origem,
                                M.sequencial_movimento_bancario,
                                M.sequencial_conta_corrente,
                                C.razao_social descricao,
                                E.tipo,
                                T.codigo_empresa,
                                E.codigo_especie_movimento,
                                M.documento,
                                M.data,
                                T.codigo_empenho,
                                R.valor_liquido valor,
                                M.codigo_objeto_custo
                           from zelto_fin.recebimento_titulo R,
                                zelto_fin.movimento_bancario M,
                                zelto_fin.titulo_receber T,
                                zelto_fin.cliente C,
                                zelto_fin.especie_movimento E
                          where M.data                          between :data_inicial and :data_final
                            and M.data                          <= :data_base
                            and E.codigo_especie_movimento      = M.codigo_especie_movimento
                            and M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
                            and T.sequencial_titulo_receber     = R.sequencial_titulo_receber
                            and C.codigo_cliente (+)            = T.codigo_cliente
                            and ((:codigo_empresa = 1)  and (t.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                            and t.codigo_empresa_local      = decode(:empresa_local,0,t.codigo_empresa_local,:empresa_local)
                            and e.codigo_especie_movimento  = decode(nvl(:especie,'0'), '0', e.codigo_especie_movimento, :especie)
                            and exists (select 1
                                          from zelto_ger.empenho
                                         where empenho.codigo_empenho = T.codigo_empenho
                                           and empenho.fluxo_caixa = 1
                                       )
                            and T.codigo_empresa                IN (select x.codigo_empresa from zelto.empresas_permitidas x)
                          UNION ALL
                          /* liquidação cheques */
                          select
                                'Recebimentos' origem,
                                M.sequencial_movimento_bancario,
                                M.sequencial_conta_corrente,
                                L.razao_social descricao,
                                E.tipo,
                                C.codigo_empresa,
                                E.codigo_especie_movimento,
                                M.documento,
                                M.data,
                                C.codigo_empenho,
                                R.valor_liquido valor,
                                M.codigo_objeto_custo
                           from zelto_fin.movimento_cheque_pre R,
                                zelto_fin.movimento_bancario M,
                                zelto_fin.cheque_pre C,
                                zelto_fin.cliente L,
                                zelto_fin.especie_movimento E
                          where M.data                          between :data_inicial and :data_final
                            and M.data                          <= :data_base
                            and E.codigo_especie_movimento      = M.codigo_especie_movimento
                            and M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
                            and C.sequencial_cheque_pre         = R.sequencial_cheque_pre
                            and L.codigo_cliente (+)            = C.codigo_cliente
                            and ((:codigo_empresa = 1)  and (c.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                            and c.codigo_empresa_local      = decode(:empresa_local,0,c.codigo_empresa_local,:empresa_local)
                            and e.codigo_especie_movimento  = decode(nvl(:especie,'0'), '0', e.codigo_especie_movimento, :especie)
                            and exists (select 1
                                          from zelto_ger.empenho
                                         where empenho.codigo_empenho = c.codigo_empenho
                                           and empenho.fluxo_caixa = 1
                                       )
                            and C.codigo_empresa                IN (select x.codigo_empresa from zelto.empresas_permitidas x)
                            )
                            where valor > 0
                            group by origem, codigo_empenho, data
                         )
                         -- FIM MOVIMENTO --
                 ) a,
                (select codigo_grupo_empenho, codigo_empenho, descricao, tipo_empenho_financeiro from zelto_ger.empenho  where empenho.fluxo_caixa = 1
                 UNION ALL
                 select 1000001, 1000001, 'EMPENHO NÃO INFORMADO!', 1 from dual
                 UNION ALL
                 select 5000000, 5000000, 'CHEQUES PRE-DATADOS A PAGAR', 1 from dual
                 UNION ALL
                 select 6000000, 6000000, 'CHEQUES PRE-DATADOS A RECEBER', 1 from dual
                 UNION ALL
                 select (9000000+codigo_grupo_empenho), (9000000+codigo_empenho), descricao, tipo_empenho_financeiro from zelto_ger.empenho where empenho.fluxo_caixa = 1
                 ) e,
                (select codigo_grupo_empenho, descricao, decode(tipo,'R',1,'D',2,'I',3) ordem,  DECODE(tipo,'R','Entradas','D','Saídas','I','Não Operacionais') descricao_tipo from zelto_ger.grupo_empenho
                 UNION ALL
                 select 1000001, 'EMPENHO NÃO INFORMADO!', 2, 'Saídas' from dual
                 UNION ALL
                 select 5000000, 'CHEQUES PRE-DATADOS PAGOS', 2, 'Saídas' from dual
                 UNION ALL
                 select 6000000, 'CHEQUES PRE-DATADOS PAGOS', 1, 'Entradas' from dual
                 UNION ALL
                 select (9000000+codigo_grupo_empenho), descricao, 4,  'Previsões' from zelto_ger.grupo_empenho
                 ) g
              where e.codigo_empenho = a.codigo_empenho
                and g.codigo_grupo_empenho = e.codigo_grupo_empenho
              group by a.quinzena,
                       g.descricao_tipo,
                       g.ordem,
                       a.origem,
                       g.codigo_grupo_empenho,
                       g.descricao,
                       a.codigo_empenho,
                       e.descricao
              order by a.quinzena, g.ordem, a.origem, g.codigo_grupo_empenho, a.codigo_empenho
            )
     ) R
  order by quinzena
         , quebra
         , ordem
         , origem
         , codigo_grupo_empenho
         , codigo_empenho
)SQL";

// Gives one row per account number and name for the block :quinzena, each day column being the sum
// of saldo_anterior times valor_indice for that day. The subquery dias generates every day of the
// period, and each account is joined to all of them just to learn which blocks exist. The distinct
// then folds the up to fifteen equal rows of a block into one; without it each balance would be
// added up to fifteen times. In a last block that is cut short, the columns past :data_final are
// still calculated. total adds the daily balances together.
const char kSaldo[] = R"SQL(
select t.*,
       nvl(data_1,0)+nvl(data_2,0)+nvl(data_3,0)+nvl(data_4,0)+nvl(data_5,0)+nvl(data_6,0)+nvl(data_7,0)+nvl(data_8,0)+
       nvl(data_9,0)+nvl(data_10,0)+nvl(data_11,0)+nvl(data_12,0)+nvl(data_13,0)+nvl(data_14,0)+nvl(data_15,0) total
 from (
select numero_conta ,
       nome descricao,
       quinzena,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente,  :data_inicial  + (quinzena * 15)      ) * zelto_fin.valor_indice(codigo_indice,  :data_inicial  + (quinzena * 15)      )) data_1,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 01)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 01))) data_2,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 02)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 02))) data_3,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 03)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 03))) data_4,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 04)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 04))) data_5,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 05)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 05))) data_6,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 06)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 06))) data_7,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 07)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 07))) data_8,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 08)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 08))) data_9,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 09)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 09))) data_10,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 10)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 10))) data_11,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 11)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 11))) data_12,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 12)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 12))) data_13,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 13)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 13))) data_14,
       sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 14)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 14))) data_15

       from (with dias as
              (
                select (e.x + level -1)  dia
                from (select min(:data_inicial) x, max(:data_final) y from dual a) e
                connect by level <= ceil(y-x)+1
              )
             select distinct c.sequencial_conta_corrente,
                     a.codigo_banco,
                     a.codigo_agencia || decode(a.digito, null, '', '-'||a.digito) codigo_agencia,
                     c.numero_conta  || decode(c.digito, null, '',  '-'||c.digito) numero_conta,
                     c.nome,
                     c.codigo_indice,
                     NVL(trunc((d.dia - (:data_inicial ) ) / 15),trunc((:data_final - (:data_inicial ) ) / 15))  quinzena
                from dias d,
                     zelto_fin.conta_corrente c,
                     zelto_fin.agencia a
               where a.sequencial_agencia = c.sequencial_agencia
                 and c.incide_fluxo   = 1
                 and c.ativa          = 'S'
                 and ((:codigo_empresa = 1)  and (c.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                 and c.codigo_empresa in (select x.codigo_empresa from zelto.empresas_permitidas x)
     ) r
  where r.quinzena = :quinzena
  group by quinzena, numero_conta , nome
) t
  order by quinzena, descricao
)SQL";

// The line kMovementSourceMark stands for the movement source of the report statement.
const char kMovementSourceMark[] = "[MOVEMENT SOURCE OF THE REPORT STATEMENT]";
// Adds, day by day, the movement of one block to the balances of the accounts in the same block.
// Both sides are grouped by quinzena and filtered by :quinzena, so the result has at most one row,
// and the join at the end gives none when either side is empty, for example in a block without
// movement. The marker line is not SQL and has to be replaced before the text is sent. What
// replaces it must define the alias a with quinzena, data and valor, since the lines around it use
// them.
const char kSaldoFinalFrame[] = R"SQL(
select saldo.quinzena,
       nvl(saldo.data_1,0) + nvl(movimento.data_1,0) data_1,
       nvl(saldo.data_2,0) + nvl(movimento.data_2,0) data_2,
       nvl(saldo.data_3,0) + nvl(movimento.data_3,0) data_3,
       nvl(saldo.data_4,0) + nvl(movimento.data_4,0) data_4,
       nvl(saldo.data_5,0) + nvl(movimento.data_5,0) data_5,
       nvl(saldo.data_6,0) + nvl(movimento.data_6,0) data_6,
       nvl(saldo.data_7,0) + nvl(movimento.data_7,0) data_7,
       nvl(saldo.data_8,0) + nvl(movimento.data_8,0) data_8,
       nvl(saldo.data_9,0) + nvl(movimento.data_9,0) data_9,
       nvl(saldo.data_10,0) + nvl(movimento.data_10,0) data_10,
       nvl(saldo.data_11,0) + nvl(movimento.data_11,0) data_11,
       nvl(saldo.data_12,0) + nvl(movimento.data_12,0) data_12,
       nvl(saldo.data_13,0) + nvl(movimento.data_13,0) data_13,
       nvl(saldo.data_14,0) + nvl(movimento.data_14,0) data_14,
       nvl(saldo.data_15,0) + nvl(movimento.data_15,0) data_15,
       nvl(saldo.total,0) + nvl(movimento.total,0) total
from (select m.*,  nvl(data_1,0)+nvl(data_2,0)+nvl(data_3,0)+nvl(data_4,0)+nvl(data_5,0)+nvl(data_6,0)+nvl(data_7,0)+nvl(data_8,0)+
       nvl(data_9,0)+nvl(data_10,0)+nvl(data_11,0)+nvl(data_12,0)+nvl(data_13,0)+nvl(data_14,0)+nvl(data_15,0) total
       from (select  a.quinzena,
                     sum( decode(data, :data_inicial  + (quinzena * 15)      ,valor)) data_1,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 01),valor)) data_2,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 02),valor)) data_3,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 03),valor)) data_4,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 04),valor)) data_5,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 05),valor)) data_6,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 06),valor)) data_7,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 07),valor)) data_8,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 08),valor)) data_9,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 09),valor)) data_10,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 10),valor)) data_11,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 11),valor)) data_12,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 12),valor)) data_13,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 13),valor)) data_14,
                     sum( decode(data,(:data_inicial  + (quinzena * 15) + 14),valor)) data_15
             [MOVEMENT SOURCE OF THE REPORT STATEMENT]
              group by a.quinzena
              order by a.quinzena
            ) m where quinzena = :quinzena
     ) movimento ,

    (
     select t.*,
       nvl(data_1,0)+nvl(data_2,0)+nvl(data_3,0)+nvl(data_4,0)+nvl(data_5,0)+nvl(data_6,0)+nvl(data_7,0)+nvl(data_8,0)+
       nvl(data_9,0)+nvl(data_10,0)+nvl(data_11,0)+nvl(data_12,0)+nvl(data_13,0)+nvl(data_14,0)+nvl(data_15,0) total
   from (
  select quinzena,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente,  :data_inicial  + (quinzena * 15)      ) * zelto_fin.valor_indice(codigo_indice,  :data_inicial  + (quinzena * 15)      )) data_1,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 01)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 01))) data_2,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 02)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 02))) data_3,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 03)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 03))) data_4,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 04)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 04))) data_5,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 05)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 05))) data_6,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 06)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 06))) data_7,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 07)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 07))) data_8,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 08)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 08))) data_9,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 09)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 09))) data_10,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 10)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 10))) data_11,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 11)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 11))) data_12,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 12)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 12))) data_13,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 13)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 13))) data_14,
         sum(zelto_fin.saldo_anterior(sequencial_conta_corrente, (:data_inicial  + (quinzena * 15) + 14)) * zelto_fin.valor_indice(codigo_indice, (:data_inicial  + (quinzena * 15) + 14))) data_15

         from (with dias as
                (
                  select (e.x + level -1)  dia
                  from (select min(:data_inicial) x, max(:data_final) y from dual a) e
                  connect by level <= ceil(y-x)+1
                )
               select distinct c.sequencial_conta_corrente,
                       a.codigo_banco,
                       a.codigo_agencia || decode(a.digito, null, '', '-'||a.digito) codigo_agencia,
                       c.numero_conta  || decode(c.digito, null, '',  '-'||c.digito) numero_conta,
                       c.nome,
                       c.codigo_indice,
                       NVL(trunc((d.dia - (:data_inicial ) ) / 15),trunc((:data_final - (:data_inicial ) ) / 15))  quinzena
                  from dias d,
                       zelto_fin.conta_corrente c,
                       zelto_fin.agencia a
                 where a.sequencial_agencia = c.sequencial_agencia
                   and c.incide_fluxo   = 1
                   and c.ativa          = 'S'
                   and ((:codigo_empresa = 1)  and (c.codigo_empresa in (select numero from zelto.clausula_in where chave = 1)) or  (:codigo_empresa = 0))
                   and c.codigo_empresa in (select x.codigo_empresa from zelto.empresas_permitidas x)
       ) r
    where r.quinzena = :quinzena
    group by quinzena ) t
   ) saldo

 where saldo.quinzena = movimento.quinzena
)SQL";

// Turns a raw literal into the text to send. The decoding has to be UTF-8 because the statements
// carry accented captions and column names, such as 'Saídas' and "Código", which end up in the
// result rows and must match what is printed. The conversion makes a new string on each call, so
// the caller may change its copy freely.
QString statementText(const char *raw)
{
    // Drop the line break that follows the opening of each raw literal and the one before its end.
    QString s = QString::fromUtf8(raw);
    // Just one break is taken, and only if it is there: a literal written on a single line passes
    // through unchanged, and blank lines inside a statement stay.
    if (s.startsWith(QLatin1Char('\n')))
        s.remove(0, 1);
    // Looks at the string as it is after the first removal, so a literal holding nothing but one
    // line break becomes empty and is not cut a second time.
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

// Builds the closing-balance statement by putting the movement source of kRelatorio in place of
// the marker line of kSaldoFinalFrame. The source is copied at run time instead of being written
// out twice, so a change to a branch or a filter of the report reaches the closing balance too.
// Without that, the balance could stop agreeing with the lines printed above it.
QString buildSaldoFinal()
{
    // Works line by line because the piece to copy is bounded by whole lines, and because the
    // frame marks its place with a whole line too.
    const QStringList report = statementText(kRelatorio).split(QLatin1Char('\n'));
    // -1 stands for "not found yet" in both indexes. They have to be signed for that, and
    // qsizetype is also the type the list uses for its size.
    qsizetype first = -1;
    qsizetype last = -1;
    // One pass is enough: the closing line is looked for only after the opening one has been met,
    // and the search ends at the first pair.
    for (qsizetype i = 0; i < report.size(); ++i) {
        // Indentation is ignored in the comparison, but the lines that are copied later keep
        // theirs.
        const QString line = report.at(i).trimmed();
        // The comment inside the SQL line is part of what is matched; it tells this "from(" apart
        // from the other subqueries of the statement. The test on first keeps the earliest match
        // if the line should ever occur again.
        if (first < 0 && line == QLatin1String("from( -- MOVIMENTO --"))
            first = i;
        // The range runs past the end of the union up to the join of g, so it takes in the derived
        // tables e and g and both join conditions. Those joins drop movements whose commitment or
        // group has no counterpart, and the closing balance has to drop the same ones as the
        // report. The range stops before "group by" because the frame brings its own, by block
        // alone.
        if (first >= 0 && line == QLatin1String("and g.codigo_grupo_empenho = e.codigo_grupo_empenho")) {
            last = i;
            break;
        }
    }
    // If the opening line is missing, first is still -1; if only the closing line is missing, last
    // is still -1 and so lies below first. Either way the cause is an edit to the constant text,
    // not input or the database, hence a logic_error. Stopping here keeps a statement with a hole
    // in it from being sent.
    if (first < 0 || last < first)
        throw std::logic_error("report statement without its movement source");
    const QStringList source = report.mid(first, last - first + 1);

    // Collects the finished statement in the order of the frame; the frame itself is not altered.
    QStringList out;
    for (const QString &line : statementText(kSaldoFinalFrame).split(QLatin1Char('\n'))) {
        // Adding a list appends all of its lines, adding a string appends one, so the marker line
        // itself never reaches the result. The marker constant and the line in the frame have to
        // be changed together: apart from indentation they are compared in full, and a frame
        // without a matching line passes through here with no error.
        if (line.trimmed() == QLatin1String(kMovementSourceMark))
            out += source;
        else
            out += line;
    }
    // The lines must be joined with line breaks and not with blanks. The copied source holds "--"
    // comments, which run to the end of their line, so on a single line the first of them would
    // swallow the rest of the statement.
    return out.join(QLatin1Char('\n'));
}

// Dates travel without a time of day.
QVariant dateParam(const QDate &d)
{
    // An invalid date becomes a null value and is bound as NULL. In SQL a comparison with NULL is
    // never true, so a missing start, end or base date makes the report's movement filters match
    // nothing instead of widening the period. A bare day also matters for the columns: decode
    // compares a movement's date for equality with the start date plus a number of days, and a
    // time of day on the start date would shift all fifteen of those comparisons.
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

// Needs no bound values. Its extra row 0, '<Todas>', matches the report statement, where an
// :empresa_local of 0 switches that filter off, so the code of the chosen row can be passed on as
// it is. The other rows are limited to permitted companies and show the code in front of the name,
// as in "( 01) ...".
QString qEmpresaLocalSql()
{
    return statementText(kEmpresaLocal);
}
// The text expects :codigo_empresa to be the code of a real company. The report and balance
// statements use the same name for something else, a switch between all companies and a chosen
// list, so a value meant for one must not be reused for the other.
QString qryEmpresaSql()
{
    return statementText(kEmpresa);
}
// Returns the two columns under the names "Código" and "Empresa"; code that reads them by name
// depends on that spelling.
QString pesquisaEmpresaSql()
{
    return statementText(kPesquisaEmpresa);
}
// Returns the description first and the code second, the opposite of the company search above,
// which matters to code that reads the columns by position.
QString pesquisaEspecieSql()
{
    return statementText(kPesquisaEspecie);
}
// Rows are sorted by block, type order, origin, group and commitment. The block is trunc((data -
// data_inicial) / 15), and decode puts the amount into one of fifteen day columns. In a period
// starting on 1 March, a movement of 20 March is 19 days in: that is block 1, whose data_1 is 16
// March, so it lands in data_5. A day without movement stays null in its column; only total counts
// nulls as zero.
QString qRelatorioSql()
{
    return statementText(kRelatorio);
}
// Run it once for each block, with the values of saldoParams(). Accounts count only if they are
// active, marked with incide_fluxo = 1 and belong to a permitted company. Accounts that share both
// number and name are added together into one row.
QString qSaldoSql()
{
    return statementText(kSaldo);
}

// Run it once for each block, with the values of saldoFinalParams(). A caller has to be ready for
// an empty result, as the frame joins balances and movement of the block and needs both.
QString qSaldoFinalSql()
{
    // The text is assembled on the first call and kept, since splitting and searching the long
    // report statement gives the same result each time. C++ initialises a local static once even
    // when several threads arrive together. If buildSaldoFinal() throws, the variable stays
    // uninitialised, the exception reaches the caller and the next call tries again.
    static const QString text = buildSaldoFinal();
    return text;
}

// Fills the six names the report statement uses. A codigoEmpresa of 0 takes all permitted
// companies, and 1 takes those listed in zelto.clausula_in under chave 1, which therefore has to
// be filled before the statement is opened; with any other value the company test fails for every
// row. An especie that is null or '0' admits all kinds. An empresaLocal of 0 admits all local
// companies, and another value narrows the payment, receipt and cheque branches but not the two
// bank branches.
StatementParams relatorioParams(const ReportParameters &p)
{
    // The names are written without the colon and have to match the placeholders in the SQL. Each
    // appears once here although the statement repeats it many times. dataBase is a second upper
    // limit beside dataFinal: with a period to 31 March and a base date of 20 March, movements
    // after the 20th are left out while the blocks still cover the whole period.
    return {
        {QStringLiteral("data_inicial"), dateParam(p.dataInicial)},
        {QStringLiteral("data_final"), dateParam(p.dataFinal)},
        {QStringLiteral("data_base"), dateParam(p.dataBase)},
        {QStringLiteral("codigo_empresa"), QVariant(p.codigoEmpresa)},
        {QStringLiteral("empresa_local"), QVariant(p.empresaLocal)},
        {QStringLiteral("especie"), QVariant(p.especie)},
    };
}

// Leaves out the base date, the local company and the kind because kSaldo has no placeholders for
// them: the balances of the accounts do not depend on those filters. quinzena counts from 0, so
// valid values run from 0 to blockCount() - 1, and a number outside that range matches no block
// and gives no rows.
StatementParams saldoParams(const ReportParameters &p, int quinzena)
{
    return {
        {QStringLiteral("data_inicial"), dateParam(p.dataInicial)},
        {QStringLiteral("data_final"), dateParam(p.dataFinal)},
        {QStringLiteral("codigo_empresa"), QVariant(p.codigoEmpresa)},
        {QStringLiteral("quinzena"), QVariant(quinzena)},
    };
}

StatementParams saldoFinalParams(const ReportParameters &p, int quinzena)
{
    // Starts from the report's values because the copied movement source brings all of the
    // report's placeholders with it. A placeholder added to that source then needs a new entry in
    // relatorioParams() alone, and the closing balance receives it as well.
    StatementParams params = relatorioParams(p);
    // The only name the frame adds to those of the report; it selects the same block on the
    // movement side and on the balance side.
    params.append({QStringLiteral("quinzena"), QVariant(quinzena)});
    return params;
}

// Tells how many blocks the statements number for a period, both end days included. The result has
// to agree with the trunc(... / 15) in the SQL: if the two drifted apart, a caller counting blocks
// here would skip one or ask for one that does not exist.
int blockCount(const QDate &dataInicial, const QDate &dataFinal)
{
    // A missing date or an end before the start yields 0 blocks, so a loop over the blocks does
    // nothing. A period of a single day is valid and continues below.
    if (!dataInicial.isValid() || !dataFinal.isValid() || dataFinal < dataInicial)
        return 0;
    // The division drops the remainder and gives the number of the last block; adding 1 turns it
    // into a count. From 1 to 15 March is 14 days, 14 / 15 = 0, so 1 block; up to 16 March it is
    // 15 days and 2 blocks; up to 31 March it is 30 days and 3 blocks, the last holding just one
    // day. The check above rules out a negative distance, for which the division would round
    // towards zero.
    return int(dataInicial.daysTo(dataFinal) / 15) + 1;
}

} // namespace reports
