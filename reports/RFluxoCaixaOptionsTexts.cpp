// The texts of the report's two options in Portuguese, Spanish and English: the check boxes with
// their help, and every caption and message the options print.

#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "reports/RFluxoCaixaOptions.h"

namespace reports {

namespace {

// One row of a text table: a key and its wording in the three languages. The members are plain
// pointers to string literals, which lets the tables be constexpr; QStrings are made later, in
// addOptionTexts.
struct Text
{
    // Keep keys to plain ASCII. They are read as Latin-1, so an accented letter stored as two
    // UTF-8 bytes would become two characters and no longer match the name it is looked up by.
    const char *key;
    // The order Portuguese, Spanish, English counts: rows are filled by position and handed on in
    // this order, so two swapped strings still compile but show up under the wrong language. A row
    // that is one string short also compiles and leaves a null pointer, which fromUtf8 turns into
    // an empty text.
    const char *pt, *es, *en;
};

// Keys name the window's check boxes and the report's elements; the rest are message keys.
constexpr Text kCaptions[] = {
    {"cbConferenciaSaldos", "Conferência de saldos", "Conciliación de saldos", "Balance check"},
    {"cbGraficoSaldo", "Gráfico do saldo", "Gráfico del saldo", "Balance chart"},
    {"ppLabelDiferenca", "Diferença não classificada", "Diferencia no clasificada",
     "Unclassified difference"},
    {"ppLabelConferencia", "Conferência de saldos: diferenças não classificadas",
     "Conciliación de saldos: diferencias no clasificadas", "Balance check: unclassified differences"},
    {"ppLabelConf_DATA", "Data", "Fecha", "Date"},
    {"ppLabelConf_CONTA", "Conta", "Cuenta", "Account"},
    {"ppLabelConf_DOCUMENTO", "Documento", "Documento", "Document"},
    {"ppLabelConf_HISTORICO", "Histórico", "Histórico", "Description"},
    {"ppLabelConf_VALOR_BANCO", "Valor no banco", "Valor en el banco", "Bank amount"},
    {"ppLabelConf_CLASSIFICADO", "Classificado", "Clasificado", "Classified"},
    {"ppLabelConf_DIFERENCA", "Diferença", "Diferencia", "Difference"},
    {"ppLabelConf_MOTIVO", "Motivo", "Motivo", "Reason"},
    {"ppLabelConferenciaVazia", "Nenhuma diferença não classificada no período.",
     "Ninguna diferencia no clasificada en el período.", "No unclassified difference in the period."},
    {"ConfDiferencaDia", "Diferença não classificada do dia", "Diferencia no clasificada del día",
     "Unclassified difference of the day"},
    {"ConfNaoExplicado", "Sem linha do banco que a explique (índice da conta)",
     "Sin línea bancaria que la explique (índice de la cuenta)", "No bank line explains it (account index)"},
    {"MotivoContaForaFluxo", "Conta fora do fluxo de caixa", "Cuenta fuera del flujo de caja",
     "Account outside the cash flow"},
    {"MotivoSemEmpenho", "Sem empenho", "Sin compromiso", "No commitment"},
    {"MotivoEmpenhoForaFluxo", "Empenho fora do fluxo de caixa", "Compromiso fuera del flujo de caja",
     "Commitment outside the cash flow"},
    {"MotivoForaOrigens", "Fora das origens do relatório", "Fuera de los orígenes del informe",
     "Outside the report's origins"},
    {"ppGraficoSaldoTitulo", "Saldo diário", "Saldo diario", "Daily balance"},
    {"ppGraficoSaldoLinha", "Saldo Final", "Saldo Final", "Closing balance"},
    {"ppGraficoSaldoEntradas", "Recebimentos", "Cobros", "Receipts"},
    {"ppGraficoSaldoSaidas", "Pagamentos", "Pagos", "Payments"},
};

// Keys repeat those of the two check boxes in kCaptions, so a box gets its caption from one table
// and its help from the other. The compiler joins neighbouring literals with nothing in between,
// so a piece that ends between words must carry its own trailing space: "É ", "zero " and "quando"
// give "É zero quando".
constexpr Text kHints[] = {
    {"cbConferenciaSaldos",
     "Cada quinzena termina com a linha \"Diferença não classificada\": para cada dia, o saldo bancário de "
     "abertura do dia seguinte (a soma das contas listadas em \"Banco\") menos o \"Saldo Final\" do dia. É "
     "zero "
     "quando todo movimento bancário do dia nessas contas está classificado no relatório; um valor diferente "
     "de zero sai em vermelho. Dias depois da data final ou da data base não são conferidos. No fim, a lista "
     "de conferência mostra, dia a dia, as linhas do banco que explicam a diferença: fora das origens do "
     "relatório, sem empenho, com empenho fora do fluxo de caixa, ou classificadas em conta fora do fluxo.",
     "Cada quincena termina con la línea \"Diferencia no clasificada\": para cada día, el saldo bancario de "
     "apertura del día siguiente (la suma de las cuentas listadas en \"Banco\") menos el \"Saldo Final\" del "
     "día. Es cero cuando todo movimiento bancario del día en esas cuentas está clasificado en el informe; "
     "un "
     "valor distinto de cero sale en rojo. Los días posteriores a la fecha final o a la fecha base no se "
     "concilian. Al final, la lista de conciliación muestra, día a día, las líneas bancarias que explican la "
     "diferencia: fuera de los orígenes del informe, sin compromiso, con compromiso fuera del flujo de caja, "
     "o clasificadas en una cuenta fuera del flujo.",
     "Each fifteen-day block ends with the line \"Unclassified difference\": for each day, the next day's "
     "opening bank balance (the sum of the accounts listed under \"Banco\") minus the day's \"Saldo Final\". "
     "It is zero when every bank movement of the day on those accounts is classified in the report; a "
     "non-zero value is printed in red. Days after the end date or after the base date are not checked. At "
     "the end, the check list shows, day by day, the bank lines behind the difference: outside the report's "
     "origins, without commitment, with a commitment outside the cash flow, or classified on an account "
     "outside the cash flow."},
    {"cbGraficoSaldo",
     "Uma última página com o \"Saldo Final\" de cada dia do período como linha (eixo da esquerda) e os "
     "recebimentos e pagamentos do dia como barras (eixo da direita).",
     "Una última página con el \"Saldo Final\" de cada día del período como línea (eje izquierdo) y los "
     "cobros y pagos del día como barras (eje derecho).",
     "A last page with each day's \"Saldo Final\" over the period as a line (left axis) and the day's "
     "receipts and payments as bars (right axis)."},
};

} // namespace

// Walks both tables and registers each row under its key. To add a text, add a row to the right
// table; the loops need no change. The translator must not be null, as it is used without a check.
void addOptionTexts(lang::Translator *translator)
{
    // Keys and wordings are decoded differently: the wordings hold accents, and "ê" in
    // "Conferência" is two bytes in UTF-8, which fromLatin1 would show as two wrong characters.
    for (const Text &t : kCaptions)
        translator->addCaption(QString::fromLatin1(t.key),
                               {QString::fromUtf8(t.pt), QString::fromUtf8(t.es), QString::fromUtf8(t.en)});
    // Hints go in through their own call, so cbGraficoSaldo can own both the short caption
    // "Gráfico do saldo" and the long help text without one replacing the other.
    for (const Text &t : kHints)
        translator->addHint(QString::fromLatin1(t.key),
                            {QString::fromUtf8(t.pt), QString::fromUtf8(t.es), QString::fromUtf8(t.en)});
}

} // namespace reports
