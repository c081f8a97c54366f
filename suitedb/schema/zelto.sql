-- Schema zelto: session tables, users, roles, permissions and messages of the suite.

-- Session parameters written by a host program for the library it loads (global temporary).
CREATE TABLE zelto.zelto_session (
  name     VARCHAR2(100) NOT NULL,
  c_value  VARCHAR2(4000),
  n_value  NUMBER
);

-- Members of IN-lists passed from programs to statements (global temporary).
CREATE TABLE zelto.clausula_in (
  chave    NUMBER NOT NULL,
  numero   NUMBER,
  data     DATE,
  caracter VARCHAR2(4000)
);

-- Tables listed here behave as global temporary tables: every session sees only its own rows.
CREATE TABLE zelto.tabela_temporaria (
  esquema  VARCHAR2(30) NOT NULL,
  tabela   VARCHAR2(30) NOT NULL,
  PRIMARY KEY (esquema, tabela)
);
INSERT INTO zelto.tabela_temporaria VALUES ('ZELTO', 'ZELTO_SESSION');
INSERT INTO zelto.tabela_temporaria VALUES ('ZELTO', 'CLAUSULA_IN');
INSERT INTO zelto.tabela_temporaria VALUES ('ZELTO_FIS', 'INCONSISTENCIA_CONTABILIZACAO');

-- Database users. Passwords are stored as PBKDF2-HMAC-SHA256 (hex) with a per-user salt.
CREATE TABLE zelto.usuario (
  nome           VARCHAR2(30)  NOT NULL PRIMARY KEY,
  salt           VARCHAR2(64)  NOT NULL,
  senha_hash     VARCHAR2(128) NOT NULL,
  iteracoes      NUMBER(10)    NOT NULL,
  todas_empresas NUMBER(1)     DEFAULT 0 NOT NULL
);

-- Companies a user without todas_empresas may see.
CREATE TABLE zelto.usuario_empresa (
  nome_usuario   VARCHAR2(30) NOT NULL,
  codigo_empresa NUMBER(5)    NOT NULL,
  PRIMARY KEY (nome_usuario, codigo_empresa)
);

-- Password-protected database roles (SET ROLE ... IDENTIFIED BY ...).
CREATE TABLE zelto.papel (
  nome       VARCHAR2(30)  NOT NULL PRIMARY KEY,
  salt       VARCHAR2(64)  NOT NULL,
  senha_hash VARCHAR2(128) NOT NULL,
  iteracoes  NUMBER(10)    NOT NULL
);

-- The suite's messages for database errors, looked up by zelto.pkg_erro.mensagem_erro.
CREATE TABLE zelto.mensagem_erro (
  codigo_erro NUMBER(6)      NOT NULL PRIMARY KEY,
  mensagem    VARCHAR2(4000) NOT NULL
);
INSERT INTO zelto.mensagem_erro VALUES (1, 'Registro já cadastrado.');
INSERT INTO zelto.mensagem_erro VALUES (1400, 'Campo obrigatório não informado.');
INSERT INTO zelto.mensagem_erro VALUES (1476, 'Divisão por zero.');
INSERT INTO zelto.mensagem_erro VALUES (1722, 'Número inválido.');
INSERT INTO zelto.mensagem_erro VALUES (942, 'Tabela ou visão inexistente.');
INSERT INTO zelto.mensagem_erro VALUES (2292, 'Registro possui dependentes e não pode ser excluído.');
