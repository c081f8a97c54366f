// Statements whose results Oracle documents, each its own test case: the stand-in must give
// Oracle's answer (or Oracle's error code), whatever SQLite would do on its own.

#include "Fixture.h"

#include <limits>

using namespace suitedb;
using namespace suitedb::test;

namespace {

// One row of kCases, which GivesOraclesAnswer runs as one test. A row takes one of two forms: with
// expected set, the statement must run and render to that text; with expected null, running the
// row must throw an Error that carries oraCode. Rows are filled by position, so a new field
// belongs at the end and needs a default, or the values in the existing rows would land in the
// wrong fields.
struct OracleCase
{
    // PrintTo writes this name in failure messages, and the instantiation uses it as the last part
    // of the test's name. It therefore has to be unique in the table, since gtest refuses to
    // register two parameterised tests with the same name.
    const char *name;  // test name: letters, digits and underscores
    // Runs on the same session just before sql and takes params in its place. In
    // number_scale_rounds_bound the insert binds v = 2.344999, and the select that follows binds
    // nothing and reads 2.34 from a column with two decimals. A row therefore cannot bind values
    // in both statements. A statement that is expected to fail belongs in sql, because the message
    // for a missing error quotes sql and not this field.
    const char *setup; // a statement run first (DML), or nullptr
    // The statement under test, either a query or a DML statement that must be refused. In
    // varchar2_counts_bytes, 'çã' is two characters but four bytes in UTF-8, so a VARCHAR2(2)
    // column rejects it with 12899. The NVARCHAR2(4) column counts characters and accepts the four
    // of 'ação'. The accents are also why the text is converted from UTF-8.
    const char *sql;
    // Values by bind name, without the colon. The C++ type is part of the case: decode_of_binds
    // passes an int 0 and a double 0.0, which must both match the literal 0, and an int 7, which
    // must match '7' as well as 7.0. A default QVariant binds NULL, and a QDate binds a date
    // without a time of day.
    Params params;
    // Columns are joined with '|' and rows with ';', a NULL reads <null>, and the order of rows
    // counts. In lag_lead, "1|<null>|3" says that id 1 has no row before it and that the row two
    // further on is 3; "3|2|0" says that nothing lies two rows after id 3, so the default 0 is
    // given. The test checks the pointer, so an empty string would still mean a result, not an
    // error.
    const char *expected; // rendered rows, or nullptr when oraCode is expected
    // The plain number of the code, without prefix or leading zeros: 937 stands for ORA-00937. It
    // is read only when expected is null. An error row that leaves it out would be compared with
    // 0, so each such row has to name its code.
    int oraCode = 0;
};

// Failures name the case, not its bytes.
void PrintTo(const OracleCase &c, std::ostream *os)
{
    *os << c.name;
}

// Passed as a bind value, because a double can hold an infinity that a numeric literal cannot
// spell. One case uses it in an addition and another stores its negative; both must give 1426, the
// same code as the literal 1e400, which lies beyond the largest double of about 1.8e308. It stands
// before kCases because the rows there read it.
const double kInf = std::numeric_limits<double>::infinity();

// t_n: one row per case that stores values, keyed by id.
const char kTable[] = "CREATE TABLE zelto_fin.t_n (id NUMBER(5), n NUMBER, m NUMBER(15,2), k NUMBER(5), c "
                      "VARCHAR2(2), cc NVARCHAR2(4), d DATE, f CHAR(3))";

// The rows share one database, so those that write to t_n each use an id of their own (1 to 11, 20
// to 22 and 30) and read back by that id. They can then run alone or in another order. A new row
// that stores something needs a free id. The update of t_a is there to be refused; if it went
// through, the changed name would stay in the table for the other rows that read t_a.
const OracleCase kCases[] = {
    // NUMBER is decimal.
    {"add_is_decimal",
     nullptr,
     "select to_char(0.1 + 0.2), case when 0.1 + 0.2 = 0.3 then 'Y' else 'N' end from dual",
     {},
     ".3|Y"},
    {"subtract_money", nullptr, "select to_char(1234.56 - 1234.55) from dual", {}, ".01"},
    {"chains_of_terms_add_exactly",
     nullptr,
     "select to_char(0.1 + 0.2 - 0.3 + 1.05 - 0.05), to_char(1.5 - 0.25 + 2), "
     "to_char(9223372036854775807 + 1 - 1), to_char(0.1 + 0.000000000000001 + 1) from dual",
     {},
     "1|3.25|9223372036854775807|1.100000000000001"},
    {"sums_subtract_exactly",
     nullptr,
     "select to_char(sum(v) - sum(w)) from (select 0.1 v, 0.3 w from dual union all select 0.2, 0 from dual)",
     {},
     "0"},
    {"sum_mixes_whole_numbers_and_decimals_of_several_scales",
     nullptr,
     "select to_char(sum(v)) from (select 0.005 v from dual union all select 1 from dual union all select "
     "2.5 "
     "from dual union all select -0.125 from dual)",
     {},
     "3.38"},
    {"sum_of_a_long_fraction_stays_exact",
     nullptr,
     "select to_char(sum(v)) from (select 0.1 v from dual union all select 0.0000001 from dual union all "
     "select 0.2 from dual)",
     {},
     ".3000001"},
    {"sum_beyond_64_bits_stays_exact",
     nullptr,
     "select to_char(sum(v)) from (select 9000000000000000000 v from dual union all select 0.5 from dual "
     "union all select 9000000000000000000 from dual)",
     {},
     "18000000000000000000.5"},
    {"sliding_sum_takes_values_back_exactly",
     nullptr,
     "select to_char(sum(v) over (order by i rows between 1 preceding and current row)) from (select 1 i, "
     "0.1 "
     "v from dual union all select 2, 0.2 from dual union all select 3, 0.3 from dual union all select 4, "
     "-0.5 from dual) order by i",
     {},
     ".1;.3;.5;-.2"},
    // NULLs add nothing: a frame or group of NULLs only sums to NULL, and a sliding frame that
    // drops its last value goes back to NULL.
    {"sum_of_nulls_is_null_in_groups_and_frames",
     nullptr,
     "select g, sum(v), sum(sum(v)) over (order by g rows between 1 preceding and current row) from (select "
     "1 "
     "g, null v from dual union all select 2, 0.5 from dual union all select 2, null from dual union all "
     "select 3, null from dual union all select 4, null from dual) group by g order by g",
     {},
     "1|<null>|<null>;2|0.5|0.5;3|<null>|0.5;4|<null>|<null>"},
    {"money_arithmetic_is_decimal",
     nullptr,
     "select to_char(19.99 * 3), to_char(0.1 * 3), to_char(1234.56 - 0.07 + 0.005), to_char(-2.5 * 0.2), "
     "to_char(123456789012.34 * 100), to_char(0.000001 * 0.000001) from dual",
     {},
     "59.97|.3|1234.495|-.5|12345678901234|.000000000001"},
    {"money_arithmetic_beyond_fifteen_digits",
     nullptr,
     "select to_char(9999999999999.99 * 1000), to_char(999999999999999 + 0.5) from dual",
     {},
     "9999999999999990|999999999999999.5"},
    {"round_and_trunc_of_decimals",
     nullptr,
     "select round(2.675, 2), round(-2.5), round(2.5), round(-0.125, 2), trunc(-2.57, 1), trunc(7.999, 2), "
     "round(1.5, 4294967298), round(1234.5, -2), round(3, 1) from dual",
     {},
     "2.68|-3|3|-0.13|-2.5|7.99|1.5|1200|3"},
    {"trunc_of_a_quotient",
     nullptr,
     "select trunc(7 / 2), trunc(-7 / 2), trunc(7.5 / 2), to_char(trunc(100000000000000000000 / 3)), "
     "trunc(null / "
     "2) from dual",
     {},
     "3|-3|3|33333333333333333333|<null>"},
    {"trunc_of_a_quotient_by_zero", nullptr, "select trunc(1 / 0) from dual", {}, nullptr, 1476},
    {"mod_of_decimals",
     nullptr,
     "select mod(0.3, 0.1), mod(11, 4), mod(-11, 4), mod(11, 0) from dual",
     {},
     "0|3|-3|11"},
    {"avg_of_three_tenths",
     nullptr,
     "select to_char(avg(v)) from (select 0.1 v from dual union all select 0.1 from dual union all select "
     "0.1 from dual)",
     {},
     ".1"},
    {"third_times_three_is_not_one",
     nullptr,
     "select case when 1/3*3 = 1 then 'Y' else 'N' end from dual",
     {},
     "N"},
    {"third_is_less_than_one",
     nullptr,
     "select case when 1/3 < 1 then 'Y' else 'N' end, case when 2/3 > 0.6 then 'Y' else 'N' end from dual",
     {},
     "Y|Y"},
    {"sixteen_digits_kept",
     nullptr,
     "select to_char(12345678901234.56 + 0.01) from dual",
     {},
     "12345678901234.57"},
    {"wide_product_kept",
     nullptr,
     "select to_char(99999999999 * 99999999999) from dual",
     {},
     "9999999999800000000001"},
    {"thirty_digit_quotient",
     nullptr,
     "select to_char(round(1/3, 30)) from dual",
     {},
     ".333333333333333333333333333333"},
    {"round_documented",
     nullptr,
     "select round(15.193, 1), round(15.193, -1), round(-2.5), round(2.675, 2) from dual",
     {},
     "15.2|20|-3|2.68"},
    {"trunc_documented",
     nullptr,
     "select trunc(15.79, 1), trunc(15.79, -1), trunc(-2.7) from dual",
     {},
     "15.7|10|-2"},
    {"ceil_floor_abs_sign",
     nullptr,
     "select ceil(15.7), floor(15.7), abs(-15), sign(-15), power(3, 2) from dual",
     {},
     "16|15|15|-1|9"},
    {"to_char_rounds_in_decimal",
     nullptr,
     "select to_char(2.675, '9.99'), to_char(-0.005, '0.99') from dual",
     {},
     " 2.68|-0.01"},
    {"text_to_number_exact",
     nullptr,
     "select to_char(to_number('0.1') + to_number('0.2')) from dual",
     {},
     ".3"},
    {"unary_minus", nullptr, "select to_char(-(0.1 + 0.2)), -(-5) from dual", {}, "-.3|5"},
    // Overflow: NUMBER has no infinity.
    {"literal_overflow", nullptr, "select 1e400 from dual", {}, nullptr, 1426},
    {"operation_overflow", nullptr, "select 1e100 * 1e100 from dual", {}, nullptr, 1426},
    {"text_overflow", nullptr, "select to_number('1e400') from dual", {}, nullptr, 1426},
    {"inf_text_is_no_number", nullptr, "select to_number('inf') from dual", {}, nullptr, 1722},
    {"bound_infinity", nullptr, "select :x + 1 from dual", {{"x", kInf}}, nullptr, 1426},
    {"bound_infinity_stored",
     nullptr,
     "insert into zelto_fin.t_n (id, n) values (1, :x)",
     {{"x", -kInf}},
     nullptr,
     1426},
    {"division_by_zero", nullptr, "select 1/0 from dual", {}, nullptr, 1476},
    // Values written into columns that cannot hold them.
    {"varchar2_too_long",
     nullptr,
     "insert into zelto_fin.t_n (id, c) values (2, 'abcdefghijklmn')",
     {},
     nullptr,
     12899},
    {"varchar2_counts_bytes",
     nullptr,
     "insert into zelto_fin.t_n (id, c) values (3, 'çã')",
     {},
     nullptr,
     12899},
    // CHAR: stored padded with blanks; compared blank-padded with another CHAR (a column or a
    // text literal), as it is with a VARCHAR2 value.
    {"char_is_stored_padded",
     "insert into zelto_fin.t_n (id, f) values (20, 'A')",
     "select '[' || f || ']', length(f) from zelto_fin.t_n where id = 20",
     {},
     "[A  ]|3"},
    {"char_equals_a_literal_blank_padded",
     "insert into zelto_fin.t_n (id, f) values (21, 'A')",
     "select count(case when f = 'A' then 1 end), count(case when f = 'A ' then 1 end), count(case when f in "
     "('B', 'A') then 1 end), count(case when f < 'B' then 1 end), count(case when f = 'ABCD' then 1 end) "
     "from zelto_fin.t_n where id = 21",
     {},
     "1|1|1|1|0"},
    {"char_against_a_varchar2_is_not_padded",
     "insert into zelto_fin.t_n (id, f, c) values (22, 'A', 'A')",
     "select count(case when f = c then 1 end), count(case when rtrim(f) = c then 1 end) from zelto_fin.t_n "
     "where id = 22",
     {},
     "0|1"},
    {"two_text_literals_compare_blank_padded",
     nullptr,
     "select count(*) from dual where 'a' = 'a  '",
     {},
     "1"},
    {"nvarchar2_counts_characters",
     "insert into zelto_fin.t_n (id, cc) values (4, 'ação')",
     "select cc from zelto_fin.t_n where id = 4",
     {},
     "ação"},
    {"update_too_long",
     nullptr,
     "update zelto_fin.t_a set nome = 'abcdefghijklmnopqrstuvwxyz' where id = 1",
     {},
     nullptr,
     12899},
    {"number_scale_rounds",
     "insert into zelto_fin.t_n (id, m) values (5, 1.005)",
     "select to_char(m) from zelto_fin.t_n where id = 5",
     {},
     "1.01"},
    {"number_scale_rounds_bound",
     "insert into zelto_fin.t_n (id, m) values (6, :v)",
     "select to_char(m) from zelto_fin.t_n where id = 6",
     {{"v", 2.344999}},
     "2.34"},
    {"number_precision_refused",
     nullptr,
     "insert into zelto_fin.t_n (id, k) values (7, 123456)",
     {},
     nullptr,
     1438},
    {"number_money_precision_refused",
     nullptr,
     "insert into zelto_fin.t_n (id, m) values (8, 1e13)",
     {},
     nullptr,
     1438},
    {"number_whole_rounds",
     "insert into zelto_fin.t_n (id, k) values (9, 1.5)",
     "select k from zelto_fin.t_n where id = 9",
     {},
     "2"},
    {"insert_select_checked",
     nullptr,
     "insert into zelto_fin.t_n (id, c) select 10, 'xyz' from dual",
     {},
     nullptr,
     12899},
    {"wide_number_stored_exactly",
     "insert into zelto_fin.t_n (id, n) values (11, 1/3)",
     "select to_char(round(n, 30)), case when n * 3 = 1 then 'Y' else 'N' end, case when n < 1 then 'Y' else "
     "'N' end "
     "from zelto_fin.t_n where id = 11",
     {},
     ".333333333333333333333333333333|N|Y"},
    // Dates stay within the years 1 to 9999.
    {"date_past_9999", nullptr, "select date '9999-12-31' + 1 from dual", {}, nullptr, 1841},
    {"date_before_year_1", nullptr, "select date '0001-01-01' - 1 from dual", {}, nullptr, 1841},
    {"date_plus_huge", nullptr, "select date '2024-01-01' + 1e100 from dual", {}, nullptr, 1841},
    {"add_months_past_9999", nullptr, "select add_months(date '9999-12-01', 1) from dual", {}, nullptr, 1841},
    {"date_plus_a_third",
     nullptr,
     "select date '2024-01-31' + 1/3, date '2024-03-01' - date '2024-02-28' from dual",
     {},
     "2024-01-31 08:00:00|2"},
    // date + a + b moves the date by a, then by b: each step keeps whole seconds and stays in range.
    {"date_plus_terms_in_turn",
     nullptr,
     "select to_char(date '2024-01-01' + 1/3/86400 + 1/3/86400 + 1/3/86400, 'HH24:MI:SS'), "
     "date '2024-01-01' + 0.5 + 0.25 + 1, date '2024-01-01' + 1 + to_number(null) from dual",
     {},
     "00:00:00|2024-01-02 18:00:00|<null>"},
    {"date_plus_out_of_range_then_back",
     nullptr,
     "select date '9999-12-31' + 1 + (-1) from dual",
     {},
     nullptr,
     1841},
    // The same steps on a bound date without a time of day, and whole days moving it in and out.
    {"bound_date_plus_out_of_range_then_back",
     nullptr,
     "select :d + 1 + (-1) from dual",
     {{"d", QDate(9999, 12, 31)}},
     nullptr,
     1841},
    {"bound_date_plus_whole_days",
     nullptr,
     "select :d + 1 + 30, :d - 1 - 1, :d + 2 + :n, :d + 1 + 0.5 from dual",
     {{"d", QDate(2024, 2, 28)}, {"n", QVariant()}},
     "2024-03-30|2024-02-26|<null>|2024-02-29 12:00:00"},
    {"date_difference_in_hours",
     nullptr,
     "select (to_date('2024-01-01 18:00', 'YYYY-MM-DD HH24:MI') - date '2024-01-01') * 24 from dual",
     {},
     "18"},
    // Statements that fail on Oracle fail here, with Oracle's code.
    {"scalar_subquery_two_rows",
     nullptr,
     "select (select id from zelto_fin.t_a) from dual",
     {},
     nullptr,
     1427},
    {"scalar_subquery_one_row",
     nullptr,
     "select a.id, (select count(*) from zelto_fin.t_b b where b.a_id = a.id), (select nome from "
     "zelto_fin.t_a where id = 9) "
     "from zelto_fin.t_a a order by a.id",
     {},
     "1|2|<null>;2|1|<null>;3|0|<null>;4|0|<null>"},
    {"column_beside_aggregate", nullptr, "select id, count(*) from zelto_fin.t_a", {}, nullptr, 937},
    {"column_not_grouped",
     nullptr,
     "select id, nome, count(*) from zelto_fin.t_a group by id",
     {},
     nullptr,
     979},
    {"grouped_expression",
     nullptr,
     "select trunc(valor), count(*) from zelto_fin.t_a group by trunc(valor) order by 1",
     {},
     "0|1;7|1;10|1;<null>|1"},
    {"case_branches_of_two_types",
     nullptr,
     "select case when 1 = 1 then 1 else 'a' end from dual",
     {},
     nullptr,
     932},
    {"union_columns_of_two_types",
     nullptr,
     "select 1 from dual union select 'a' from dual",
     {},
     nullptr,
     1790},
    {"date_compared_with_number", nullptr, "select 1 from zelto_fin.t_a where dia > 5", {}, nullptr, 932},
    {"outer_join_inside_or",
     nullptr,
     "select 1 from zelto_fin.t_a a, zelto_fin.t_b b where b.a_id(+) = a.id or a.id = 1",
     {},
     nullptr,
     1719},
    {"ambiguous_column", nullptr, "select id from zelto_fin.t_a a, zelto_fin.t_a b", {}, nullptr, 918},
    {"aggregate_in_where", nullptr, "select 1 from zelto_fin.t_a where sum(valor) > 1", {}, nullptr, 934},
    // Dates to a unit, and functions the suite's report SQL uses.
    {"trunc_round_year_documented",
     nullptr,
     "select trunc(date '1992-10-27', 'YEAR'), round(date '1992-10-27', 'YEAR') from dual",
     {},
     "1992-01-01|1993-01-01"},
    {"trunc_to_units",
     nullptr,
     "select trunc(d, 'HH24'), trunc(d, 'MI'), trunc(d, 'Q'), trunc(d, 'IW'), trunc(d) from "
     "(select to_date('2024-05-16 13:47:30', 'YYYY-MM-DD HH24:MI:SS') d from dual)",
     {},
     "2024-05-16 13:00:00|2024-05-16 13:47:00|2024-04-01|2024-05-13|2024-05-16"},
    {"round_month_from_the_16th",
     nullptr,
     "select round(date '2024-05-16', 'MM'), round(date '2024-05-15', 'MONTH') from dual",
     {},
     "2024-06-01|2024-05-01"},
    {"trunc_unknown_format", nullptr, "select trunc(date '2024-05-16', 'XX') from dual", {}, nullptr, 1821},
    // NEXT_DAY: Oracle's example (2001-02-02 was a Friday), the same weekday a week on, the time
    // of day kept, an abbreviation, and a text that names no day.
    {"next_day_documented",
     nullptr,
     "select next_day(date '2001-02-02', 'TUESDAY'), next_day(date '2001-02-02', 'friday'), "
     "to_char(next_day(to_date('2001-02-02 13:45', 'YYYY-MM-DD HH24:MI'), 'MON'), 'YYYY-MM-DD HH24:MI') "
     "from dual",
     {},
     "2001-02-06|2001-02-09|2001-02-05 13:45"},
    {"next_day_not_a_day",
     nullptr,
     "select next_day(date '2001-02-02', 'XYZDAY') from dual",
     {},
     nullptr,
     1846},
    {"months_between_documented",
     nullptr,
     "select round(months_between(date '1995-02-02', date '1995-01-01'), 8) from dual",
     {},
     "1.03225806"},
    {"months_between_last_days",
     nullptr,
     "select months_between(date '2024-02-29', date '2023-11-30') from dual",
     {},
     "3"},
    {"nullif_concat_chr_ascii",
     nullptr,
     "select nullif(1, 1), nullif(1, 2), concat('a', 'b'), chr(65), ascii('A') from dual",
     {},
     "<null>|1|ab|A|65"},
    {"translate_documented",
     nullptr,
     "select translate('SQL*Plus User''s Guide', ' */''', '___') from dual",
     {},
     "SQL_Plus_Users_Guide"},
    {"greatest_in_first_type",
     nullptr,
     "select greatest(2, '10'), greatest('2', 10), least(1, 2, 3) from dual",
     {},
     "10|2|1"},
    {"lag_lead",
     nullptr,
     "select id, lag(id) over (order by id), lead(id, 2, 0) over (order by id) from zelto_fin.t_a order by "
     "id",
     {},
     "1|<null>|3;2|1|4;3|2|0;4|3|0"},
    // TO_CHAR of dates: every element, names in the element's case, FM, quoted text, languages.
    {"to_char_date_names",
     nullptr,
     "select to_char(d, 'DY MON DD YYYY'), to_char(d, 'FMDay, Month DD'), to_char(d, 'Day') from "
     "(select date '2024-05-16' d from dual)",
     {},
     "THU MAY 16 2024|Thursday, May 16|Thursday "},
    {"to_char_date_numbers",
     nullptr,
     "select to_char(d, 'D DDD Q WW IW W'), to_char(d, 'HH:MI AM'), to_char(d, 'HH24\"h\"MI'), to_char(d, "
     "'FMDD/MM/YYYY') from "
     "(select to_date('2024-01-05 13:07', 'YYYY-MM-DD HH24:MI') d from dual)",
     {},
     "6 005 1 01 01 1|01:07 PM|13h07|5/1/2024"},
    {"to_char_date_language",
     nullptr,
     "select to_char(date '2024-05-16', 'DD MON YYYY', 'NLS_DATE_LANGUAGE = SPANISH') from dual",
     {},
     "16 MAY 2024"},
    {"to_char_date_unknown_element",
     nullptr,
     "select to_char(date '2024-05-16', 'DD XX') from dual",
     {},
     nullptr,
     1821},
    {"to_char_number_nls",
     nullptr,
     "select to_char(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual",
     {},
     " 1.234,50"},
    // TO_DATE reads as Oracle reads, with Oracle's code for each fault.
    {"to_date_one_digit_parts",
     nullptr,
     "select to_date('5/3/2024', 'DD/MM/YYYY'), to_date('15/03/24', 'DD/MM/YY') from dual",
     {},
     "2024-03-05|2024-03-15"},
    {"to_date_rr_window",
     nullptr,
     "select to_date('15/03/95', 'DD/MM/RR'), to_date('15/03/24', 'DD/MM/RR') from dual",
     {},
     "1995-03-15|2024-03-15"},
    {"to_date_format_longer_than_input",
     nullptr,
     "select to_date('15/03/2024', 'DD/MM/YYYY HH24:MI:SS') from dual",
     {},
     "2024-03-15"},
    {"to_date_month_name",
     nullptr,
     "select to_date('27-OCT-92 14:05', 'DD-MON-RR HH24:MI') from dual",
     {},
     "1992-10-27 14:05:00"},
    {"to_date_time_after_date_only_format",
     nullptr,
     "select to_date('15/03/2024 10:00', 'DD/MM/YYYY') from dual",
     {},
     nullptr,
     1830},
    {"to_date_day_not_in_month",
     nullptr,
     "select to_date('31/02/2024', 'DD/MM/YYYY') from dual",
     {},
     nullptr,
     1839},
    {"to_date_bad_month", nullptr, "select to_date('15/13/2024', 'DD/MM/YYYY') from dual", {}, nullptr, 1843},
    {"to_date_bad_day", nullptr, "select to_date('32/01/2024', 'DD/MM/YYYY') from dual", {}, nullptr, 1847},
    {"to_date_bad_hour",
     nullptr,
     "select to_date('15/03/2024 25:00', 'DD/MM/YYYY HH24:MI') from dual",
     {},
     nullptr,
     1850},
    {"to_date_non_numeric",
     nullptr,
     "select to_date('xx/03/2024', 'DD/MM/YYYY') from dual",
     {},
     nullptr,
     1858},
    {"to_date_literal_mismatch",
     nullptr,
     "select to_date('2024-03', 'YYYY\"/\"MM') from dual",
     {},
     nullptr,
     1861},
    {"rownum_top_n",
     nullptr,
     "select id from (select id from zelto_fin.t_a order by valor desc nulls last) where rownum <= 2",
     {},
     "1;3"},
    {"rownum_first_row_only",
     nullptr,
     "select count(*) from (select id from zelto_fin.t_a where rownum = 1)",
     {},
     "1"},
    {"rownum_equal_two_is_empty",
     nullptr,
     "select count(*) from (select id from zelto_fin.t_a where rownum = 2)",
     {},
     "0"},
    {"rownum_less_than",
     nullptr,
     "select count(*) from (select id from zelto_fin.t_a where id > 1 and rownum < 3)",
     {},
     "2"},
    {"rownum_in_the_select_list_numbers_rows_before_they_are_sorted",
     nullptr,
     "select rownum r, x from (select 3 x from dual union all select 1 from dual union all select 2 from "
     "dual) "
     "order by x",
     {},
     "2|1;3|2;1|3"},
    {"rownum_in_the_select_list_with_its_limit",
     nullptr,
     "select rownum r, x from (select 3 x from dual union all select 1 from dual union all select 2 from "
     "dual) "
     "where rownum <= 2",
     {},
     "1|3;2|1"},
    {"rownum_numbers_rows_before_distinct",
     nullptr,
     "select distinct rownum r from (select 1 x from dual union all select 1 from dual)",
     {},
     "1;2"},
    // Which rows a ROWNUM limit keeps is the order they are found in, which no query fixes;
    // they are sorted after being kept.
    {"rownum_limit_below_order_by",
     nullptr,
     "select x from (select 1 x from dual union all select 3 from dual union all select 2 from dual) where "
     "rownum <= 5 order by x desc",
     {},
     "3;2;1"},
    {"rownum_limit_below_order_by_keeps_its_count",
     nullptr,
     "select count(*), count(distinct y) from (select x, y from (select 1 x, 'a' y from dual union all "
     "select "
     "3, 'b' from dual union all select 2, 'c' from dual) where rownum <= 2 order by upper(y) desc, 1)",
     {},
     "2|2"},
    {"rownum_limit_below_an_order_not_selected_with_distinct",
     nullptr,
     "select distinct x from (select 1 x, 2 y from dual) where rownum <= 2 order by y",
     {},
     nullptr,
     1791},
    {"rownum_beside_an_aggregate", nullptr, "select rownum, count(*) from dual", {}, nullptr, 937},
    {"exists_over_union_branches",
     nullptr,
     "select x, case when exists (select 1 from dual where x = 1 union all select 1 from dual where x = 2 "
     "union "
     "select 1 from dual where x = 3) then 'y' else 'n' end, case when not exists (select 1 from dual where "
     "x = "
     "1 union all select 1 from dual where x = 2) then 'y' else 'n' end from (select 1 x from dual union all "
     "select 2 from dual union all select 3 from dual union all select 4 from dual) order by x",
     {},
     "1|y|n;2|y|n;3|y|y;4|n|y"},
    {"exists_over_union_branches_of_other_kinds",
     nullptr,
     "select count(*) from dual where exists (select 1 from dual union all select 'x' from dual)",
     {},
     nullptr,
     1790},
    {"decode_of_a_date_column",
     "insert into zelto_fin.t_n (id, d) values (30, date '2024-02-29')",
     "select decode(d, date '2024-02-28', 'a', date '2024-02-29', 'b', 'c'), decode(d, null, 'n', 'x'), "
     "decode(to_date(null), null, 'n', 'x') from zelto_fin.t_n where id = 30",
     {},
     "b|x|n"},
    {"decode_of_number_and_text_columns",
     nullptr,
     "select decode(n, null, 'z', 1, 'one', 'other'), decode(t, 'ab', 'x', null, 'n', 'o') from (select 1 n, "
     "'ab' t from dual union all select null, null from dual union all select 2.5, 'AB' from dual union all "
     "select 1.0, 'ab ' from dual)",
     {},
     "one|x;z|n;other|o;one|o"},
    {"decode_in_first_search_type",
     nullptr,
     "select decode('01', 1, 'y', 'n'), decode(1, '1', 'y', 'n'), decode(1, '01', 'y', 'n'), decode(null, "
     "null, 'y', 'n') from dual",
     {},
     "y|y|n|y"},
    {"decode_of_binds",
     nullptr,
     "select decode(nvl(:e, '0'), '0', 'all', :e), decode(:n, 0, 'zero', 'other'), decode(:m, 0, 'zero', "
     "'other'), decode(:t, '7', 'seven', 'other'), decode(:t, 7.0, 'seven', 'other') from dual",
     {{"e", QVariant()}, {"n", 0}, {"m", 0.0}, {"t", 7}},
     "all|zero|zero|seven|seven"},
    // Aggregates of one-branch CASE and DECODE (a pivot's columns): NULL for the other rows.
    {"aggregates_of_one_branch_pivots",
     nullptr,
     "select sum(decode(x, 1, 10)), sum(decode(x, 9, 10)), count(case when x > 1 then x end), "
     "count(decode(x, 2, to_number(null))), avg(decode(x, 3, 4)), min(decode(x, 2, 'b')), "
     "max(case when x < 3 then x end), sum(decode(x, 1, 10) * 2), sum(nvl(decode(x, 9, 1), 0)), "
     "sum(case when x > 1 then x else 100 end), sum(decode(x, 1, 10, 1)) from (select level x from dual "
     "connect by level <= 3)",
     {},
     "10|<null>|2|0|4|b|2|20|0|105|12"},
    {"one_branch_pivots_grouped_in_having_and_windows",
     nullptr,
     "select mod(x, 2) g, sum(decode(mod(x, 3), 0, x)) s, max(sum(decode(x, 1, 5))) over () w "
     "from (select level x from dual connect by level <= 6) group by mod(x, 2) "
     "having count(case when x > 2 then 1 end) > 1 order by 1",
     {},
     "0|6|5;1|3|5"},
    {"trim_forms_documented",
     nullptr,
     "select trim(leading '0' from '0009872348900'), trim(trailing '0' from '0009872348900'), trim(both '0' "
     "from '0009872348900'), "
     "trim('0' from '00980'), '[' || trim('  x  ') || ']' from dual",
     {},
     "9872348900|00098723489|98723489|98|[x]"},
    {"trim_set_of_two", nullptr, "select trim(leading 'ab' from 'abc') from dual", {}, nullptr, 30001},
    {"extract_from_date",
     nullptr,
     "select extract(year from date '1998-03-07'), extract(month from date '1998-03-07'), "
     "extract(day from date '1998-03-07') from dual",
     {},
     "1998|3|7"},
    {"extract_hour_from_date",
     nullptr,
     "select extract(hour from date '1998-03-07') from dual",
     {},
     nullptr,
     30076},
    {"to_number_with_model",
     nullptr,
     "select to_char(to_number('1,234.50', '9,999.99')), to_number('1.234,5', '9G999D9', "
     "'NLS_NUMERIC_CHARACTERS = '',.''') from dual",
     {},
     "1234.5|1234.5"},
    {"to_number_beyond_model", nullptr, "select to_number('12345', '999') from dual", {}, nullptr, 1722},
};

// Holds one database and one session for the whole table, unlike a fixture that builds them for
// each test. What a row changes stays for the rows after it, both the data and the session's
// settings. A row that ran ZELTO.SET_NLS_PARAMETERS, for instance, would turn the decimal point
// into a comma in later results, and texts such as ".3" or "1234.5" would no longer match.
class OracleCases : public ::testing::TestWithParam<OracleCase>
{
protected:
    // gtest calls this once, before the first row runs and before a fixture object exists, so it
    // is static and can reach only static members. It builds in order of need: the database, the
    // extra table in it, then the session through which the rows are run.
    static void SetUpTestSuite()
    {
        // This database brings t_a and t_b, which kTable does not create. The expected texts
        // depend on their rows: scalar_subquery_one_row, for example, needs ids 1 to 4 in t_a,
        // with two rows of t_b for id 1, one for id 2 and none for 3 and 4. A change to that data
        // has to be followed here.
        s_db = makeFixtureDatabase();
        // The column sizes in kTable are part of the expected answers. NUMBER(15,2) leaves 13
        // digits before the decimal point, so 1e13 with its 14 digits is refused with 1438, and
        // NUMBER(5) refuses 123456 in the same way. CHAR(3) is why 'A' reads back with two blanks
        // and a length of 3. The text is plain ASCII, so the Latin-1 conversion loses nothing.
        s_db->executeRaw(QString::fromLatin1(kTable));
        // The expected texts rely on the separators this session starts with, a point for
        // decimals. Rows that need others pass them in the call, as to_char_number_nls does: its
        // NLS_NUMERIC_CHARACTERS argument turns 1234.5 into " 1.234,50" and leaves the session as
        // it was.
        s_session = adminSession(s_db);
    }
    // Runs once after the last row. Without it the static pointers would keep the database and
    // session until the program exits, when they would be destroyed among other static objects.
    static void TearDownTestSuite()
    {
        // The session goes first, the reverse of the order in which the two were made, so it is
        // closed while the suite still holds the database.
        s_session.reset();
        // Gives up the suite's share; the database itself is destroyed when no other shared
        // pointer holds it.
        s_db.reset();
    }
    // Static because gtest creates a new OracleCases object for each row: an ordinary member would
    // start empty every time, and the set-up function could not fill it.
    static std::shared_ptr<Database> s_db;
    static std::unique_ptr<Session> s_session;
};
// The two static members are declared in the class and need these definitions to link. Both start
// as null pointers and are usable only between the suite's set-up and tear-down.
std::shared_ptr<Database> OracleCases::s_db;
std::unique_ptr<Session> OracleCases::s_session;

// Runs one row and judges it by what comes back. A result is compared with expected, or is a
// failure if an error was due. An Error is a failure if a result was due, or else has its code
// compared. For division_by_zero, the query 1/0 throws, control passes to the handler, expected is
// null, and the code has to be 1476.
TEST_P(OracleCases, GivesOraclesAnswer)
{
    const OracleCase &c = GetParam();
    // Covers the setup as well as the statement, so an Error from either is judged by the same
    // rule. A mismatch in the checks below is recorded by gtest and, unless gtest is set to throw
    // on failure, does not enter the handler. An exception of another type is not caught here and
    // is left to gtest to report.
    try {
        // The result is dropped, so a setup that touched no rows would show only through the query
        // after it. In wide_number_stored_exactly, for example, the insert stores 1/3 under id 11,
        // and the query then checks thirty decimals of it and that three times the value is not 1.
        if (c.setup)
            s_session->execute(QString::fromUtf8(c.setup), c.params);
        // The params have already been used when there is a setup, so an empty list is passed
        // then; otherwise the select would be given names that do not occur in it. For rows
        // without a setup this is the first and only statement run.
        const Result r = s_session->execute(QString::fromUtf8(c.sql), c.setup ? Params{} : c.params);
        // The whole text has to match, blanks included. to_char(2.675, '9.99') must give " 2.68",
        // with a blank where a minus sign would stand, and the day name from 'Day' is padded to
        // nine characters, as in "Thursday ". Totals are fixed in the same way: with x running
        // from 1 to 3, sum(decode(x, 1, 10, 1)) adds 10 + 1 + 1, so its column must read 12.
        if (c.expected)
            EXPECT_EQ(render(r).toStdString(), c.expected) << c.sql;
        else
            ADD_FAILURE() << "no error for " << c.sql << ", got " << render(r).toStdString();
    } catch (const Error &e) {
        // When a result was due, the message and the statement are printed, since the test's name
        // alone does not say what went wrong. When an error was due, the code decides and the
        // message is only shown on a mismatch. The codes keep close cases apart: a value too large
        // for NUMBER itself gives 1426, while one too large for its column gives 1438.
        if (c.expected)
            ADD_FAILURE() << e.what() << "\n" << c.sql;
        else
            EXPECT_EQ(e.oraCode(), c.oraCode) << e.what();
    }
}

// Makes one test for each row of kCases, so a row added to the table needs no further code. The
// full name is built from the prefix, the fixture, the test and the row, as in
// Table/OracleCases.GivesOraclesAnswer/mod_of_decimals, and can be given to gtest's filter to run
// a single row.
INSTANTIATE_TEST_SUITE_P(Table, OracleCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OracleCase> &info) {
                             // Without this function gtest would number the tests by position, and
                             // a row inserted in the middle would rename those after it. Using the
                             // row's name keeps a test's name the same wherever the row stands in
                             // the table.
                             return std::string(info.param.name);
                         });

} // namespace
