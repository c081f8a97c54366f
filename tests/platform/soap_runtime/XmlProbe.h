/*
 * Parses serialised XML and reports on the root's direct children by local name, so that checks do
 * not depend on prefixes. The bytes are parsed first, and the root is then searched for the name.
 */
#pragma once
// Reads back what the serialiser wrote: the root's child elements by local name.

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <vector>

struct ElementProbe
{
    bool present = false;
    bool nil = false;
    QString ns;
    QString text;
    int count = 0; // how many children carry that name
};

inline QDomElement rootOf(const QByteArray &xml)
{
    QDomDocument doc;
    // The true switches on namespace processing; without it localName() would be empty and nothing
    // would match.
    doc.setContent(xml, true);
    return doc.documentElement();
}

inline ElementProbe probeChild(const QDomElement &parent, const QString &localName)
{
    ElementProbe p;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() != localName)
            continue;
        // The first match supplies the details; later ones only raise the count.
        if (!p.present) {
            p.present = true;
            p.nil = e.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                  QStringLiteral("nil")) == QStringLiteral("true");
            p.ns = e.namespaceURI();
            p.text = e.text();
        }
        ++p.count;
    }
    return p;
}

inline ElementProbe probe(const QByteArray &xml, const QString &localName)
{
    return probeChild(rootOf(xml), localName);
}
