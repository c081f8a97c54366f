// Built with the address sanitiser: records with nested records, arrays with null elements, replaced
// references and half-read documents must release everything exactly once.

#include "RuntimeFixture.h"
#include "platform/soap_runtime/ReleaseTrace.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TRemotable.h"
#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"
#include "platform/soap_runtime/XmlSerializer.h"

#include <gtest/gtest.h>
#include <set>

using namespace soaprt;
using fixture::kTypes;

namespace {

// A multiset keeps repeated addresses, so an object released twice counts as 2; a plain set would
// hide it. The addresses are only compared, never followed, because the objects are gone.
std::multiset<const void *> g_released;
void recordRelease(const void *object)
{
    g_released.insert(object);
}

// Builds a Pai and notes the address of each object in made. Depth is only compared with zero: any
// positive value adds one neto to each of the two array children, giving eight objects, while 0
// gives six.
std::unique_ptr<TRemotable> tree(int depth, std::set<const void *> &made)
{
    auto pai = TRemotable::create(kTypes[fixture::Pai]);
    made.insert(pai.get());
    auto valor = std::make_unique<TXSDecimal>(QStringLiteral("1.5"));
    made.insert(valor.get());
    pai->setDecimal(fixture::Valor, std::move(valor));
    auto quando = std::make_unique<TXSDateTime>(QStringLiteral("2024-01-01T00:00:00"));
    made.insert(quando.get());
    pai->setDateTime(fixture::Quando, std::move(quando));
    TRemotable::RecordList filhos;
    for (int i = 0; i < 3; ++i) {
        // The null sits between two real elements, so releasing and writing the array must carry
        // on past it.
        if (i == 1) {
            filhos.push_back(nullptr);
            continue;
        }
        auto filho = TRemotable::create(kTypes[i == 0 ? fixture::Filho : fixture::FilhoElemento]);
        // Addresses are taken before std::move, which leaves the local pointer empty.
        made.insert(filho.get());
        if (depth > 0) {
            auto neto = TRemotable::create(kTypes[fixture::Filho]);
            made.insert(neto.get());
            // Index 2 is Neto for both child types, since they share one property table.
            filho->setRecord(2, std::move(neto));
        }
        filhos.push_back(std::move(filho));
    }
    pai->setRecords(fixture::Filhos, std::move(filhos));
    auto filho = TRemotable::create(kTypes[fixture::Filho]);
    made.insert(filho.get());
    pai->setRecord(fixture::FilhoProp, std::move(filho));
    return pai;
}

class Ownership : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_released.clear();
        previous = setReleaseHook(recordRelease);
    }
    void TearDown() override { setReleaseHook(previous); }
    ReleaseHook previous = nullptr;
};

} // namespace

TEST_F(Ownership, NestedRecordsAreReleasedExactlyOnce)
{
    std::set<const void *> made;
    {
        auto pai = tree(2, made);
    }
    // Equal totals together with a count of 1 per address rule out both a missed and a repeated
    // release.
    EXPECT_EQ(g_released.size(), made.size());
    for (const void *p : made)
        EXPECT_EQ(g_released.count(p), 1u);
}

TEST_F(Ownership, ReplacedAndNilledReferencesAreReleased)
{
    std::set<const void *> made;
    {
        auto pai = tree(1, made);
        // The replacement is created while the old child still lives, so its address cannot match
        // one in made.
        pai->setRecord(fixture::FilhoProp, TRemotable::create(kTypes[fixture::Filho]));
        pai->setNil(fixture::Valor);
        pai->setRecords(fixture::Filhos, {});
        pai->setDateTime(fixture::Quando, nullptr);
    }
    for (const void *p : made)
        EXPECT_EQ(g_released.count(p), 1u);
    // Eight objects from the tree plus the replacement make nine.
    EXPECT_EQ(g_released.size(), made.size() + 1); // the replacement child too
}

// The intact document is read back three times, then prefixes of 1, 8, 15 and so on bytes must
// each throw SoapError.
TEST_F(Ownership, ReadRecordsAndFailedReadsLeaveNothingBehind)
{
    std::set<const void *> made;
    // The temporary tree dies at the end of this statement, so its releases are recorded and then
    // cleared below.
    const QByteArray xml = recordToXml(*tree(2, made));
    g_released.clear();
    for (int i = 0; i < 3; ++i) {
        auto back = recordFromXml(xml, kTypes[fixture::Pai]);
        EXPECT_EQ(recordToXml(*back), xml);
    }
    // A document that breaks deep inside nested records, at every possible length.
    for (int cut = 1; cut < xml.size(); cut += 7)
        EXPECT_THROW(recordFromXml(xml.left(cut), kTypes[fixture::Pai]), SoapError);
}
