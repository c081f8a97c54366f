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
