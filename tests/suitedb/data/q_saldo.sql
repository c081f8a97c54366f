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
