/*
 * Answers small questions about the database session and edits two shared tables, each routine
 * through a query object of its own. The local helpers decide how a variant travels: one picks the
 * column of the IN-list table by the value's type, the other turns the value into text for a text
 * parameter. Database errors reach the caller except in the logo look-up, which turns standard
 * exceptions into null. Adding to an IN-list does not empty it first, so a caller that wants a
 * fresh list under a key deletes that key beforehand.
 */
#include "session/SharedRoutines.h"

#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"

#include <stdexcept>

namespace {

const QString alias = QStringLiteral("Data_Base");
const QString marker = QStringLiteral("*BDE*");

/// A query on the shared connection, freed when it goes out of scope (also on failure).
struct SharedQuery
{
    db::Query q;
    explicit SharedQuery(const QStringList &sql)
    {
        // The alias ties the query to the shared connection, so statements run here see the role,
        // company and language settings of that session.
        q.setDatabaseName(alias);
        q.SQL().Assign(sql);
    }
    db::Query *operator->() { return &q; }
};

// Letters outside a to z keep their case: "São" becomes "SãO". The argument is a copy, so the
// caller's string is untouched.
QString upperAsciiOnly(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

enum class MemberColumn { Numero, Data, Caracter, Invalid };

// Chooses by the type stored in the variant, not by its content: the string "12" goes to CARACTER,
// the int 12 to NUMERO. Null and invalid values are sorted out first, so a null int is Invalid
// too.
MemberColumn memberColumn(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return MemberColumn::Invalid;
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return MemberColumn::Numero;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return MemberColumn::Data;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return MemberColumn::Caracter;
    default:
        // Booleans, 64-bit and unsigned integers, signed bytes, characters, lists...
        return MemberColumn::Invalid;
    }
}

/// A value as text in the library's format settings (the database reads it back with its own
/// national-language settings).
QString valueText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return db::formatFloat(value.toDouble());
    case QMetaType::QDate:
        // A plain date is given midnight so that it can pass through the same formatter as a
        // QDateTime.
        return db::formatDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return db::formatDateTime(value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromLocal8Bit(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace

QString NomeEmpresa(double empresa)
{
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    SharedQuery q(
        {QStringLiteral("select RAZAO_SOCIAL NOME from ZELTO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->ParamByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q->Open();
    if (q->IsEmpty())
        return QString();
    return upperAsciiOnly(q->FieldByName(QStringLiteral("NOME")).AsString());
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    // A report without its logo is still a report: every failure here gives "no logo".
    try {
        SharedQuery q({QStringLiteral("SELECT LOGOTIPO FROM ZELTO_FIS.EMPRESA"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = ZELTO.PKG_ZELTO.GET_EMPRESA")});
        q->Open();
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("LOGOTIPO")).IsNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q->FieldByName(QStringLiteral("LOGOTIPO")).AsBytes(), "BMP"))
            return nullptr;
        return image;
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString UsuarioBanco()
{
    // USER is a reserved word in Oracle, so it can serve as a column alias only in quotes.
    SharedQuery q({QStringLiteral("select user \"USER\" from dual")});
    q->Open();
    return q->FieldByName(QStringLiteral("USER")).AsString();
}

QVariant BuscaCampo(const QString &tabela, const QString &campo, const QString &chave,
                    const QString &condicao, const QVariant &valor)
{
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                    QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside condicao from escaping the key test: "A = 1 OR B = 2"
    // without them would also match rows with other keys.
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    SharedQuery q(sql);
    q->ParamByName(QStringLiteral("1")).setAsString(valueText(valor));
    q->Open();
    if (q->IsEmpty())
        return QVariant();
    return q->Fields(0).AsVariant();
}

QVariant EmpresaAtual()
{
    SharedQuery q({QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual")});
    q->Open();
    return QVariant(q->FieldByName(QStringLiteral("EMPRESA")).AsInteger());
}

QDateTime DataServidor()
{
    SharedQuery q({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q->Open();
    const QDateTime now = q->FieldByName(QStringLiteral("Data")).AsDateTime();
    q->Close();
    return now;
}

void ApagaClausulaIn(int chave)
{
    SharedQuery q({QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q->ParamByName(QStringLiteral("Chave")).setAsInteger(chave);
    q->ExecSQL();
}

void GravaClausulaIn(int chave, const QVariant &valor)
{
    // Each text also closes the column list that the INSERT opens: for a number the statement
    // reads "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )".
    QString column;
    switch (memberColumn(valor)) {
    case MemberColumn::Numero:
        column = QStringLiteral("NUMERO ) ");
        break;
    case MemberColumn::Data:
        column = QStringLiteral("DATA )");
        break;
    case MemberColumn::Caracter:
        column = QStringLiteral("CARACTER ) ");
        break;
    case MemberColumn::Invalid:
        throw std::runtime_error(QStringLiteral("Tipo de dado inválido!").toStdString());
    }
    SharedQuery q({QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , "), column,
                   QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q->ParamByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q->ParamByName(QStringLiteral("DADOS")).setAsString(valueText(valor));
    q->ExecSQL();
}

// Works in three steps: read and check every row, delete the rows, then join the lines. A row
// named "*BDE*USER NAME" with the value "X" becomes "USER NAME=X" plus CR LF. Because the checks
// come before the delete, a refused row leaves the table as it was. With no rows the delete still
// runs and the result is empty.
QString LeParametrosSessao()
{
    // In a LIKE pattern the asterisks are ordinary characters and only % is a wildcard here, so
    // the rows found start with the marker itself.
    SharedQuery q(
        {QStringLiteral("select * from zelto.zelto_session where name like '*BDE*%' order by n_value")});
    q->Open();
    QStringList lines;
    for (q->First(); !q->Eof(); q->Next()) {
        QString name = q->FieldByName(QStringLiteral("name")).AsString();
        name.remove(marker, Qt::CaseSensitive);
        const QString value = q->FieldByName(QStringLiteral("c_value")).AsString();
        // The list is one name=value pair per line: a line break inside a row would add or
        // override other parameters, and so would an '=' inside a name (the name ends at the first
        // one). Refused before anything is consumed.
        const auto breaksLine = [](const QString &text) {
            return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
        };
        // Cut at the first line break so that the error text stays on one line: a name "A", line
        // break, "B" is shown as "A".
        const QString shownName = name.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
        if (breaksLine(name) || breaksLine(value))
            throw std::runtime_error(
                QStringLiteral("Session parameter \"%1\" holds a line break in its %2; a parameter is one "
                               "name=value line")
                    .arg(shownName, breaksLine(name) ? QStringLiteral("name") : QStringLiteral("value"))
                    .toStdString());
        if (name.contains(QLatin1Char('=')))
            throw std::runtime_error(
                QStringLiteral("Session parameter \"%1\" holds '=' in its name; a parameter "
                               "is one name=value line")
                    .arg(shownName)
                    .toStdString());
        lines << name + QLatin1Char('=') + value;
    }
    q->SQL().Assign({QStringLiteral("delete zelto.zelto_session where name like '*BDE*%'")});
    q->ExecSQL();
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
