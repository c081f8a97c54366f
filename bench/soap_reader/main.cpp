// Time to read a well-formed vehicle record against the time to refuse hostile documents of about the same
// size, all measured in this run. Last line: "ratio <value>" (the slowest refusal against the good read).
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TRemotable.h"
#include "platform/soap_runtime/XmlSerializer.h"
#include "soap/Registration.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

using namespace soaprt;

namespace {

// The Veiculo record with `trailers` trailers, each with its plate.
QByteArray vehicle(int trailers)
{
    QByteArray xml = "<Veiculo xmlns=\"urn:x\"><Placa>ABC1234</Placa><Reboques>";
    for (int i = 0; i < trailers; ++i)
        xml += "<Veiculo><Placa>REB" + QByteArray::number(i) +
               "</Placa><Renavam>00012345678</Renavam></Veiculo>";
    return xml + "</Reboques></Veiculo>";
}

// Best of a few runs, in milliseconds; `refused` says whether the reader must refuse the document.
double timeRead(const QByteArray &xml, const TypeDesc &type, bool refused)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        bool threw = false;
        try {
            recordFromXml(xml, type);
        } catch (const SoapError &) {
            threw = true;
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (threw != refused) {
            std::fprintf(stderr, "unexpected %s\n", threw ? "refusal" : "acceptance");
            std::exit(1);
        }
    }
    return best;
}

// Resident memory of this process in bytes.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

} // namespace

int main()
{
    soap::registerAll();
    const TypeDesc *type = soap::findType(QStringLiteral("WSCargas"), QStringLiteral("Veiculo4"));
    const QByteArray good = vehicle(40000);
    const double goodMs = timeRead(good, *type, false);
    const double twiceMs = timeRead(vehicle(80000), *type, false);
    std::printf("well-formed record, %.1f MB: %.2f ms; twice the size: %.2f ms (scaling %.2f)\n",
                good.size() / 1e6, goodMs, twiceMs, twiceMs / goodMs);

    QByteArray attributes = "<Veiculo";
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    attributes += "/>";
    const QByteArray nesting = "<Veiculo>" + QByteArray("<Reboques><Veiculo>").repeated(20000) + "</Veiculo>";
    const QByteArray entity = "<!DOCTYPE Veiculo [<!ENTITY e \"" + QByteArray(4000, 'x') +
                              "\">]><Veiculo><Placa>" + QByteArray("&e;").repeated(50000) +
                              "</Placa></Veiculo>";
    struct Hostile
    {
        const char *what;
        const QByteArray *xml;
    };
    double worst = 0;
    for (const Hostile &h :
         {Hostile{"200,000 attributes", &attributes}, Hostile{"20,000 nested records", &nesting},
          Hostile{"one entity repeated 50,000 times", &entity}}) {
        const double ms = timeRead(*h.xml, *type, true);
        // Against the good read scaled to the hostile document's size.
        const double ratio = ms / (goodMs * double(h.xml->size()) / double(good.size()));
        worst = std::max(worst, ratio);
        std::printf("refusing %s, %.2f MB: %.2f ms, ratio %.3f\n", h.what, h.xml->size() / 1e6, ms, ratio);
    }
    // Many empty records: what the read record holds against the document's size.
    const QByteArray empty =
        "<Veiculo><Reboques>" + QByteArray("<Veiculo/>").repeated(200000) + "</Reboques></Veiculo>";
    const double before = residentBytes();
    {
        auto held = recordFromXml(empty, *type);
        std::printf("200,000 empty records, %.2f MB: the record holds %.1f MB (%.1f times the document)\n",
                    empty.size() / 1e6, (residentBytes() - before) / 1e6,
                    (residentBytes() - before) / empty.size());
    }
    std::printf("ratio %.3f\n", worst);
    soap::releaseAll();
    return 0;
}
