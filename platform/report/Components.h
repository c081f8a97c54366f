#pragma once
// The printable elements of a band: labels, data texts, memos, sums, lines, shapes, images,
// system variables and sub-reports. Positions and sizes are millimetres within the band.
#include "platform/report/DisplayFormat.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace report {

class DataPipeline;
class TppBand;
class TppChildReport;
class TppCustomReport;
class TppGroup;
struct RenderContext; // engine-private

enum TppAlignment { taLeftJustify, taRightJustify, taCenter };

struct TppFont
{
    QString Name = QStringLiteral("Arial");
    double Size = 8; // points
    bool Bold = false, Italic = false, Underline = false;
    QColor Color = Qt::black;
};

/// Base of every element: a named QObject owned by its band.
class TppComponent : public QObject
{
    Q_OBJECT
public:
    TppComponent(TppBand *band, const QString &name);

    double Left = 0, Top = 0, Width = 20, Height = 4.233;
    bool Visible = true;
    int Tag = 0;

    TppBand *Band() const;
    /// The report (or sub-report) whose band holds this element.
    TppCustomReport *Report() const;

    /// Appends the element's drawing objects (engine-private).
    virtual void render(RenderContext &ctx) const = 0;
    /// Whether the element can grow downwards (memo, sub-report).
    virtual bool stretches() const { return false; }
};

/// Common text attributes.
class TppCustomText : public TppComponent
{
    Q_OBJECT
public:
    using TppComponent::TppComponent;

    TppFont Font;
    TppAlignment Alignment = taLeftJustify;
    bool Transparent = true;
    QColor Color = Qt::white; // background when not transparent
    QString DisplayFormat;
    bool BlankWhenZero = false;
    /// A single-line text wider than its box is drawn in a smaller font until it fits, so that it
    /// is never cut and never runs over its neighbour.
    bool ShrinkToFit = false;
    /// Whether a data text or sum keeps its row key when its pipeline names key fields (texts that
    /// are no amount to look behind can be left out).
    bool KeepsKey = true;
    /// Text as it would print now (data elements read the current row of their pipeline).
    virtual QString Text() const = 0;
    void render(RenderContext &ctx) const override;

protected:
    /// Index of the row key stored for the text drawn now (engine use); -1 for none.
    virtual int drawKey(RenderContext &ctx) const;
};

class TppLabel : public TppCustomText
{
    Q_OBJECT
public:
    using TppCustomText::TppCustomText;
    QString Caption;
    QString Text() const override { return Caption; }
};

/// A field of a data pipeline.
class TppDBText : public TppCustomText
{
    Q_OBJECT
public:
    using TppCustomText::TppCustomText;
    DataPipeline *Pipeline = nullptr; // null: the report's own pipeline
    QString DataField;
    /// The value of the field in the current row (the row being printed while the report runs).
    QVariant FieldValue() const;
    QString Text() const override;

protected:
    int drawKey(RenderContext &ctx) const override;

private:
    mutable int m_column = -1;
    mutable quint64 m_columnSerial = 0;
};

/// Text that wraps at its width and, with Stretch, grows downwards with its lines.
class TppMemo : public TppCustomText
{
    Q_OBJECT
public:
    using TppCustomText::TppCustomText;
    QStringList Lines;
    bool Stretch = true;
    QString Text() const override { return Lines.join(QLatin1Char('\n')); }
    void render(RenderContext &ctx) const override;
    bool stretches() const override { return Stretch; }
};

/// A memo whose text is a field of a pipeline.
class TppDBMemo : public TppMemo
{
    Q_OBJECT
public:
    using TppMemo::TppMemo;
    DataPipeline *Pipeline = nullptr;
    QString DataField;
    QString Text() const override;
};

enum TppDBCalcType { dcSum, dcCount };

/// The sum (or count) of a field over the rows of its scope; restarts when `ResetGroup` breaks
/// (never when null: a running total over the whole run of its report).
class TppDBCalc : public TppCustomText
{
    Q_OBJECT
public:
    using TppCustomText::TppCustomText;
    DataPipeline *Pipeline = nullptr;
    QString DataField;
    TppGroup *ResetGroup = nullptr;
    TppDBCalcType DBCalcType = dcSum;

    Amount Value() const { return m_value; }
    QString Text() const override;

    // Engine use.
    void reset()
    {
        m_value = {};
        m_count = 0;
        m_firstRow.reset();
    }
    void accumulate(const QVariant &v);
    /// Whether the key fields of the first row of the current scope are known.
    bool hasFirstRow() const { return m_firstRow.has_value(); }
    void setFirstRow(const QVariantMap &keys) { m_firstRow = keys; }

protected:
    int drawKey(RenderContext &ctx) const override;

private:
    Amount m_value;
    qint64 m_count = 0;
    std::optional<QVariantMap> m_firstRow;
};

enum TppSystemVarType { vtPrintDateTime, vtDate, vtTime, vtPageNo, vtPageCount, vtPageNoDesc, vtPageSetDesc };

/// Date and time of printing, page number, page count, "Página N de M".
class TppSystemVariable : public TppCustomText
{
    Q_OBJECT
public:
    using TppCustomText::TppCustomText;
    TppSystemVarType VarType = vtPrintDateTime;
    QString Text() const override;
    void render(RenderContext &ctx) const override;
};

enum TppLinePosition { lpTop, lpBottom, lpLeft, lpRight };

class TppLine : public TppComponent
{
    Q_OBJECT
public:
    using TppComponent::TppComponent;
    TppLinePosition Position = lpTop;
    double Weight = 0.75; // points
    QColor PenColor = Qt::black;
    void render(RenderContext &ctx) const override;
};

/// A rectangle with a fill colour.
class TppShape : public TppComponent
{
    Q_OBJECT
public:
    using TppComponent::TppComponent;
    QColor BrushColor = Qt::white;
    bool BrushClear = false;
    QColor PenColor = Qt::black;
    double PenWidth = 0.75; // points; 0 for no outline
    /// Reaches down to the bottom of its band when the band grows.
    bool ParentHeight = false;
    void render(RenderContext &ctx) const override;
};

/// A bitmap; with Stretch it fills its box, otherwise it keeps its proportions inside it.
class TppImage : public TppComponent
{
    Q_OBJECT
public:
    using TppComponent::TppComponent;
    bool Stretch = true;
    QImage Picture;
    /// Loads a bitmap from a file; on failure the image is left empty and false is returned.
    bool LoadFromFile(const QString &path);
    /// Loads a bitmap from bytes (a logo read from the database); on failure it is left empty.
    bool LoadFromData(const QByteArray &data);
    void render(RenderContext &ctx) const override;
};

/// A child report over its own pipeline, printed inside the band that holds it.
class TppSubReport : public TppComponent
{
    Q_OBJECT
public:
    TppSubReport(TppBand *band, const QString &name);
    ~TppSubReport() override;
    TppChildReport *Report() const { return m_child; }
    /// Moves the whole sub-report to the next page rather than split it (unless it is taller than a page).
    bool KeepTogether = false;
    void render(RenderContext &ctx) const override;
    bool stretches() const override { return true; }

private:
    TppChildReport *m_child;
};

} // namespace report
