-- Financial schema: banks, accounts, bank movements, bills payable and receivable, pre-dated
-- cheques and index values. Money is NUMBER(15,2); dates are DATE (days since 1899-12-30).

-- Kinds of movement; tipo 'C' is a credit, any other type a debit.
CREATE TABLE zelto_fin.especie_movimento (
  codigo_especie_movimento VARCHAR2(10) NOT NULL PRIMARY KEY,
  descricao                VARCHAR2(40) NOT NULL,
  tipo                     VARCHAR2(1)  NOT NULL
);

-- Kinds of bill; the codes are the same codes as the kinds of movement.
CREATE TABLE zelto_fin.especie_titulo (
  codigo_especie           VARCHAR2(10) NOT NULL PRIMARY KEY,
  descricao                VARCHAR2(40) NOT NULL
);

-- Currency indexes; moeda_corrente = 1 marks the home currency, whose value is always 1.
CREATE TABLE zelto_fin.indice (
  codigo_indice            INTEGER    PRIMARY KEY,
  sigla                    VARCHAR2(10) NOT NULL,
  descricao                VARCHAR2(40) NOT NULL,
  moeda_corrente           NUMBER(1)    DEFAULT 0 NOT NULL
);

-- Daily index values; a day without a value takes the latest earlier value.
CREATE TABLE zelto_fin.cotacao_indice (
  codigo_indice            NUMBER(5)    NOT NULL,
  data                     DATE         NOT NULL,
  valor                    NUMBER(18,8) NOT NULL,
  PRIMARY KEY (codigo_indice, data)
);

CREATE TABLE zelto_fin.agencia (
  sequencial_agencia       INTEGER   PRIMARY KEY,
  codigo_banco             NUMBER(5)    NOT NULL,
  codigo_agencia           VARCHAR2(10) NOT NULL,
  digito                   VARCHAR2(2),
  nome                     VARCHAR2(40),
  cidade                   VARCHAR2(40),
  uf                       VARCHAR2(2)
);

-- Bank accounts. saldo_inicial is the balance before the account's first movement, in the
-- unit of the account's index. ativa 'S'/'N'; incide_fluxo 1 when the account counts in the
-- cash flow.
CREATE TABLE zelto_fin.conta_corrente (
  sequencial_conta_corrente INTEGER   PRIMARY KEY,
  sequencial_agencia        NUMBER(10)   NOT NULL,
  codigo_empresa            NUMBER(5)    NOT NULL,
  numero_conta              VARCHAR2(40) NOT NULL,
  digito                    VARCHAR2(2),
  nome                      VARCHAR2(70) NOT NULL,
  codigo_indice             NUMBER(5),
  saldo_inicial             NUMBER(15,2) DEFAULT 0 NOT NULL,
  ativa                     VARCHAR2(1)  DEFAULT 'S' NOT NULL,
  incide_fluxo              NUMBER(1)    DEFAULT 1 NOT NULL
);
CREATE INDEX zelto_fin.ix_conta_corrente_empresa ON conta_corrente(codigo_empresa);
CREATE INDEX zelto_fin.ix_conta_corrente_agencia ON conta_corrente(sequencial_agencia);

-- History codes of bank lines. The three flags mark transfers between accounts and histories
-- that generate a counterpart line.
CREATE TABLE zelto_fin.historico_bancario (
  codigo_historico_bancario    INTEGER   PRIMARY KEY,
  descricao                    VARCHAR2(60) NOT NULL,
  codigo_empenho               NUMBER(10),
  transferencia                NUMBER(1) DEFAULT 0 NOT NULL,
  transferencia_automatica     NUMBER(1) DEFAULT 0 NOT NULL,
  gera_movimento_contrapartida NUMBER(1) DEFAULT 0 NOT NULL
);

-- Bank statement lines. origem: 'B' typed by hand, 'C' imported from a bank statement,
-- 'P' payment, 'R' receipt, 'Q' cheque settlement, 'T' transfer. valor is positive; the
-- sign comes from the kind of movement.
CREATE TABLE zelto_fin.movimento_bancario (
  sequencial_movimento_bancario INTEGER   PRIMARY KEY,
  sequencial_conta_corrente     NUMBER(10)   NOT NULL,
  codigo_empresa                NUMBER(5)    NOT NULL,
  codigo_historico              NUMBER(10)   NOT NULL,
  codigo_especie_movimento      VARCHAR2(10) NOT NULL,
  codigo_empenho                NUMBER(10),
  codigo_objeto_custo           NUMBER(10),
  data                          DATE         NOT NULL,
  valor                         NUMBER(15,2) NOT NULL,
  documento                     VARCHAR2(20),
  complemento                   VARCHAR2(100),
  origem                        VARCHAR2(1),
  id_movimento_contrapartida    NUMBER(12)
);
CREATE INDEX zelto_fin.ix_movimento_bancario_data ON movimento_bancario(data);
-- Covers the balance of an account (saldo_anterior), which reads an account's lines in date order.
CREATE INDEX zelto_fin.ix_movimento_bancario_conta ON movimento_bancario(sequencial_conta_corrente, data, codigo_especie_movimento, valor);

CREATE TABLE zelto_fin.cliente (
  codigo_cliente           INTEGER   PRIMARY KEY,
  razao_social             VARCHAR2(60) NOT NULL,
  nome_fantasia            VARCHAR2(40),
  cnpj_cpf                 VARCHAR2(18),
  uf                       VARCHAR2(2)
);

-- Bills payable. origem: 'B' manual, 'P' purchase, 'R' receipt side, 'O' counterpart,
-- 'C' bank statement; valor is the bill's value.
CREATE TABLE zelto_fin.titulo_pagar (
  sequencial_titulo_pagar  INTEGER   PRIMARY KEY,
  codigo_empresa           NUMBER(5)    NOT NULL,
  codigo_empresa_local     NUMBER(5)    NOT NULL,
  codigo_fornecedor        NUMBER(10),
  codigo_empenho           NUMBER(10),
  codigo_especie           VARCHAR2(10),
  numero_titulo            VARCHAR2(20),
  data_emissao             DATE,
  data_vencimento          DATE,
  valor                    NUMBER(15,2) NOT NULL,
  origem                   VARCHAR2(1),
  observacao               VARCHAR2(200)
);

-- Cost allocations of a bill payable; their values add up to the bill's value.
CREATE TABLE zelto_fin.custo_titulo_pagar (
  sequencial_custo_titulo_pagar INTEGER   PRIMARY KEY,
  sequencial_titulo_pagar       NUMBER(12)   NOT NULL,
  codigo_empenho                NUMBER(10),
  codigo_objeto_custo           NUMBER(10),
  valor                         NUMBER(15,2)
);
CREATE INDEX zelto_fin.ix_custo_titulo_pagar_titulo ON custo_titulo_pagar(sequencial_titulo_pagar);

CREATE TABLE zelto_fin.pagamento_titulo (
  sequencial_pagamento          INTEGER   PRIMARY KEY,
  sequencial_titulo_pagar       NUMBER(12)   NOT NULL,
  sequencial_movimento_bancario NUMBER(12),
  data_pagamento                DATE,
  valor_juros                   NUMBER(15,2) DEFAULT 0,
  valor_desconto                NUMBER(15,2) DEFAULT 0,
  valor_liquido                 NUMBER(15,2) NOT NULL
);
CREATE INDEX zelto_fin.ix_pagamento_titulo_movimento ON pagamento_titulo(sequencial_movimento_bancario);
CREATE INDEX zelto_fin.ix_pagamento_titulo_titulo ON pagamento_titulo(sequencial_titulo_pagar);

CREATE TABLE zelto_fin.titulo_receber (
  sequencial_titulo_receber INTEGER   PRIMARY KEY,
  codigo_empresa            NUMBER(5)    NOT NULL,
  codigo_empresa_local      NUMBER(5)    NOT NULL,
  codigo_cliente            NUMBER(10),
  codigo_empenho            NUMBER(10),
  codigo_especie            VARCHAR2(10),
  numero_titulo             VARCHAR2(20),
  data_emissao              DATE,
  data_vencimento           DATE,
  valor                     NUMBER(15,2) NOT NULL,
  origem                    VARCHAR2(1),
  observacao                VARCHAR2(200)
);

CREATE TABLE zelto_fin.recebimento_titulo (
  sequencial_recebimento        INTEGER   PRIMARY KEY,
  sequencial_titulo_receber     NUMBER(12)   NOT NULL,
  sequencial_movimento_bancario NUMBER(12),
  data_recebimento              DATE,
  valor_juros                   NUMBER(15,2) DEFAULT 0,
  valor_desconto                NUMBER(15,2) DEFAULT 0,
  valor_liquido                 NUMBER(15,2) NOT NULL
);
CREATE INDEX zelto_fin.ix_recebimento_titulo_movimento ON recebimento_titulo(sequencial_movimento_bancario);
CREATE INDEX zelto_fin.ix_recebimento_titulo_titulo ON recebimento_titulo(sequencial_titulo_receber);

-- Pre-dated cheques received and their settlements.
CREATE TABLE zelto_fin.cheque_pre (
  sequencial_cheque_pre    INTEGER   PRIMARY KEY,
  codigo_empresa           NUMBER(5)    NOT NULL,
  codigo_empresa_local     NUMBER(5)    NOT NULL,
  codigo_cliente           NUMBER(10),
  codigo_empenho           NUMBER(10),
  numero_cheque            VARCHAR2(20),
  data_bom_para            DATE,
  valor                    NUMBER(15,2) NOT NULL
);

CREATE TABLE zelto_fin.movimento_cheque_pre (
  sequencial_movimento_cheque_pre INTEGER   PRIMARY KEY,
  sequencial_cheque_pre           NUMBER(12)   NOT NULL,
  sequencial_movimento_bancario   NUMBER(12),
  data                            DATE,
  valor_liquido                   NUMBER(15,2) NOT NULL
);
CREATE INDEX zelto_fin.ix_movimento_cheque_pre_movimento ON movimento_cheque_pre(sequencial_movimento_bancario);
CREATE INDEX zelto_fin.ix_movimento_cheque_pre_cheque ON movimento_cheque_pre(sequencial_cheque_pre);
