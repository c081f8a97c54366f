// soap-registry-dump: runs the contract modules' registration steps as a library load runs them and prints
// every registration call, one a line, in the order it happened: the kind, then the stored items,
// tab-separated. With --summary it prints the number of calls of each kind instead.

#include "platform/soap_runtime/RegistrationJournal.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/SoapRuntime.h"
#include "soap/Registration.h"

#include <QTextStream>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0) {
            summary = true;
        } else {
            std::fprintf(stderr, "usage: soap-registry-dump [--summary]\n");
            return 2;
        }
    }
    try {
        soap::registerAll();
    } catch (const soaprt::SoapError &e) {
        std::fprintf(stderr, "soap-registry-dump: registration failed: %s\n", e.what());
        return 1;
    }
    const auto &journal = soaprt::registrationJournal();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    if (summary) {
        static const char *const kinds[] = {"interface", "action", "options", "method",
                                            "parameter", "class",  "type",    "property"};
        for (const char *kind : kinds)
            out << kind << '\t' << journal.count(QString::fromLatin1(kind)) << '\n';
        out << "total\t" << journal.entries().size() << '\n';
    } else {
        for (const auto &e : journal.entries())
            out << e.kind << '\t' << e.fields.join(QLatin1Char('\t')) << '\n';
    }
    out.flush();
    soap::releaseAll();
    return 0;
}
