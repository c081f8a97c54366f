-- Commitment groups and commitments ("empenhos") that classify money movements.
-- grupo_empenho.tipo: 'R' inflows, 'D' outflows, 'I' non-operating; other codes are legal
-- and fall outside those three types.
CREATE TABLE zelto_ger.grupo_empenho (
  codigo_grupo_empenho    INTEGER   PRIMARY KEY,
  descricao               VARCHAR2(40) NOT NULL,
  tipo                    VARCHAR2(1)
);

-- fluxo_caixa = 1 marks the commitments that take part in the cash flow.
CREATE TABLE zelto_ger.empenho (
  codigo_empenho          INTEGER   PRIMARY KEY,
  codigo_grupo_empenho    NUMBER(10)   NOT NULL,
  descricao               VARCHAR2(40) NOT NULL,
  tipo_empenho_financeiro NUMBER(2),
  fluxo_caixa             NUMBER(1)    DEFAULT 0 NOT NULL
);
CREATE INDEX zelto_ger.ix_empenho_grupo ON empenho(codigo_grupo_empenho);
CREATE INDEX zelto_ger.ix_empenho_fluxo ON empenho(fluxo_caixa, codigo_empenho);
