// Records: specified flags, nil, typed writes, ownership and the release order of nested records.

#include "RuntimeFixture.h"
#include "platform/soap_runtime/ReleaseTrace.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TRemotable.h"
#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"

#include <gtest/gtest.h>

using namespace soaprt;
using fixture::kTypes;

namespace {

// A vector keeps the order of the releases, which the destruction test compares as a whole.
std::vector<const void *> g_released;
void recordRelease(const void *object)
{
    g_released.push_back(object);
}

// Records releases for the lifetime of the object and then puts the former hook back, also when a
// failed ASSERT leaves the test early. The list is global, so each new log empties it.
struct ReleaseLog
{
    ReleaseLog()
    {
        g_released.clear();
        previous = setReleaseHook(recordRelease);
    }
    ~ReleaseLog() { setReleaseHook(previous); }
    ReleaseHook previous;
};

} // namespace

TEST(Record, NewRecordHasNoSpecifiedOptionalProperty)
{
    TRemotable pai(kTypes[fixture::Pai]);
    for (int i = 0; i < pai.propertyCount(); ++i) {
        // A property that is not optional counts as specified from the start, before anything is
        // written. Obrigatorio, with flags 0, is such a case.
        const bool optional = pai.property(i).flags & pfOptional;
        EXPECT_EQ(pai.isSpecified(i), !optional) << pai.property(i).name;
    }
    // An unspecified enumeration still reads as its first identifier.
    EXPECT_EQ(pai.enumIdentifier(fixture::TipoCor), QStringLiteral("Nenhum"));
}

TEST(Record, EveryWriteMarksSpecifiedWhateverTheValue)
{
    struct Case
    {
        const char *what;
        int prop;
        // Lambdas without captures convert to this plain function pointer, so each one repeats the
        // property index. It must match prop, or the check looks at the wrong property.
        void (*write)(TRemotable &);
    };
    const Case cases[] = {
        {"empty string", fixture::Texto, [](TRemotable &r) { r.setString(fixture::Texto, QString()); }},
        {"zero", fixture::Numero, [](TRemotable &r) { r.setInteger(fixture::Numero, 0); }},
        {"null decimal", fixture::Valor, [](TRemotable &r) { r.setDecimal(fixture::Valor, nullptr); }},
        {"null record", fixture::FilhoProp, [](TRemotable &r) { r.setRecord(fixture::FilhoProp, nullptr); }},
        {"empty array", fixture::Filhos, [](TRemotable &r) { r.setRecords(fixture::Filhos, {}); }},
        {"first identifier", fixture::TipoCor, [](TRemotable &r) { r.setEnumOrdinal(fixture::TipoCor, 0); }},
        {"false", fixture::Ativo, [](TRemotable &r) { r.setBoolean(fixture::Ativo, false); }},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh record; a shared one would still carry the marks of earlier
        // writes and fail the loop below.
        TRemotable pai(kTypes[fixture::Pai]);
        c.write(pai);
        EXPECT_TRUE(pai.isSpecified(c.prop)) << c.what;
        // A write must mark its own property alone. Properties that are not optional are skipped
        // because they read as specified anyway.
        for (int i = 0; i < pai.propertyCount(); ++i)
            if (i != c.prop && (pai.property(i).flags & pfOptional)) {
                EXPECT_FALSE(pai.isSpecified(i)) << c.what << " touched " << pai.property(i).name;
            }
    }
}

TEST(Record, RejectsWritesThatDoNotFit)
{
    // One record takes all the refused setter calls, so the last checks can show that none of them
    // left a mark.
    TRemotable pai(kTypes[fixture::Pai]);
    EXPECT_THROW(pai.setNil(fixture::Numero), SoapError);                         // not nillable
    EXPECT_THROW(pai.setString(fixture::Numero, QStringLiteral("1")), SoapError); // wrong kind
    // A short ends at 32767, and the byte on the next line is unsigned, so -1 is below its range.
    EXPECT_THROW(pai.setInteger(fixture::Pequeno, 40000), SoapError);             // out of short range
    EXPECT_THROW(pai.setInteger(fixture::Byte, -1), SoapError);
    // The declared identifier is "Poupança"; the spelling without the cedilla is a different name
    // and is not matched loosely.
    EXPECT_THROW(pai.setEnumIdentifier(fixture::TipoCor, QStringLiteral("Poupanca")), SoapError);
    // Cor has four identifiers, so the valid ordinals are 0 to 3.
    EXPECT_THROW(pai.setEnumOrdinal(fixture::TipoCor, 4), SoapError);
    // Nota neither is Filho nor has it as base, unlike FilhoElemento, which the next test stores
    // in this same property.
    EXPECT_THROW(pai.setRecord(fixture::FilhoProp, TRemotable::create(kTypes[fixture::Nota])), SoapError);
    EXPECT_THROW(pai.index(u"Inexistente"), SoapError);
    // Cor describes an enumeration, and records can only be created from a class descriptor.
    EXPECT_THROW(TRemotable::create(kTypes[fixture::Cor]), SoapError);
    EXPECT_THROW(TXSDecimal(QStringLiteral("1,5")), SoapError);
    // The text has the right shape, but February has no 30th day, so the calendar date is checked
    // too.
    EXPECT_THROW(TXSDateTime(QStringLiteral("2024-02-30T10:00:00")), SoapError);
    // Nothing of the refused writes was stored.
    EXPECT_FALSE(pai.isSpecified(fixture::Numero));
    EXPECT_FALSE(pai.isSpecified(fixture::FilhoProp));
}

TEST(Record, ElementClassCarriesItsBaseProperties)
{
    auto filho = TRemotable::create(kTypes[fixture::FilhoElemento]);
    // Both descriptors point at the same three-row table, and the count stays 3: the base's
    // properties are not added a second time.
    EXPECT_EQ(filho->propertyCount(), 3);
    EXPECT_TRUE(filho->isA(kTypes[fixture::Filho]));
    TRemotable pai(kTypes[fixture::Pai]);
    pai.setRecord(fixture::FilhoProp, std::move(filho)); // an element class fits a property of its base class
    EXPECT_NE(pai.record(fixture::FilhoProp), nullptr);
}

TEST(Record, ValuesKeepTheirLexicalForm)
{
    TXSDecimal d(QStringLiteral("0012.500"));
    EXPECT_EQ(d.DecimalString(), QStringLiteral("0012.500"));
    EXPECT_DOUBLE_EQ(d.toDouble(), 12.5);
    TXSDateTime t(QStringLiteral("2024-02-29T13:45:00.1234567-03:00"));
    EXPECT_EQ(t.NativeToXS(), QStringLiteral("2024-02-29T13:45:00.1234567-03:00"));
    // 13:45 at offset -03:00 is 16:45 UTC. QTime holds milliseconds, so .1234567 becomes 123 here,
    // whereas the text above keeps all seven digits.
    EXPECT_EQ(t.AsDateTime().toUTC(), QDateTime(QDate(2024, 2, 29), QTime(16, 45, 0, 123), Qt::UTC));
}

TEST(Record, ReplacingAReferenceReleasesTheOldObject)
{
    ReleaseLog log;
    TRemotable pai(kTypes[fixture::Pai]);
    auto first = std::make_unique<TXSDecimal>(QStringLiteral("1"));
    const void *firstAddress = first.get();
    pai.setDecimal(fixture::Valor, std::move(first));
    pai.setDecimal(fixture::Valor, std::make_unique<TXSDecimal>(QStringLiteral("2")));
    // The second decimal is still owned by the living record, so only the first has been reported.
    // The ASSERT also guards the index below.
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0], firstAddress);
    EXPECT_EQ(pai.decimal(fixture::Valor)->DecimalString(), QStringLiteral("2"));
}

TEST(Record, DestructionReleasesArrayElementsThenReferencesInDeclarationOrder)
{
    ReleaseLog log;
    // Filled by hand in the order expected: the parent, its array elements, then the single
    // references by their place in the Pai table, which are Nulavel, Quando, Valor and Filho. The
    // array comes first although Filhos is declared after them.
    std::vector<const void *> expected;
    {
        auto pai = TRemotable::create(kTypes[fixture::Pai]);
        expected.push_back(pai.get());
        TRemotable::RecordList filhos;
        filhos.push_back(TRemotable::create(kTypes[fixture::Filho]));
        filhos.push_back(nullptr); // a null element is skipped
        filhos.push_back(TRemotable::create(kTypes[fixture::FilhoElemento]));
        // Taken while the list still owns the children; it is moved into the parent further down.
        // Index 1 is the null.
        expected.push_back(filhos[0].get());
        expected.push_back(filhos[2].get());
        auto filho = TRemotable::create(kTypes[fixture::Filho]);
        auto neto = TRemotable::create(kTypes[fixture::Filho]);
        const void *netoAddress = neto.get();
        filho->setRecord(2, std::move(neto));
        auto quando = std::make_unique<TXSDateTime>(QStringLiteral("2024-01-01T00:00:00"));
        auto valor = std::make_unique<TXSDecimal>(QStringLiteral("3.14"));
        auto nulavel = std::make_unique<TXSDecimal>(QStringLiteral("1"));
        expected.push_back(nulavel.get());
        expected.push_back(quando.get());
        expected.push_back(valor.get());
        expected.push_back(filho.get());
        // The neto follows the child that owns it, because a record is reported before its
        // contents.
        expected.push_back(netoAddress);
        // Written in an order unlike the declaration order on purpose.
        pai->setRecord(fixture::FilhoProp, std::move(filho));
        pai->setDecimal(fixture::Valor, std::move(valor));
        pai->setDateTime(fixture::Quando, std::move(quando));
        pai->setDecimal(fixture::Nulavel, std::move(nulavel));
        pai->setRecords(fixture::Filhos, std::move(filhos));
    }
    // Comparing whole vectors checks order and number together: eight entries, and none for the
    // null element.
    EXPECT_EQ(g_released, expected);
}
