/*
 * Parses a translation file into languages with key and text pairs, and answers look-ups from the
 * selected language. Loading replaces the whole list and brings the selected index back into
 * range; a look-up then scans that language's pairs and falls back to the caller's text. Select a
 * language after loading, since an index is clamped to the languages present at that moment.
 */
#include "session/Localizer.h"

#include <QFile>
#include <stdexcept>

namespace session {

void TcxLocalizer::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // Read-only: other readers (another library of the suite) may hold the same file open.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read the translation file %1: %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<Language> languages;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An '=' at position 0 means an empty key, so "=abc" is skipped like a line without '='.
        if (eq <= 0 || languages.isEmpty())
            continue;
        QString text = line.mid(eq + 1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        languages.last().texts.append({line.left(eq).trimmed(), text});
    }
    // Members change only once the whole text is parsed, so a file that cannot be opened leaves
    // the earlier translations in use.
    m_languages = std::move(languages);
    m_fileName = fileName;
    setLanguageIndex(m_languageIndex);
}

QStringList TcxLocalizer::Languages() const
{
    QStringList names;
    for (const Language &l : m_languages)
        names << l.name;
    return names;
}

void TcxLocalizer::setLanguageIndex(int index)
{
    // With no languages the upper bound is -1 and the outer max gives 0; with two languages an
    // index of 5 becomes 1.
    m_languageIndex = std::max(0, std::min(index, int(m_languages.size()) - 1));
}

QString TcxLocalizer::translate(const QString &key, const QString &builtIn) const
{
    if (!m_active || m_languageIndex >= m_languages.size())
        return builtIn;
    for (const auto &[k, text] : m_languages.at(m_languageIndex).texts)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return text;
    return builtIn;
}

} // namespace session
