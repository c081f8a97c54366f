#pragma once
// The grid pack's localizer: replaces the pack's built-in texts with those of a translation file.

#include <QList>
#include <QString>
#include <QStringList>

namespace session {

/// Translations of the grid pack's built-in texts, read from a UTF-8 text file in this format:
///
///     ; comment lines start with ';' or '#'; blank lines are ignored
///     [Portuguese]                 ; one section per language, in the order the file lists them
///     NoDataToDisplay=<Sem dados para exibir>
///     [English]
///     NoDataToDisplay=<No data to display>
///
/// A line "key=text" gives the text of one built-in text (key without surrounding blanks, text up to
/// the end of the line; "\n" in the text stands for a line break). Lines before the first section
/// and lines without '=' are ignored. Languages are indexed from 0 in file order.
class TcxLocalizer
{
public:
    /// Reads the file; throws std::runtime_error when it exists but cannot be read.
    void LoadFromFile(const QString &fileName);
    /// Names of the languages the file defines, in file order.
    QStringList Languages() const;
    int LanguageCount() const { return int(m_languages.size()); }

    /// Selected language index (from 0). Setting an index beyond the last language selects the last;
    /// a negative one selects the first.
    int LanguageIndex() const { return m_languageIndex; }
    void setLanguageIndex(int index);

    bool Active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    QString FileName() const { return m_fileName; }

    /// The text of a built-in text: the selected language's translation while active, else `builtIn`.
    QString translate(const QString &key, const QString &builtIn) const;

private:
    struct Language
    {
        QString name;
        QList<QPair<QString, QString>> texts;
    };
    QList<Language> m_languages;
    QString m_fileName;
    int m_languageIndex = 0;
    bool m_active = false;
};

} // namespace session
