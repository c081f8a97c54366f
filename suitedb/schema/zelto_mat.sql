-- Suppliers.
CREATE TABLE zelto_mat.fornecedor (
  codigo_fornecedor       INTEGER   PRIMARY KEY,
  razao_social            VARCHAR2(60) NOT NULL,
  nome_fantasia           VARCHAR2(40),
  cnpj_cpf                VARCHAR2(18),
  uf                      VARCHAR2(2)
);
