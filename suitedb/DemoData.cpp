// Demo data: a group of Brazilian companies with two years of banking, bills, receipts and
// pre-dated cheques, generated deterministically from a seed.

#include "suitedb/DemoData.h"

#include "suitedb/Database.h"
#include "suitedb/Error.h"
#include "suitedb/Raw.h"
#include "suitedb/Session_p.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <random>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace suitedb {

namespace {

// Fills a database with made-up business rows inside one transaction, so a failure while they are
// written leaves none of them. A single seeded engine supplies the random choices, which makes the
// order of draws part of the result: an added or removed draw changes the data generated after it.
// Reference rows go in first, then titles and cheques, whose bank lines are only collected in
// memory under provisional numbers. Once those lines are sorted by day and renumbered they are
// written, and the settlement rows follow with the final numbers. Statistics, a restricted user
// and its company grants come after the commit.
struct ScaleSpec
{
    int companies;
    // Must be at least the number of companies, because the first accounts are handed out one per
    // company, and at least 2, because each transfer looks for a second account until it finds
    // one.
    int accounts;
    int bankLines; // every bank line, including the bank side of titles and cheques
    int titles;    // payments plus receipts
};

// Doubles as the check of the name: an unknown text ends in error 20001. The comparison is
// case-sensitive, so "Small" is refused. The loader calls this before BEGIN, so a wrong name
// leaves the database untouched.
ScaleSpec scaleSpec(const QString &scale)
{
    if (scale == QLatin1String("small"))
        return {4, 12, 6000, 2000};
    if (scale == QLatin1String("medium"))
        return {8, 48, 60000, 24000};
    if (scale == QLatin1String("large"))
        return {20, 200, 500000, 200000};
    throw Error(20001,
                QStringLiteral("escala de dados de demonstração desconhecida: %1 (small, medium ou large)")
                    .arg(scale));
}

// The generator draws only from the raw engine output, so a seed gives the same data with
// every standard library.
class Random
{
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    quint32 next() { return m_engine(); }
    // Gives 0 to n - 1 by remainder. n must be above 0, as a remainder by zero is undefined;
    // callers add 1 where they need codes that start at 1.
    int below(int n) { return int(next() % quint32(n)); }
    // Dividing by 2^32 keeps the result in [0, 1): the largest draw, 4294967295, still lands just
    // below 1, and a double holds each such quotient exactly.
    double unit() { return next() / 4294967296.0; }
    // Consumes one draw whatever p is, so changing a probability does not shift the sequence by
    // itself; it does so only when the branch taken draws a different number of times.
    bool chance(double p) { return unit() < p; }
    // Amount in cents, log-uniform between the bounds (in currency units).
    qint64 cents(double low, double high)
    {
        // Interpolates between the logarithms, so small amounts are much more frequent than large
        // ones. With bounds 100 and 10000 and a draw of 0.5 the result is 1000.00, returned as
        // 100000 cents. Both bounds must be above 0, or the logarithm has no finite value.
        return qint64(
            std::llround(std::exp(std::log(low) + unit() * (std::log(high) - std::log(low))) * 100.0));
    }
    // The vector must not be empty, since below(0) is undefined. The reference points into the
    // vector and stays valid only while the vector is not resized.
    template <typename T> const T &pick(const std::vector<T> &v) { return v[size_t(below(int(v.size())))]; }

private:
    std::mt19937 m_engine;
};

// Owns one prepared INSERT that is run many times, which spares parsing the SQL for each row.
// Copying is disabled because two owners would finalize the same handle. The instances live inside
// the loader's try block, so after an exception they are finalized before ROLLBACK runs.
class Statement
{
public:
    Statement(::sqlite3 *db, const char *sql) : m_db(db)
    {
        // SQLite resolves table names while preparing, so a missing table is reported here and not
        // at the first row. On failure it leaves the statement pointer null, so nothing is leaked
        // although the destructor does not run for a half-built object.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw Error(
                20002,
                QStringLiteral("dados de demonstração: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds the values in order (null QVariant = NULL, double for money and dates) and runs.
    void run(std::initializer_list<QVariant> values)
    {
        // SQLite numbers its parameters from 1, not 0.
        int i = 1;
        for (const QVariant &v : values)
            bindValue(m_stmt, i++, v);
        // An INSERT without a RETURNING clause yields no rows, so SQLITE_DONE is the one
        // successful outcome. The code is kept in rc because the statement is reset before it is
        // examined.
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        // A reset keeps the old bindings. Clearing them means that a parameter left out of a later
        // call becomes NULL rather than silently repeating the previous row's value.
        sqlite3_clear_bindings(m_stmt);
        if (rc != SQLITE_DONE) {
            const Error e = errorFromSqlite(m_db, rc); // says so when the disk is full
            throw Error(e.oraCode(), QStringLiteral("dados de demonstração: %1").arg(e.message()));
        }
    }

private:
    ::sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Amounts stay whole cents through all the arithmetic and turn into a double only here, when
// bound: 12345 becomes 123.45. Sums and splits are therefore exact.
QVariant money(qint64 cents)
{
    return QVariant(double(cents) / 100.0);
}
// Takes a day count from 30 December 1899, the origin used for firstDay and lastDay, and passes it
// on as a double; day 2 is 1 January 1900.
QVariant day(int d)
{
    return QVariant(double(d));
}
QVariant code(qint64 c)
{
    return QVariant(c);
}
// Uses 0 as the mark for "none" and turns it into NULL. This works because the commitment codes
// passed through it are never 0.
QVariant nullable(qint64 c)
{
    return c ? QVariant(c) : QVariant();
}

// A small uncompressed 24-bit Windows bitmap: a colour band with the company's initial stripes.
QByteArray bitmapLogo(int width, int height, quint8 r, quint8 g, quint8 b)
{
    // Bitmap rows must fill a multiple of 4 bytes. A width of 5 needs 15 bytes and is rounded up
    // to 16; a width of 96 needs 288 and gets no padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageBytes = rowBytes * height;
    QByteArray bmp;
    // Bitmap headers are little-endian, so the low byte goes first whatever the byte order of the
    // machine: 24 is written as 18 00 in hexadecimal.
    auto put16 = [&](quint16 v) {
        bmp.append(char(v & 0xff));
        bmp.append(char(v >> 8));
    };
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xff));
    };
    bmp.append("BM");
    // Total file size: 14 bytes of file header, 40 of information header and the pixels. For 96 by
    // 48 that is 54 + 288 * 48 = 13878 bytes.
    put32(quint32(14 + 40 + imageBytes));
    put32(0);
    // Offset of the first pixel byte. There is no palette at 24 bits per pixel, so the pixels
    // follow the two headers directly at byte 54.
    put32(14 + 40);
    put32(40);
    put32(quint32(width));
    // A positive height means the rows are stored from the bottom up, so the first row appended
    // below is the lowest one of the picture.
    put32(quint32(height));
    put16(1);
    put16(24);
    put32(0);
    put32(quint32(imageBytes));
    // Horizontal and vertical resolution in pixels per metre; 2835 is about 72 dots per inch.
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            // Adding the two cell numbers gives a checkerboard of 6 by 6 pixel squares, not plain
            // bands: pixel (0,0) is coloured, (6,0) is white and (6,6) is coloured again.
            const bool stripe = ((x / 6) + (y / 6)) % 2 == 0;
            // Pixels are stored as blue, green, red, the reverse of the order of the parameters.
            row.append(char(stripe ? b : 255));
            row.append(char(stripe ? g : 255));
            row.append(char(stripe ? r : 255));
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        bmp.append(row);
    }
    return bmp;
}

// Used in turn by company number, and beyond the 24 entries again with a branch suffix that keeps
// the names distinct. The texts are UTF-8 and must be read with fromUtf8.
const char *const kCompanyNames[] = {
    "Norvanta Alimentos Ltda",
    "Comercial Horizonte S.A.",
    "Transportadora Serra Azul Ltda",
    "Indústria Têxtil Vale do Itajaí S.A.",
    "Agropecuária Boa Esperança Ltda",
    "Distribuidora Atlântica Ltda",
    "Construtora Pedra Forte S.A.",
    "Farmácias Vida Nova Ltda",
    "Metalúrgica São Jorge Ltda",
    "Laticínios Campo Verde Ltda",
    "Papelaria Central do Brasil Ltda",
    "Supermercados Bom Preço S.A.",
    "Cerâmica Terra Roxa Ltda",
    "Moinho Sul Catarinense S.A.",
    "Auto Peças Rota 101 Ltda",
    "Hotel Praia Mansa Ltda",
    "Gráfica Estrela Ltda",
    "Móveis Ipê Dourado Ltda",
    "Química Rio Grande S.A.",
    "Energia Solar Nordeste Ltda",
    "Editora Palavra Viva Ltda",
    "Frigorífico Pampa Gaúcho S.A.",
    "Calçados Passo Firme Ltda",
    "Vidraçaria Cristal Ltda",
};
// These codes are read with fromLatin1, unlike the names, so entries must stay plain ASCII.
const char *const kStates[] = {"SC", "SP", "PR", "RS", "MG", "RJ", "BA", "GO"};
const char *const kCities[] = {"Florianópolis",  "São Paulo", "Curitiba", "Porto Alegre", "Belo Horizonte",
                               "Rio de Janeiro", "Salvador",  "Goiânia",  "Joinville",    "Blumenau"};

struct BankDef
{
    int code;
    const char *name;
};
const BankDef kBanks[] = {{1, "Banco do Brasil"},           {237, "Bradesco"}, {341, "Itaú Unibanco"},
                          {104, "Caixa Econômica Federal"}, {33, "Santander"}, {756, "Sicoob"}};

const char *const kSupplierStems[] = {"Atacadão",
                                      "Embalagens",
                                      "Logística",
                                      "Tecnologia",
                                      "Combustíveis",
                                      "Energia",
                                      "Serviços Contábeis",
                                      "Manutenção Industrial",
                                      "Papel e Celulose",
                                      "Transportes",
                                      "Telecom",
                                      "Segurança Patrimonial",
                                      "Insumos Agrícolas"};
const char *const kClientStems[] = {"Mercado",       "Restaurante", "Padaria",    "Empório",
                                    "Distribuidora", "Armazém",     "Lanchonete", "Hotel",
                                    "Farmácia",      "Loja",        "Posto"};
const char *const kSurnames[] = {"Silva",     "Souza",    "Oliveira",   "Pereira", "Costa",
                                 "Rodrigues", "Almeida",  "Nascimento", "Lima",    "Araújo",
                                 "Fernandes", "Carvalho", "Gomes",      "Martins", "Rocha",
                                 "Ribeiro",   "Alves",    "Monteiro",   "Mendes",  "Barros"};

struct GroupDef
{
    int code;
    const char *descricao;
    const char *tipo;
};
// The codes are what the group field of kCommitments refers to, so a group that is removed or
// renumbered needs the same change there.
const GroupDef kGroups[] = {
    {1, "RECEITAS OPERACIONAIS", "R"},
    {2, "OUTRAS RECEITAS", "R"},
    {3, "FORNECEDORES", "D"},
    {4, "FOLHA DE PAGAMENTO", "D"},
    {5, "IMPOSTOS E TAXAS", "D"},
    {6, "DESPESAS ADMINISTRATIVAS", "D"},
    {7, "DESPESAS BANCÁRIAS", "D"},
    {8, "APLICAÇÕES E RESGATES", "I"},
    {9, "EMPRÉSTIMOS E FINANCIAMENTOS", "I"},
    {10, "TRANSFERÊNCIAS ENTRE CONTAS", "I"},
    {11, "AJUSTES DE CONCILIAÇÃO", "A"},
};

struct CommitmentDef
{
    int code;
    // Stored explicitly and not derived from the commitment code: 301 belongs to group 3, but 1102
    // belongs to group 6.
    int group;
    const char *descricao;
    // 1 in all rows except 1102, which history 14 uses, so that the data also holds movements
    // whose commitment has a 0 here.
    int fluxo;
};
const CommitmentDef kCommitments[] = {
    {101, 1, "VENDAS DE MERCADORIAS", 1},
    {102, 1, "PRESTAÇÃO DE SERVIÇOS", 1},
    {103, 1, "VENDAS A PRAZO", 1},
    {201, 2, "RECEITAS FINANCEIRAS", 1},
    {202, 2, "ALUGUÉIS RECEBIDOS", 1},
    {301, 3, "MATÉRIA-PRIMA", 1},
    {302, 3, "MERCADORIAS PARA REVENDA", 1},
    {303, 3, "EMBALAGENS", 1},
    {304, 3, "FRETES E CARRETOS", 1},
    {401, 4, "SALÁRIOS", 1},
    {402, 4, "FÉRIAS E 13º SALÁRIO", 1},
    {403, 4, "FGTS E INSS", 1},
    {501, 5, "ICMS", 1},
    {502, 5, "PIS E COFINS", 1},
    {503, 5, "IRPJ E CSLL", 1},
    {504, 5, "TAXAS MUNICIPAIS", 1},
    {601, 6, "ALUGUEL", 1},
    {602, 6, "ENERGIA ELÉTRICA", 1},
    {603, 6, "TELEFONIA E INTERNET", 1},
    {604, 6, "MATERIAL DE ESCRITÓRIO", 1},
    {605, 6, "HONORÁRIOS CONTÁBEIS", 1},
    {701, 7, "TARIFAS BANCÁRIAS", 1},
    {702, 7, "JUROS E IOF", 1},
    {801, 8, "APLICAÇÃO FINANCEIRA", 1},
    {802, 8, "RESGATE DE APLICAÇÃO", 1},
    {901, 9, "CAPTAÇÃO DE EMPRÉSTIMO", 1},
    {902, 9, "AMORTIZAÇÃO DE EMPRÉSTIMO", 1},
    {1001, 10, "TRANSFERÊNCIA ENTRE CONTAS", 1},
    {1101, 11, "DIFERENÇAS DE CONCILIAÇÃO", 1},
    {1102, 6, "PROVISÕES CONTÁBEIS", 0},
};

struct KindDef
{
    const char *code;
    const char *descricao;
    const char *tipo;
};
// Bank lines refer to these rows by position, not by code: position 7 is the kind with code "8".
// Inserting or reordering rows would change the meaning of the indexes in kPlainLines and in the
// bankLine calls, so new kinds belong at the end.
const KindDef kKinds[] = {
    {"1", "DEPÓSITO", "C"},
    {"2", "CHEQUE EMITIDO", "D"},
    {"3", "DÉBITO EM CONTA", "D"},
    {"4", "CRÉDITO EM CONTA", "C"},
    {"5", "TED/PIX ENVIADO", "D"},
    {"6", "TED/PIX RECEBIDO", "C"},
    {"7", "TARIFA BANCÁRIA", "D"},
    {"8", "BOLETO PAGO", "D"},
    {"9", "BOLETO RECEBIDO", "C"},
    {"10", "TRANSFERÊNCIA DÉBITO", "D"},
    {"11", "TRANSFERÊNCIA CRÉDITO", "C"},
    {"12", "CHEQUE PRÉ-DATADO COMPENSADO", "C"},
};

struct HistoryDef
{
    int code;
    const char *descricao;
    // Must be a code from kCommitments. It is stored with the history only: bank lines carry their
    // own commitment, and settlement lines leave it NULL even though histories 8, 9 and 10 name
    // one here.
    int empenho;
    int transf;
    int automatica;
    int contrapartida;
};
const HistoryDef kHistories[] = {
    {1, "DEPÓSITO EM DINHEIRO", 101, 0, 0, 0},
    {2, "TARIFA DE MANUTENÇÃO DE CONTA", 701, 0, 0, 0},
    {3, "IOF", 702, 0, 0, 0},
    {4, "RENDIMENTO DE APLICAÇÃO", 201, 0, 0, 0},
    {5, "APLICAÇÃO AUTOMÁTICA", 801, 0, 1, 0},
    {6, "RESGATE AUTOMÁTICO", 802, 0, 1, 0},
    {7, "TRANSFERÊNCIA ENTRE CONTAS", 1001, 1, 0, 0},
    {8, "PAGAMENTO DE FORNECEDOR", 301, 0, 0, 0},
    {9, "RECEBIMENTO DE CLIENTE", 103, 0, 0, 0},
    {10, "COMPENSAÇÃO DE CHEQUE PRÉ-DATADO", 103, 0, 0, 0},
    {11, "DÉBITO DE IMPOSTOS", 501, 0, 0, 0},
    {12, "FOLHA DE PAGAMENTO", 401, 0, 0, 0},
    {13, "ESTORNO COM CONTRAPARTIDA", 1101, 0, 0, 1},
    {14, "PROVISÃO SEM FLUXO", 1102, 0, 0, 0},
    {15, "CRÉDITO DE ALUGUEL", 202, 0, 0, 0},
    {16, "CONTA DE ENERGIA", 602, 0, 0, 0},
};

struct PlainLine
{
    int history;
    // Position in kKinds, not the code of the kind: 0 means the row with code "1".
    int especie;
    // 0 marks a line that nobody classified; it is stored as NULL.
    int empenho;
    double low;
    double high;
    // Relative frequency. The total is summed at run time, so a row can be added without adjusting
    // the others. The present weights add up to 72, which gives the first row 18 of 72, a quarter
    // of the plain lines.
    int weight;
};
// Bank lines that are neither title settlements nor transfers: history, kind, commitment, range.
const PlainLine kPlainLines[] = {
    {1, 0, 101, 200, 15000, 18}, {2, 6, 701, 15, 180, 12},    {3, 6, 702, 2, 400, 6},
    {4, 3, 201, 10, 3000, 6},    {11, 2, 502, 500, 40000, 6}, {12, 4, 401, 3000, 90000, 5},
    {15, 3, 202, 1500, 9000, 3}, {16, 2, 602, 300, 12000, 4}, {14, 2, 1102, 100, 5000, 2},
    {1, 5, 102, 2000, 20000, 3}, {1, 0, 0, 50, 2500, 4},      {2, 6, 0, 5, 90, 3},
};

} // namespace

// Codes count up from 1 without a look at rows already present. The same seed repeats the data
// only for the same end day, because the length of the period and the run of quotations enter into
// the draws. The final steps follow COMMIT, so if one of them fails the generated rows remain.
void loadDemoData(Database &database, const QString &scale, quint32 seed, const QDate &until)
{
    const ScaleSpec plan = scaleSpec(scale);
    // The handle is declared opaquely in the public header; it is the SQLite connection.
    ::sqlite3 *db = reinterpret_cast<::sqlite3 *>(database.rawHandle());
    Random rnd(seed);

    // Two years of business that end on the given day, so that a fresh database always holds
    // movements up to its day of making.
    const QDate lastDate = until.isValid() ? until : QDate::currentDate();
    // Both ends are included, hence the added day here and the + 1 in days. For an end of 30 June
    // 2024 the period starts on 1 July 2022 and has 731 days, the leap day among them.
    const int firstDay = int(QDate(1899, 12, 30).daysTo(lastDate.addYears(-2).addDays(1)));
    const int lastDay = int(QDate(1899, 12, 30).daysTo(lastDate));
    const int days = lastDay - firstDay + 1;
    auto randomDay = [&] { return firstDay + rnd.below(days); };

    // One transaction for all rows makes the load all-or-nothing and avoids the cost of a commit
    // for each insert.
    database.executeRaw(QStringLiteral("BEGIN"));
    try {
        // Companies; the last one has no logo and the one before it a logo that is no bitmap.
        Statement empresa(
            db,
            "INSERT INTO zelto_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, uf, logotipo)"
            " VALUES (?,?,?,?,?,?)");
        for (int c = 1; c <= plan.companies; ++c) {
            const QString name =
                QString::fromUtf8(kCompanyNames[(c - 1) % std::size(kCompanyNames)]) +
                (c > int(std::size(kCompanyNames)) ? QStringLiteral(" - Filial %1").arg(c) : QString());
            QVariant logo;
            // With 4 companies, 1 and 2 get a bitmap, 3 gets the text and 4 keeps an empty
            // variant, which is stored as NULL. The colour values are cut to 8 bits, so they wrap
            // around at 256 for higher company numbers.
            if (c == plan.companies - 1)
                logo = QByteArray("GIF89a: este logotipo não é um bitmap");
            else if (c != plan.companies)
                logo = bitmapLogo(96, 48, quint8(40 + 37 * c), quint8(90 + 23 * c), quint8(160 + 11 * c));
            // A number in the right layout, computed from c alone without a draw: company 1 gets
            // 11.107.203/0001-11. Its last two digits follow c as well and are not calculated
            // check digits.
            const QString cnpj = QStringLiteral("%1.%2.%3/0001-%4")
                                     .arg(10 + c, 2, 10, QLatin1Char('0'))
                                     .arg(100 + 7 * c)
                                     .arg(200 + 3 * c)
                                     .arg(10 + c % 90, 2, 10, QLatin1Char('0'));
            empresa.run({code(c), name, name.section(QLatin1Char(' '), 0, 1), cnpj,
                         QString::fromLatin1(kStates[(c - 1) % std::size(kStates)]), logo});
        }

        // This INSERT and most of the others name no columns, so the number and order of the
        // values must match the table definition exactly. Groups are written before the
        // commitments that refer to them.
        Statement grupo(db, "INSERT INTO zelto_ger.grupo_empenho VALUES (?,?,?)");
        for (const GroupDef &g : kGroups)
            grupo.run({code(g.code), QString::fromUtf8(g.descricao), QString::fromLatin1(g.tipo)});
        Statement empenho(db, "INSERT INTO zelto_ger.empenho VALUES (?,?,?,?,?)");
        for (const CommitmentDef &e : kCommitments)
            empenho.run({code(e.code), code(e.group), QString::fromUtf8(e.descricao), code(e.group % 3 + 1),
                         code(e.fluxo)});

        Statement especie(db, "INSERT INTO zelto_fin.especie_movimento VALUES (?,?,?)");
        Statement especieTitulo(db, "INSERT INTO zelto_fin.especie_titulo VALUES (?,?)");
        for (const KindDef &k : kKinds) {
            especie.run(
                {QString::fromLatin1(k.code), QString::fromUtf8(k.descricao), QString::fromLatin1(k.tipo)});
            // The same kinds fill both tables, so the codes "8" and "9" given to the titles
            // further down exist there.
            especieTitulo.run({QString::fromLatin1(k.code), QString::fromUtf8(k.descricao)});
        }
        auto kindCode = [](int i) { return QString::fromLatin1(kKinds[i].code); };

        Statement historico(db, "INSERT INTO zelto_fin.historico_bancario VALUES (?,?,?,?,?,?)");
        for (const HistoryDef &h : kHistories)
            historico.run({code(h.code), QString::fromUtf8(h.descricao), code(h.empenho), code(h.transf),
                           code(h.automatica), code(h.contrapartida)});

        // Indexes: the real (home currency), the dollar and the euro with a daily random walk.
        Statement indice(db, "INSERT INTO zelto_fin.indice VALUES (?,?,?,?)");
        indice.run({code(1), QStringLiteral("R$"), QStringLiteral("REAL"), code(1)});
        indice.run({code(2), QStringLiteral("US$"), QStringLiteral("DÓLAR COMERCIAL"), code(0)});
        indice.run({code(3), QStringLiteral("EUR"), QStringLiteral("EURO"), code(0)});
        Statement cotacao(db, "INSERT INTO zelto_fin.cotacao_indice VALUES (?,?,?)");
        double usd = 5.20, eur = 5.65;
        // The walk begins ten days early so that a period starting on a weekend already has an
        // earlier quotation, and runs 30 days past the end.
        for (int d = firstDay - 10; d <= lastDay + 30; ++d) {
            // Each day moves the rate by at most 0.6 percent either way, with a floor that stops a
            // long fall. The draws also happen on weekends, before the skip, so the walk goes on
            // through days without a quotation.
            usd = std::max(4.0, usd * (1.0 + (rnd.unit() - 0.5) * 0.012));
            eur = std::max(4.5, eur * (1.0 + (rnd.unit() - 0.5) * 0.012));
            // Day 0, 30 December 1899, was a Saturday and gives 5; day 2, a Monday, gives 0.
            const int weekday = (d + 5) % 7; // 0 = Monday
            if (weekday >= 5)
                continue; // no quotation on weekends: the Friday value holds
            // Only the stored value is rounded to four decimals. The walk continues from the
            // unrounded rate, so rounding does not build up.
            cotacao.run({code(2), day(d), QVariant(std::round(usd * 10000) / 10000)});
            cotacao.run({code(3), day(d), QVariant(std::round(eur * 10000) / 10000)});
        }

        // Agencies and accounts. Every company has at least one account; account 3 is inactive,
        // account 4 stays out of the cash flow, account 5 is kept in dollars, account 6 in euros.
        Statement agencia(db, "INSERT INTO zelto_fin.agencia VALUES (?,?,?,?,?,?,?)");
        // One agency for four accounts, but at least 4: the small scale has 12 accounts and would
        // otherwise get 3.
        const int agencies = std::max(4, plan.accounts / 4);
        for (int a = 1; a <= agencies; ++a) {
            const BankDef &b = kBanks[(a - 1) % std::size(kBanks)];
            // Every third agency has no check digit, so that readers of the data also meet NULL in
            // this column. Every fourth account below is treated the same way.
            agencia.run({code(a), code(b.code), QStringLiteral("%1").arg(1000 + 37 * a),
                         a % 3 == 0 ? QVariant() : QVariant(QString::number(a % 10)),
                         QStringLiteral("%1 - Agência %2").arg(QString::fromUtf8(b.name)).arg(1000 + 37 * a),
                         QString::fromUtf8(kCities[(a - 1) % std::size(kCities)]),
                         QString::fromLatin1(kStates[(a - 1) % std::size(kStates)])});
        }
        struct AccountInfo
        {
            int seq;
            int empresa;
        };
        std::vector<AccountInfo> accounts;
        // Indexed by company code, which starts at 1; element 0 stays empty.
        std::vector<std::vector<int>> accountsOf(size_t(plan.companies + 1));
        Statement conta(db, "INSERT INTO zelto_fin.conta_corrente VALUES (?,?,?,?,?,?,?,?,?,?)");
        for (int s = 1; s <= plan.accounts; ++s) {
            // The first accounts go to companies 1, 2, 3 and so on, which guarantees each company
            // one. The remaining accounts fall to random companies.
            const int company = s <= plan.companies ? s : 1 + rnd.below(plan.companies);
            const int agency = 1 + (s - 1) % agencies;
            // Repeats the formula of the agency loop, so that the bank in the account's name is
            // the bank of its agency. The two must change together.
            const BankDef &b = kBanks[(agency - 1) % std::size(kBanks)];
            QString nome = QStringLiteral("%1 C/C %2").arg(QString::fromUtf8(b.name)).arg(s);
            qint64 index = 1;
            QString ativa = QStringLiteral("S");
            int incide = 1;
            if (s == 3) {
                ativa = QStringLiteral("N");
                nome = QStringLiteral("%1 CONTA ENCERRADA").arg(QString::fromUtf8(b.name));
            }
            if (s == 4) {
                incide = 0;
                nome = QStringLiteral("%1 CONTA GARANTIA").arg(QString::fromUtf8(b.name));
            }
            if (s == 5) {
                index = 2;
                nome = QStringLiteral("%1 CONTA EM DÓLAR").arg(QString::fromUtf8(b.name));
            }
            if (s == 6) {
                index = 3;
                nome = QStringLiteral("%1 CONTA EM EURO").arg(QString::fromUtf8(b.name));
            }
            // The opening balance is in the account's own currency, so accounts in dollars or
            // euros draw from a lower range.
            const qint64 opening = index == 1 ? rnd.cents(5000, 400000) : rnd.cents(1000, 60000);
            conta.run({code(s), code(agency), code(company), QStringLiteral("%1").arg(10000 + 131 * s),
                       s % 4 == 0 ? QVariant() : QVariant(QString::number(s % 9)), nome, code(index),
                       money(opening), ativa, code(incide)});
            // Accounts are added in ascending order without gaps, so account s sits at position s
            // - 1. The transfers depend on this when they look up the receiving account's company.
            accounts.push_back({s, company});
            accountsOf[size_t(company)].push_back(s);
        }

        Statement fornecedor(db, "INSERT INTO zelto_mat.fornecedor VALUES (?,?,?,?,?)");
        const int suppliers = std::max(20, plan.titles / 200);
        for (int f = 1; f <= suppliers; ++f) {
            // Stem and surname advance at different speeds, which varies the pairs: supplier 1
            // becomes "Embalagens Silva Ltda". Names can repeat among many suppliers; the code
            // tells them apart.
            const QString name = QStringLiteral("%1 %2 Ltda")
                                     .arg(QString::fromUtf8(kSupplierStems[f % std::size(kSupplierStems)]),
                                          QString::fromUtf8(kSurnames[(f / 3) % std::size(kSurnames)]));
            fornecedor.run({code(f), name, name.section(QLatin1Char(' '), 0, 0),
                            QStringLiteral("%1.%2.%3/0001-%4")
                                .arg(20 + f % 70)
                                .arg(300 + f % 600)
                                .arg(400 + f % 500)
                                .arg(10 + f % 89),
                            QString::fromLatin1(kStates[f % std::size(kStates)])});
        }
        Statement cliente(db, "INSERT INTO zelto_fin.cliente VALUES (?,?,?,?,?)");
        const int clients = std::max(30, plan.titles / 100);
        for (int c = 1; c <= clients; ++c) {
            const QString name =
                QStringLiteral("%1 %2").arg(QString::fromUtf8(kClientStems[c % std::size(kClientStems)]),
                                            QString::fromUtf8(kSurnames[(c / 2) % std::size(kSurnames)]));
            cliente.run({code(c), name, name.section(QLatin1Char(' '), 0, 0),
                         QStringLiteral("%1.%2.%3-%4")
                             .arg(100 + c % 800)
                             .arg(200 + c % 700)
                             .arg(300 + c % 600)
                             .arg(10 + c % 89),
                         QString::fromLatin1(kStates[c % std::size(kStates)])});
        }

        // Bank lines are collected first and written in date order, as a bank's sequence grows
        // with time; payments, receipts and cheque settlements follow the order of their lines.
        struct Line
        {
            // The kind is a position in kKinds and is translated to its code only when the line is
            // written.
            int account, company, history, kind;
            qint64 empenho;
            int day;
            // Always positive. Whether money comes in or goes out follows from the kind, whose
            // type is C or D.
            qint64 cents;
            char origem;
            QString complemento;
            // Provisional number of the line this one answers, or 0 for none; only the credit side
            // of a transfer sets it.
            qint64 counterpart;
        };
        std::vector<Line> lines;
        lines.reserve(size_t(plan.bankLines));
        auto bankLine = [&](int account, int company, int history, int kind, qint64 empenhoCode, int d,
                            qint64 cents, char origem, const QString &complemento, qint64 counterpart) {
            lines.push_back(
                {account, company, history, kind, empenhoCode, d, cents, origem, complemento, counterpart});
            // Position plus one, so 0 stays free to mean "no line". Settlements and transfer
            // credits keep this number until the final ones are known.
            return qint64(lines.size()); // provisional number, replaced once the lines are sorted
        };
        // The values 0, 1 and 2 also index the array of counters that numbers the settlement rows.
        enum SettlementTable { Payment, Receipt, Cheque };
        struct Settlement
        {
            SettlementTable table;
            qint64 title;
            qint64 line;
            int day;
            qint64 interest, discount, net;
        };
        std::vector<Settlement> settlements;
        auto accountOf = [&](int company) {
            const std::vector<int> &own = accountsOf[size_t(company)];
            return own.empty() ? accounts.front().seq : rnd.pick(own);
        };
        auto localOf = [&](int company) {
            // Most titles belong to their own company; some to a sister company acting as branch.
            return rnd.chance(0.8) ? company : 1 + rnd.below(plan.companies);
        };

        const int payments = plan.titles * 3 / 5;
        const int receipts = plan.titles - payments;
        const int chequeSettlements = std::max(20, plan.bankLines / 50);
        const int transfers = std::max(10, plan.bankLines / 25);
        // What remains of the planned total, each transfer taking two lines. For the small scale:
        // 6000 - 1200 - 800 - 120 - 2 * 240 = 3400. The lower bound of 0 covers a scale whose
        // other lines already exceed the total.
        const int plain =
            std::max(0, plan.bankLines - payments - receipts - chequeSettlements - 2 * transfers);

        // Bills payable: split over one to three cost allocations; paid once by a bank debit.
        static const int payCommitments[] = {301, 302, 303, 304, 402, 403, 501, 502,
                                             503, 504, 601, 602, 603, 604, 605, 902};
        // Repeated entries set the odds: "P" fills three of the nine places and is drawn in a
        // third of cases.
        static const char *const payOrigins[] = {"P", "P", "P", "B", "B", "O", "C", "R", "X"};
        Statement tituloPagar(db, "INSERT INTO zelto_fin.titulo_pagar VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement custo(db, "INSERT INTO zelto_fin.custo_titulo_pagar VALUES (?,?,?,?,?)");
        Statement pagamento(db, "INSERT INTO zelto_fin.pagamento_titulo VALUES (?,?,?,?,?,?,?)");
        qint64 nextCost = 1;
        for (int t = 1; t <= payments; ++t) {
            const int company = 1 + rnd.below(plan.companies);
            const int commitment = payCommitments[rnd.below(int(std::size(payCommitments)))];
            const qint64 value = rnd.cents(80, 60000);
            const int due = randomDay();
            const int emission = due - 10 - rnd.below(50);
            const QString origem = QString::fromLatin1(payOrigins[rnd.below(int(std::size(payOrigins)))]);
            const int supplier = 1 + rnd.below(suppliers);
            // The draws inside the braces run from left to right, as the language guarantees for a
            // braced list, so the branch is drawn before the chance of a missing supplier.
            tituloPagar.run({code(t), code(company), code(localOf(company)),
                             rnd.chance(0.97) ? code(supplier) : QVariant(), code(commitment),
                             QStringLiteral("8"), QStringLiteral("NF %1").arg(100000 + t), day(emission),
                             day(due), money(value), origem,
                             QStringLiteral("Parcela %1/%2").arg(1 + t % 3).arg(3)});
            // Most bills are allocated (some over several commitments); the rest have no allocation.
            const int parts = rnd.chance(0.1) ? 0 : (rnd.chance(0.75) ? 1 : 2 + rnd.below(2));
            qint64 left = value;
            for (int i = 0; i < parts; ++i) {
                // Each share but the last takes 30 to 69 percent of what is left, and the last
                // takes the whole rest, so the shares add up to the title to the cent. For 1000
                // cents in two parts at 40 percent: 400, then 600.
                const qint64 share = i + 1 == parts ? left : left * (30 + rnd.below(40)) / 100;
                left -= share;
                // The first share keeps the commitment of the title itself; later shares draw
                // theirs and may hit the same one again.
                const int alloc =
                    i == 0 ? commitment : payCommitments[rnd.below(int(std::size(payCommitments)))];
                custo.run({code(nextCost++), code(t), code(alloc), code(100 + rnd.below(40)), money(share)});
            }
            // A payment is up to 11 days late or up to 4 days early, and the two can offset each
            // other. The cut at lastDay keeps it inside the period and comes before interest is
            // calculated, so interest counts only the days that remain.
            const int paid = std::min(lastDay, due + (rnd.chance(0.7) ? 0 : rnd.below(12)) -
                                                   (rnd.chance(0.2) ? rnd.below(5) : 0));
            // A tenth of a percent for each day late, in whole cents: 100000 cents paid 5 days
            // late cost 500. Interest and the one percent discount exclude each other, since a
            // payment cannot be both late and early.
            const qint64 interest = paid > due ? value * (paid - due) / 1000 : 0;
            const qint64 discount = paid < due ? value / 100 : 0;
            const qint64 net = value + interest - discount;
            const qint64 line = bankLine(accountOf(company), company, 8, rnd.chance(0.6) ? 7 : 4, 0, paid,
                                         net, 'P', QStringLiteral("NF %1").arg(100000 + t), 0);
            // The settlement cannot be written yet because its line number is provisional. It
            // carries the same net amount as the bank line, so the two agree.
            settlements.push_back({Payment, t, line, paid, interest, discount, net});
        }

        // Bills receivable, received by a bank credit.
        static const int recCommitments[] = {101, 101, 102, 103, 103, 202};
        static const char *const recOrigins[] = {"R", "R", "R", "B", "C", "O", "P", "Y"};
        Statement tituloReceber(db, "INSERT INTO zelto_fin.titulo_receber VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement recebimento(db, "INSERT INTO zelto_fin.recebimento_titulo VALUES (?,?,?,?,?,?,?)");
        for (int t = 1; t <= receipts; ++t) {
            const int company = 1 + rnd.below(plan.companies);
            const qint64 value = rnd.cents(200, 150000);
            const int due = randomDay();
            const int client = 1 + rnd.below(clients);
            tituloReceber.run({code(t), code(company), code(localOf(company)), code(client),
                               code(recCommitments[rnd.below(int(std::size(recCommitments)))]),
                               QStringLiteral("9"), QStringLiteral("DUP %1").arg(500000 + t), day(due - 30),
                               day(due), money(value),
                               QString::fromLatin1(recOrigins[rnd.below(int(std::size(recOrigins)))]),
                               QStringLiteral("Duplicata de venda")});
            // A receipt is never early: the due day is at most lastDay, so the cut cannot move it
            // before the due day. That is why receipts carry no discount.
            const int received = std::min(lastDay, due + (rnd.chance(0.75) ? 0 : rnd.below(20)));
            const qint64 interest = received > due ? value * (received - due) / 1500 : 0;
            const qint64 net = value + interest;
            const qint64 line = bankLine(accountOf(company), company, 9, rnd.chance(0.5) ? 8 : 5, 0, received,
                                         net, 'R', QStringLiteral("DUP %1").arg(500000 + t), 0);
            settlements.push_back({Receipt, t, line, received, interest, 0, net});
        }

        // Pre-dated cheques received, settled when they clear.
        Statement cheque(db, "INSERT INTO zelto_fin.cheque_pre VALUES (?,?,?,?,?,?,?,?)");
        Statement liquidacao(db, "INSERT INTO zelto_fin.movimento_cheque_pre VALUES (?,?,?,?,?)");
        for (int c = 1; c <= chequeSettlements; ++c) {
            const int company = 1 + rnd.below(plan.companies);
            const qint64 value = rnd.cents(100, 8000);
            const int goodFor = randomDay();
            cheque.run({code(c), code(company), code(localOf(company)), code(1 + rnd.below(clients)),
                        code(rnd.chance(0.8) ? 103 : 101), QStringLiteral("%1").arg(850000 + c), day(goodFor),
                        money(value)});
            const qint64 line = bankLine(accountOf(company), company, 10, 11, 0, goodFor, value, 'Q',
                                         QStringLiteral("Cheque %1").arg(850000 + c), 0);
            settlements.push_back({Cheque, c, line, goodFor, 0, 0, value});
        }

        // Transfers between two accounts of one company: a debit and its counterpart credit.
        for (int t = 0; t < transfers; ++t) {
            const AccountInfo &from = rnd.pick(accounts);
            const std::vector<int> &own = accountsOf[size_t(from.empresa)];
            int to = from.seq;
            // Repeats until the account differs from the sender. A company with a single account
            // falls back on all accounts, so the money may then go to another company.
            while (to == from.seq)
                to = own.size() > 1 ? rnd.pick(own) : accounts[size_t(rnd.below(int(accounts.size())))].seq;
            const int d = randomDay();
            const qint64 value = rnd.cents(500, 80000);
            const bool automatic = rnd.chance(0.2);
            const int history = automatic ? 5 : 7;
            // The debit is added first because the credit stores its number. The link runs one
            // way: the debit itself keeps 0.
            const qint64 debit = bankLine(from.seq, from.empresa, history, 9, 1001, d, value, 'T',
                                          QStringLiteral("Transferência para conta %1").arg(to), 0);
            // The company is taken from the receiving account, which matters when the fallback
            // above chose an account of another company.
            bankLine(to, accounts[size_t(to - 1)].empresa, automatic ? 6 : 7, 10, 1001, d, value, 'T',
                     QStringLiteral("Transferência da conta %1").arg(from.seq), debit);
        }

        // Everything else the bank statement shows: deposits, fees, taxes, payroll, and some
        // lines nobody classified (no commitment).
        int totalWeight = 0;
        for (const PlainLine &p : kPlainLines)
            totalWeight += p.weight;
        for (int i = 0; i < plain; ++i) {
            int w = rnd.below(totalWeight);
            const PlainLine *kind = kPlainLines;
            // Walks through the weights until the draw falls inside one. A draw of 20 passes the
            // first row (18), leaves 2 and stops at the second (12). As the draw is below the
            // total, the walk ends before the table does.
            while (w >= kind->weight) {
                w -= kind->weight;
                ++kind;
            }
            const AccountInfo &acc = rnd.pick(accounts);
            // One line in a hundred gets history 13 instead, while its kind, commitment and range
            // of amounts stay those of the drawn row.
            const int history = rnd.chance(0.01) ? 13 : kind->history;
            const qint64 value = rnd.cents(kind->low, kind->high);
            bankLine(acc.seq, acc.empresa, history, kind->especie, kind->empenho, randomDay(), value,
                     rnd.chance(0.5) ? 'C' : 'B', QStringLiteral("Lançamento %1").arg(i + 1), 0);
        }

        // Positions are sorted and the lines stay where they are, because the provisional numbers
        // refer to their places in the vector.
        std::vector<qint64> order(lines.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qint64(i);
        // A stable sort keeps lines of one day in the order they were created. The result is thus
        // fully determined, and a transfer's debit stays ahead of its credit.
        std::stable_sort(order.begin(), order.end(),
                         [&](qint64 a, qint64 b) { return lines[size_t(a)].day < lines[size_t(b)].day; });
        // Maps provisional to final numbers. If the sorted order is positions 2, 0, 1, then
        // provisional 3 becomes 1, 1 becomes 2 and 2 becomes 3. Slot 0 is unused, hence the extra
        // element.
        std::vector<qint64> finalSeq(lines.size() + 1, 0);
        for (size_t i = 0; i < order.size(); ++i)
            finalSeq[size_t(order[i]) + 1] = qint64(i) + 1;
        Statement movimento(db,
                            "INSERT INTO zelto_fin.movimento_bancario VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (size_t i = 0; i < order.size(); ++i) {
            const Line &l = lines[size_t(order[i])];
            // Must follow the same rule as finalSeq, or settlements and counterparts would point
            // to the wrong lines. A counterpart always has a lower number, so its row is already
            // written when it is referred to.
            const qint64 seq = qint64(i) + 1;
            movimento.run({code(seq), code(l.account), code(l.company), code(l.history), kindCode(l.kind),
                           nullable(l.empenho), QVariant(), day(l.day), money(l.cents),
                           QStringLiteral("%1").arg(seq, 8, 10, QLatin1Char('0')), l.complemento,
                           QString(QLatin1Char(l.origem)),
                           l.counterpart ? code(finalSeq[size_t(l.counterpart)]) : QVariant()});
        }

        // The final numbers must be in place before the sort below, which orders the settlements
        // by them.
        for (Settlement &st : settlements)
            st.line = finalSeq[size_t(st.line)];
        std::stable_sort(settlements.begin(), settlements.end(),
                         [](const Settlement &a, const Settlement &b) { return a.line < b.line; });
        // A counter of its own for each table, so that payments, receipts and cheque settlements
        // are each numbered from 1 without gaps, in the order of their bank lines.
        qint64 next[3] = {1, 1, 1};
        for (const Settlement &st : settlements) {
            const qint64 seq = next[st.table]++;
            if (st.table == Payment)
                pagamento.run({code(seq), code(st.title), code(st.line), day(st.day), money(st.interest),
                               money(st.discount), money(st.net)});
            else if (st.table == Receipt)
                recebimento.run({code(seq), code(st.title), code(st.line), day(st.day), money(st.interest),
                                 money(0), money(st.net)});
            else
                liquidacao.run({code(seq), code(st.title), code(st.line), day(st.day), money(st.net)});
        }

        // Inside the try block, so that a failing commit is rolled back as well.
        database.executeRaw(QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback can fail in its turn, for instance when SQLite has already ended the
        // transaction. Its exception is swallowed here, so the throw that follows passes on the
        // first one.
        try {
            database.executeRaw(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    // Run once the rows are in place, as it gathers the table and index statistics from which
    // SQLite chooses its query plans.
    database.executeRaw(QStringLiteral("ANALYZE"));

    // A controller who may see only the first half of the companies; the administrative user
    // created with the database sees them all. The controller gets a password of its own, kept
    // in the settings as the administrator's is.
    database.addUserWithKeptPassword(QStringLiteral("CONTROLADORIA"), false);
    // Half is rounded down, but company 1 is always granted: 4 companies give access to 1 and 2,
    // and a single company would still be visible.
    for (int c = 1; c <= std::max(1, plan.companies / 2); ++c)
        database.grantCompany(QStringLiteral("CONTROLADORIA"), c);
}

// Only the exception matters and the sizes are discarded. This lets a caller reject a wrong scale
// name without touching a database.
void checkDemoScale(const QString &scale)
{
    scaleSpec(scale);
}

} // namespace suitedb
