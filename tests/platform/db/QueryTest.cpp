/*
 * Tests a query from its statement text to its rows: finding and binding parameters, moving the
 * cursor, typing and formatting fields, and editing in the local cache. The fixture connects one
 * query to a fake database, and script() sets the statement together with the rows it will return.
 * What was sent is read from the engine's log, what came back through the query's fields.
 */
#include "platform/db/Query.h"

#include "FakeDriver.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = std::make_shared<fake::Driver>(&engine);
        database.setDriver(driver);
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.Params().Assign({QStringLiteral("PASSWORD=secret")});
        query.setObjectName(QStringLiteral("Q_Teste"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
    }

    // Sets the statement to `sql` and its canned result.
    void script(const QString &sql, const QList<DriverColumn> &columns, const QList<QVariantList> &rows)
    {
        // Also serves to change statements within a test: a new text closes the query, so it has
        // to be opened again.
        engine.results.insert(sql, fake::table(columns, rows));
        query.SQL().Clear();
        query.SQL().Add(sql);
    }

    // The order matters on destruction: the query goes first, then its connection and driver, and
    // the engine, which the sessions still use as they end, goes last.
    fake::Engine engine;
    std::shared_ptr<fake::Driver> driver;
    Database database;
    Query query;
};

TEST(ParamNames, FoundOutsideLiteralsCommentsAndAssignments)
{
    // Names are listed once, in their first spelling: :a, :B and :A give "a" and "B". Colons in
    // quotes or comments do not count, nor do those of "::" and ":=", and a lone colon names
    // nothing. A doubled quote, as in 'it''s :no', does not end the literal.
    struct Case
    {
        const char *sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :a and b = :B and c = :A", {"a", "B"}},
        {"select ':x', \"a:y\" from t where k = :1", {"1"}},
        {"select 1 from t -- :skipped\nwhere d = :data_inicial", {"data_inicial"}},
        {"select /* :hidden\n :also */ 1 from t where e = :empresa", {"empresa"}},
        {"BEGIN x := :valor; END;", {"valor"}},
        {"select 'it''s :no' from t where f = :f", {"f"}},
        {"select a::int from t", {}},
        {"select 1 from t where a = :", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(parseParamNames(QString::fromUtf8(c.sql)), c.names);
    }
}

TEST_F(QueryTest, NameUsedSeveralTimesTakesOneValueAndIsSentOnce)
{
    script(QStringLiteral("select :empresa E from dual where :EMPRESA > 0"),
           {{QStringLiteral("E"), ColumnKind::Number}}, {{5.0}});
    ASSERT_EQ(query.ParamCount(), 1);
    query.ParamByName(QStringLiteral("Empresa")).setAsInteger(5);
    query.Open();
    ASSERT_EQ(engine.log.size(), 1);
    ASSERT_EQ(engine.log.first().params.size(), 1);
    // Sent under the spelling that came first in the statement, whatever case the lookup used.
    EXPECT_EQ(engine.log.first().params.first().first, QStringLiteral("empresa"));
    EXPECT_EQ(engine.log.first().params.first().second, QVariant(qint64(5)));
}

TEST_F(QueryTest, TypedSettersSendTheirTypes)
{
    query.SQL().Add(QStringLiteral("insert into t values (:s, :i, :f, :d, :dt, :n)"));
    query.ParamByName(QStringLiteral("s")).setAsString(QStringLiteral("abc"));
    query.ParamByName(QStringLiteral("i")).setAsInteger(42);
    query.ParamByName(QStringLiteral("f")).setAsFloat(1.5);
    query.ParamByName(QStringLiteral("d")).setAsDate(QDate(2024, 3, 1));
    query.ParamByName(QStringLiteral("dt")).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
    // Clear() binds a null, which is a value to send; a parameter never set is an error, as the
    // next test shows.
    query.ParamByName(QStringLiteral("n")).Clear();
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), 1);
    const DriverParams sent = engine.log.first().params;
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[0].second.typeId(), QMetaType::QString);
    // Integers travel as 64-bit values even when set from a plain int.
    EXPECT_EQ(sent[1].second.typeId(), QMetaType::LongLong);
    EXPECT_EQ(sent[2].second.typeId(), QMetaType::Double);
    EXPECT_EQ(sent[3].second, QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(sent[4].second, QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 30))));
    EXPECT_TRUE(sent[5].second.isNull());
}

TEST_F(QueryTest, UnboundParameterIsAnErrorNamingIt)
{
    query.SQL().Add(QStringLiteral("delete t where a = :a and b = :b"));
    query.ParamByName(QStringLiteral("a")).setAsInteger(1);
    try {
        query.ExecSQL();
        FAIL() << "an unbound parameter must fail";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("'b'")), -1) << e.what();
    }
    // The check comes before sending, so a half-bound delete never reaches the database.
    EXPECT_TRUE(engine.log.isEmpty());
    EXPECT_THROW(query.ParamByName(QStringLiteral("zzz")), EDatabaseError);
}

TEST_F(QueryTest, SqlLinesAreSentJoinedByLineBreaksAndChangingThemClosesTheQuery)
{
    // The line breaks are needed: joined by blanks, the "--" comment would swallow "from dual". No
    // break follows the last line.
    const QString sql = QStringLiteral("select X -- the value\nfrom dual\n/* Clausula WHERE */");
    engine.results.insert(sql, fake::table({{QStringLiteral("X"), ColumnKind::Number}}, {{1.0}}));
    query.SQL().Add(QStringLiteral("select X -- the value"));
    query.SQL().Add(QStringLiteral("from dual"));
    query.SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    query.Open();
    EXPECT_EQ(engine.log.first().sql, sql);
    EXPECT_TRUE(query.Active());

    // Even an added comment counts as a change, since the open rows would no longer belong to the
    // text.
    query.SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
    EXPECT_FALSE(query.Active());
}

TEST_F(QueryTest, ParameterValuesSurviveAStatementChangeThatKeepsTheirName)
{
    query.SQL().Add(QStringLiteral("delete t where k = :Chave"));
    query.ParamByName(QStringLiteral("chave")).setAsInteger(3);
    // Values are carried over by name without regard to case, so :CHAVE keeps the 3 given to
    // :Chave while the new :z starts unbound.
    query.SQL().setText(QStringLiteral("delete u where k = :CHAVE and z = :z"));
    ASSERT_EQ(query.ParamCount(), 2);
    EXPECT_TRUE(query.ParamByName(QStringLiteral("chave")).Bound());
    EXPECT_FALSE(query.ParamByName(QStringLiteral("z")).Bound());
}

TEST_F(QueryTest, NavigationOverZeroOneAndThreeRows)
{
    // One cursor operation and the position and flags expected right after it.
    struct Step
    {
        const char *op;
        int recNo;
        bool bof, eof;
    };
    // Eof is set by trying to pass the last row, not by reaching it. With three rows the second
    // "next" stands on row 3 with eof false; the third stays on row 3 and sets it. Bof works the
    // same way backwards, but Last() and First() set their flag at once. With no rows the record
    // number is 0 and both flags hold.
    struct Case
    {
        int rows;
        std::vector<Step> steps;
    } cases[] = {
        {0,
         {{"open", 0, true, true},
          {"next", 0, true, true},
          {"last", 0, true, true},
          {"first", 0, true, true}}},
        {1,
         {{"open", 1, true, false},
          {"next", 1, false, true},
          {"prior", 1, true, false},
          {"last", 1, false, true}}},
        {3,
         {{"open", 1, true, false},
          {"next", 2, false, false},
          {"next", 3, false, false},
          {"next", 3, false, true},
          {"prior", 2, false, false},
          {"prior", 1, false, false},
          {"prior", 1, true, false},
          {"last", 3, false, true},
          {"first", 1, true, false},
          {"moveby2", 3, false, false},
          {"recno2", 2, false, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        QList<QVariantList> rows;
        // The rows hold 1, 2, 3, so the field's value must equal the record number and proves that
        // the fields follow the cursor.
        for (int i = 1; i <= c.rows; ++i)
            rows.append(QVariantList{double(i)});
        query.Close();
        script(QStringLiteral("select N from t%1").arg(c.rows), {{QStringLiteral("N"), ColumnKind::Number}},
               rows);
        for (const Step &s : c.steps) {
            const QString op = QString::fromLatin1(s.op);
            SCOPED_TRACE(s.op);
            if (op == "open")
                query.Open();
            else if (op == "next")
                query.Next();
            else if (op == "prior")
                query.Prior();
            else if (op == "first")
                query.First();
            else if (op == "last")
                query.Last();
            else if (op == "moveby2")
                query.MoveBy(2);
            else if (op == "recno2")
                query.setRecNo(2);
            EXPECT_EQ(query.RecNo(), s.recNo);
            EXPECT_EQ(query.Bof(), s.bof);
            EXPECT_EQ(query.Eof(), s.eof);
            EXPECT_EQ(query.RecordCount(), c.rows);
            // An empty result has no current row to read.
            if (s.recNo > 0) {
                EXPECT_EQ(query.FieldByName(QStringLiteral("n")).AsInteger(), s.recNo);
            }
        }
    }
}

TEST_F(QueryTest, ClosedQueryRefusesRowAccess)
{
    EXPECT_THROW(query.RecordCount(), EDatabaseError);
    EXPECT_THROW(query.FieldByName(QStringLiteral("x")), EDatabaseError);
    // Eof is true on a closed query, so a loop that runs until Eof ends at once, while asking for
    // rows or fields by name raises an error.
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.FieldCount(), 0);
}

TEST_F(QueryTest, FieldsAreTypedFromTheResultAndReadAsEveryType)
{
    const QDateTime when(QDate(2024, 3, 16), QTime(14, 5, 9));
    script(QStringLiteral("select ..."),
           {{QStringLiteral("VALOR"), ColumnKind::Number},
            {QStringLiteral("NOME"), ColumnKind::Text},
            {QStringLiteral("DATA"), ColumnKind::Date},
            {QStringLiteral("LOGO"), ColumnKind::Blob},
            {QStringLiteral("VAZIO"), ColumnKind::Number}},
           {{2.5, QStringLiteral("Ação"), when, QByteArray("BM"), QVariant()}});
    query.Open();
    ASSERT_EQ(query.FieldCount(), 5);

    Field &valor = query.FieldByName(QStringLiteral("valor"));
    EXPECT_EQ(valor.DataType(), FieldType::Float);
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 2.5);
    EXPECT_EQ(valor.AsInteger(), 2); // half to even
    Field &nome = query.Fields(1);
    EXPECT_EQ(nome.DataType(), FieldType::String);
    EXPECT_EQ(nome.AsString(), QStringLiteral("Ação"));
    // Text that is no number raises an error instead of reading as 0.
    EXPECT_THROW(nome.AsInteger(), EDatabaseError);
    Field &data = query.FieldByName(QStringLiteral("Data"));
    EXPECT_EQ(data.DataType(), FieldType::DateTime);
    EXPECT_EQ(data.AsDateTime(), when);
    EXPECT_EQ(data.AsString(), QStringLiteral("16/03/2024 14:05:09"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("LOGO")).AsBytes(), QByteArray("BM"));
    Field &vazio = query.FieldByName(QStringLiteral("VAZIO"));
    // A null is readable as each of these types: empty text, 0 and an invalid date. IsNull() is
    // what tells it from a real 0.
    EXPECT_TRUE(vazio.IsNull());
    EXPECT_EQ(vazio.AsString(), QString());
    EXPECT_EQ(vazio.AsInteger(), 0);
    EXPECT_FALSE(vazio.AsDateTime().isValid());
    EXPECT_THROW(query.FieldByName(QStringLiteral("missing")), EDatabaseError);
    // FindField() reports a missing column with a null pointer where FieldByName() throws.
    EXPECT_EQ(query.FindField(QStringLiteral("missing")), nullptr);
}

TEST_F(QueryTest, NumbersAndDatesAsTextFollowTheFormatSettings)
{
    // The format settings are shared by the whole process, so the old separator is put back at the
    // end for the tests that follow.
    const QChar saved = formatSettings().decimalSeparator;
    formatSettings().decimalSeparator = QLatin1Char(',');
    // 0.1 + 0.2 is 0.30000000000000004 as a double; expecting "0,3" shows that the text is rounded
    // to fewer digits than the value holds. Whole numbers get no separator, and 1e20 switches to
    // exponent form.
    struct Case
    {
        QVariant value;
        const char *text;
    } cases[] = {
        {1234.5, "1234,5"}, {5.0, "5"}, {0.3, "0,3"}, {-0.125, "-0,125"}, {0.1 + 0.2, "0,3"}, {1e20, "1E+20"},
    };
    QList<QVariantList> rows;
    for (const Case &c : cases)
        rows.append(QVariantList{c.value});
    script(QStringLiteral("select V"), {{QStringLiteral("V"), ColumnKind::Unknown}}, rows);
    query.Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(query.Fields(0).AsString(), QString::fromUtf8(c.text));
        query.Next();
    }
    query.Close();
    // At midnight the text is the date alone; one second later the full time appears.
    script(QStringLiteral("select D"), {{QStringLiteral("D"), ColumnKind::Date}},
           {{QDateTime(QDate(2024, 1, 2), QTime(0, 0))}, {QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1))}});
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("02/01/2024"));
    query.Next();
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("02/01/2024 00:00:01"));
    formatSettings().decimalSeparator = saved;
}

TEST_F(QueryTest, DuplicateColumnNamesGetASuffix)
{
    script(QStringLiteral("select a.X, b.X"),
           {{QStringLiteral("X"), ColumnKind::Number}, {QStringLiteral("X"), ColumnKind::Number}},
           {{1.0, 2.0}});
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("X")).AsInteger(), 1);
    // The first column keeps its plain name and the second is reached as X_1, so neither hides the
    // other.
    EXPECT_EQ(query.FieldByName(QStringLiteral("X_1")).AsInteger(), 2);
}

TEST_F(QueryTest, DeclaredFieldTypesOverrideInferenceAndMustBePresent)
{
    script(QStringLiteral("select CODIGO, DIA, NOME"),
           {{QStringLiteral("CODIGO"), ColumnKind::Number},
            {QStringLiteral("DIA"), ColumnKind::Date},
            {QStringLiteral("NOME"), ColumnKind::Text}},
           {{3.0, QDateTime(QDate(2024, 5, 6), QTime(13, 0)), QStringLiteral("x")}});
    // The declaration finds its column without regard to case and turns the driver's 3.0 into a
    // 64-bit integer. The third argument is the display name; without one the column's own name is
    // shown.
    query.declareField(QStringLiteral("codigo"), FieldType::Integer, QStringLiteral("Código"));
    query.declareField(QStringLiteral("DIA"), FieldType::Date);
    query.Open();
    Field &codigo = query.FieldByName(QStringLiteral("CODIGO"));
    EXPECT_EQ(codigo.DataType(), FieldType::Integer);
    EXPECT_EQ(codigo.AsVariant().typeId(), QMetaType::LongLong);
    EXPECT_EQ(codigo.DisplayName(), QStringLiteral("Código"));
    Field &dia = query.FieldByName(QStringLiteral("dia"));
    EXPECT_EQ(dia.DataType(), FieldType::Date);
    // Declaring the column as a date cuts off the 13:00 that the driver delivered.
    EXPECT_EQ(dia.AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).DisplayName(), QStringLiteral("NOME"));

    query.Close();
    // A declared field that the result lacks makes the opening fail, and the query must then stay
    // closed.
    query.declareField(QStringLiteral("FALTANDO"), FieldType::String);
    EXPECT_THROW(query.Open(), EDatabaseError);
    EXPECT_FALSE(query.Active());
}

TEST_F(QueryTest, FieldObjectsStayValidAcrossReopening)
{
    script(QStringLiteral("select V"), {{QStringLiteral("V"), ColumnKind::Number}}, {{1.0}});
    query.Open();
    // Kept across closing and reopening on purpose: callers may hold on to a field, which later
    // reads the new rows.
    Field *before = &query.FieldByName(QStringLiteral("V"));
    query.Close();
    engine.results[QStringLiteral("select V")] =
        fake::table({{QStringLiteral("V"), ColumnKind::Number}}, {{9.0}});
    query.Open();
    EXPECT_EQ(&query.FieldByName(QStringLiteral("V")), before);
    EXPECT_EQ(before->AsInteger(), 9);
}

TEST_F(QueryTest, CachedUpdatesStayLocal)
{
    script(QStringLiteral("select SEL, CODIGO"),
           {{QStringLiteral("SEL"), ColumnKind::Number}, {QStringLiteral("CODIGO"), ColumnKind::Number}},
           {{0.0, 10.0}, {0.0, 20.0}, {0.0, 30.0}});
    query.Open();
    EXPECT_THROW(query.Edit(), EDatabaseError); // read-only without cached updates
    query.Close();
    // Set while the query is closed; the reopened rows can then be changed in memory.
    query.setCachedUpdates(true);
    query.Open();
    // The reference follows the cursor, so the same `sel` reads and writes whichever row is
    // current.
    Field &sel = query.FieldByName(QStringLiteral("SEL"));
    EXPECT_THROW(sel.setAsInteger(1), EDatabaseError); // not in edit state

    query.Edit();
    sel.setAsInteger(1);
    EXPECT_EQ(query.State(), DataSetState::Edit);
    query.Post();
    query.Next();
    query.Edit();
    sel.setAsInteger(1);
    // Drops the change to row 2, while row 1 was posted and row 3 is posted by moving away. That
    // gives the marks 1, 0, 1 below.
    query.Cancel();
    query.Next();
    query.Edit();
    sel.setAsInteger(1);
    query.First(); // moving away posts the edit

    QList<int> marks;
    for (query.First(); !query.Eof(); query.Next())
        marks << sel.AsInteger();
    EXPECT_EQ(marks, QList<int>({1, 0, 1}));
    EXPECT_TRUE(query.UpdatesPending());
    EXPECT_EQ(engine.log.size(), 2); // the two openings; nothing written

    // Takes row and column counted from 0, unlike RecNo(), and needs no Edit() first. This marks
    // the second row.
    query.setCell(1, 0, 1);
    EXPECT_EQ(query.cell(1, 0).toInt(), 1);
    // Takes back posted changes too: every row returns to the value that was fetched.
    query.CancelUpdates();
    marks.clear();
    for (query.First(); !query.Eof(); query.Next())
        marks << sel.AsInteger();
    EXPECT_EQ(marks, QList<int>({0, 0, 0}));

    // Changes the third row and closes without cancelling, so that the reopened query must show
    // the fetched 0 again.
    query.setCell(2, 0, 1);
    query.Close();
    query.Open();
    query.Last();
    EXPECT_EQ(sel.AsInteger(), 0); // the cache went with the closing
}

} // namespace
