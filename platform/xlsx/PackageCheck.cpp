/*
 * Proves that a finished xlsx file can be read back in full. checkPackage() walks the zip entries
 * in order, decompresses each one and, for the parts named in its expectations, passes the chunks
 * through a TagCounter whose totals must match the expected ones. Entries without an expectation
 * are checked for size and checksum alone. The first mismatch ends the run through incomplete(),
 * which throws.
 */
#include "platform/xlsx/PackageCheck.h"

#include "platform/xlsx/Workbook.h"

#include <QFile>
#include <QHash>
#include <array>
#include <cstring>
#include <minizip/unzip.h>

namespace xlsx {

namespace {

// Counts tags in a stream of chunks; a tag split between two chunks is still seen once.
class TagCounter
{
public:
    void feed(const char *data, size_t size)
    {
        // The tail of the previous chunk is carried over, so a tag split between two chunks is
        // seen; count() skips matches that lie wholly inside it.
        m_buffer.assign(m_tail);
        m_buffer.append(data, size);
        count("<row ", rows);
        count("</row>", rowEnds);
        count("<c ", cells);
        // Five bytes are the most of "</row>" that a chunk can end with and still leave it
        // unfinished.
        const size_t keep = std::min<size_t>(m_buffer.size(), kLongest - 1);
        m_tail.assign(m_buffer.data() + m_buffer.size() - keep, keep);
        // The end is gathered across chunks, so a closing tag is recognised even when the last
        // chunk holds only part of it.
        m_last.append(data, size);
        if (m_last.size() > 64)
            m_last.erase(0, m_last.size() - 64);
    }
    bool endsWith(const char *text) const
    {
        const size_t n = std::strlen(text);
        size_t end = m_last.find_last_not_of(" \r\n\t");
        return end != std::string::npos && end + 1 >= n && m_last.compare(end + 1 - n, n, text) == 0;
    }
    qint64 rows = 0, rowEnds = 0, cells = 0;

private:
    static constexpr size_t kLongest = 6; // "</row>"
    // With the tail "1</ro" and new data "w>", "</row>" starts at 1 and ends at 7, past the 5
    // carried bytes, so it counts now.
    void count(const char *tag, qint64 &counter)
    {
        const size_t n = std::strlen(tag);
        // Matches that lie wholly inside the carried tail were counted with the previous chunk.
        for (size_t at = m_buffer.find(tag); at != std::string::npos; at = m_buffer.find(tag, at + 1))
            if (at + n > m_tail.size())
                ++counter;
    }
    std::string m_buffer, m_tail, m_last;
};

[[noreturn]] void incomplete(const QString &path, const QString &detail)
{
    throw XlsxError(
        QStringLiteral("O arquivo gravado %1 ficou incompleto (%2); o disco pode estar cheio ou o "
                       "tamanho de arquivo permitido foi ultrapassado")
            .arg(path, detail));
}

} // namespace

void checkPackage(const QString &path, const std::vector<PartExpectation> &sheets)
{
    const QByteArray encoded = QFile::encodeName(path);
    unzFile zip = unzOpen64(encoded.constData());
    if (!zip)
        incomplete(path, QStringLiteral("não é um pacote legível"));
    // incomplete() leaves by exception, so a destructor closes the handle on every way out.
    struct Closer
    {
        unzFile zip;
        ~Closer() { unzClose(zip); }
    } closer{zip};

    QHash<QString, const PartExpectation *> wanted;
    for (const PartExpectation &e : sheets)
        wanted.insert(e.name, &e);
    int sheetsSeen = 0;
    std::array<char, 1 << 16> chunk;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // The call gets one byte less than the zeroed buffer, so even a name that fills it ends in
        // a null.
        std::array<char, 512> nameBuffer{};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), nameBuffer.size() - 1, nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            incomplete(path, QStringLiteral("índice ilegível"));
        const QString name = QString::fromUtf8(nameBuffer.data());
        const PartExpectation *expectation = wanted.value(name);
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            incomplete(path, QStringLiteral("parte %1 ilegível").arg(name));
        TagCounter counter;
        qint64 total = 0;
        int got = 0;
        while ((got = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()))) > 0) {
            total += got;
            if (expectation)
                counter.feed(chunk.data(), size_t(got));
        }
        // minizip compares the checksum at close, and only once the entry has been read to its
        // end, which is why parts without an expectation are read too.
        const int closed = unzCloseCurrentFile(zip);
        if (got < 0 || closed != UNZ_OK || quint64(total) != info.uncompressed_size)
            incomplete(path, QStringLiteral("parte %1 corrompida").arg(name));
        if (!expectation)
            continue;
        ++sheetsSeen;
        // A file cut inside a row shows more opening than closing tags, so both are compared.
        if (counter.rows != expectation->rows || counter.rowEnds != expectation->rows ||
            counter.cells != expectation->cells || !counter.endsWith("</worksheet>"))
            incomplete(path, QStringLiteral("a planilha %1 tem %2 de %3 linhas e %4 de %5 células")
                                 .arg(name)
                                 .arg(counter.rowEnds)
                                 .arg(expectation->rows)
                                 .arg(counter.cells)
                                 .arg(expectation->cells));
    }
    // Catches a sheet part that is absent or that the walk never reached.
    if (sheetsSeen != int(sheets.size()))
        incomplete(path, QStringLiteral("%1 de %2 planilhas").arg(sheetsSeen).arg(sheets.size()));
}

} // namespace xlsx
