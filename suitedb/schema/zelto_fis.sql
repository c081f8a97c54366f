-- Schema zelto_fis: companies and the accounting-inconsistency list.

CREATE TABLE zelto_fis.empresa (
  codigo_empresa NUMBER(5)    NOT NULL PRIMARY KEY,
  razao_social   VARCHAR2(60) NOT NULL,
  nome_fantasia  VARCHAR2(60),
  cnpj           VARCHAR2(18),
  uf             CHAR(2),
  logotipo       BLOB
);

-- Errors of the online accounting runs, per user, waiting to be listed.
CREATE TABLE zelto_fis.erro_contabilizacao (
  usuario        VARCHAR2(30)   NOT NULL,
  codigo_empresa NUMBER(5),
  data           DATE,
  chave          VARCHAR2(40),
  especie        VARCHAR2(30),
  documento      VARCHAR2(30),
  descricao_erro VARCHAR2(4000)
);

-- Inconsistencies of the failed accounting run, as listed to the user (global temporary).
CREATE TABLE zelto_fis.inconsistencia_contabilizacao (
  codigo_empresa NUMBER(5),
  data           DATE,
  chave          VARCHAR2(40),
  especie        VARCHAR2(30),
  documento      VARCHAR2(30),
  descricao_erro VARCHAR2(4000)
);
