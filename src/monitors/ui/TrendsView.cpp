/*
 * A panel that shows the control chart of one characteristic chosen by program and characteristic,
 * and prints it. Refresh selects the store: the one given through UseStore, otherwise one opened
 * again from the configured location. It then chains FillPrograms, FillCharacteristics and
 * ShowSeries, and each step calls the next one itself. m_filling mutes the combo box handlers
 * while a list is rebuilt, so a refill does not start the chain a second time. ShowSeries turns
 * the chosen series into SPC figures for the chart and the text below it, and Layout stacks the
 * controls by a finger-sized row height.
 */
#include "monitors/ui/TrendsView.h"

#include "results/ResultsCsv.h"
#include "results/ResultsLocation.h"
#include "services/StringRes.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace korvel {

namespace {

constexpr int32_t kTextProgram = 49003;
constexpr int32_t kTextCharacteristic = 49004;
constexpr int32_t kTextPrint = 49005;
constexpr int32_t kTextNoDatabase = 49006;
constexpr int32_t kTextNoRuns = 49007;
constexpr int32_t kTextRunsNeeded = 49008;
constexpr int32_t kTextFigures = 49009;
constexpr int32_t kTextCapability = 49010;
constexpr int32_t kTextRulePoints = 49011;
constexpr int32_t kTextUnreadable = 49019;
constexpr int32_t kTextTitle = 49020;
constexpr int32_t kTextNoRulePoints = 49021;

QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

std::string Figure(double value)
{
    return QString::number(value, 'g', 6).toStdString();
}

// Capability indices: two decimals, or "-" when a figure is absent.
std::string Figure(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 2).toStdString() : std::string("-");
}

// About 9 mm on this screen, and never less than two lines of the font.
int FingerHeight(const QWidget &widget)
{
    // Without a usable logical DPI, 96 is assumed. For example, at 96 dpi a 9 mm row is 96*9/25.4
    // ≈ 34 px, but a font 20 px high raises it to 40.
    const double dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 96;
    return std::max(int(dpi * 9 / 25.4), widget.fontMetrics().height() * 2);
}

} // namespace

TrendsView::TrendsView(QWidget *parent)
    : QWidget(parent)
    , m_programs(new QComboBox(this))
    , m_characteristics(new QComboBox(this))
    , m_print(new QPushButton(this))
    , m_chart(new TrendsChart(this))
    , m_figures(new QLabel(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("picTrends"));
    m_programs->setObjectName(QStringLiteral("cboTrendProgram"));
    m_characteristics->setObjectName(QStringLiteral("cboTrendCharacteristic"));
    m_print->setObjectName(QStringLiteral("cmdTrendPrint"));
    m_chart->setObjectName(QStringLiteral("picTrendChart"));
    m_figures->setObjectName(QStringLiteral("lblTrendFigures"));
    m_message->setObjectName(QStringLiteral("lblTrendMessage"));
    m_programs->setToolTip(Text(kTextProgram));
    m_characteristics->setToolTip(Text(kTextCharacteristic));
    m_print->setText(Text(kTextPrint));
    m_figures->setWordWrap(true);
    m_message->setWordWrap(true);
    setAutoFillBackground(true);
    // clear, addItem and setCurrentIndex all emit currentIndexChanged while a list is refilled;
    // the flag keeps those emissions from calling back into the fill chain.
    connect(m_programs, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            FillCharacteristics();
    });
    connect(m_characteristics, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ShowSeries();
    });
    connect(m_print, &QPushButton::clicked, this, [this] { Print(); });
}

TrendsView::~TrendsView() = default;

void TrendsView::UseStore(std::shared_ptr<results::ResultsStore> store)
{
    m_given = std::move(store);
}

results::ResultsStore *TrendsView::Store()
{
    // A store given from outside takes precedence and is never reopened here.
    if (m_given)
        return m_given.get();
    return m_opened.get();
}

void TrendsView::Refresh()
{
    m_message->clear();
    if (!m_given) {
        // Opened again each time: the setting may have changed, another machine may have
        // written.
        m_opened.reset();
        const results::ResultsLocation location = results::ConfiguredLocation();
        if (location.kind == results::ResultsLocation::Kind::None) {
            m_message->setText(Text(kTextNoDatabase));
        } else {
            try {
                m_opened = results::OpenReader(location);
            } catch (const std::exception &error) {
                // The exception text is passed through RedactPassword before it is shown.
                m_message->setText(QString::fromStdString(
                    GetResStringFormat(kTextUnreadable, results::RedactPassword(error.what()))));
            }
        }
    }
    FillPrograms();
}

void TrendsView::FillPrograms()
{
    // The current name is kept so that the same program stays selected after a refill if it still
    // exists; otherwise the first entry is selected.
    const QString kept = m_programs->currentText();
    {
        m_filling = true;
        m_programs->clear();
        if (results::ResultsStore *store = Store()) {
            try {
                for (const std::string &program : store->Programs())
                    m_programs->addItem(QString::fromStdString(program));
            } catch (const std::exception &error) {
                m_message->setText(QString::fromStdString(
                    GetResStringFormat(kTextUnreadable, results::RedactPassword(error.what()))));
            }
        }
        const int index = m_programs->findText(kept);
        m_programs->setCurrentIndex(index >= 0 ? index : 0);
        m_filling = false;
    }
    // Called directly because the signal was muted during the refill.
    FillCharacteristics();
}

void TrendsView::FillCharacteristics()
{
    const QString kept = m_characteristics->currentText();
    m_filling = true;
    m_characteristics->clear();
    results::ResultsStore *store = Store();
    if (store && m_programs->count() > 0) {
        try {
            for (const auto &[feature, name] :
                 store->CharacteristicsOf(m_programs->currentText().toStdString()))
                m_characteristics->addItem(QString::fromStdString(feature + "." + name));
        } catch (const std::exception &error) {
            m_message->setText(QString::fromStdString(
                GetResStringFormat(kTextUnreadable, results::RedactPassword(error.what()))));
        }
    }
    const int index = m_characteristics->findText(kept);
    m_characteristics->setCurrentIndex(index >= 0 ? index : 0);
    m_filling = false;
    ShowSeries();
}

// Setting the program index fires the unmuted handler, which refills the characteristics for that
// program before the lookup below. If the characteristic is missing, the new program stays
// selected and false is returned.
bool TrendsView::Select(const std::string &program, const std::string &characteristic)
{
    const int p = m_programs->findText(QString::fromStdString(program));
    if (p < 0)
        return false;
    m_programs->setCurrentIndex(p);
    const int c = m_characteristics->findText(QString::fromStdString(characteristic));
    if (c < 0)
        return false;
    m_characteristics->setCurrentIndex(c);
    // Called explicitly because an unchanged index emits no signal.
    ShowSeries();
    return true;
}

void TrendsView::ShowSeries()
{
    results::SpcFigures figures;
    const std::string chosen = m_characteristics->currentText().toStdString();
    // rfind splits at the last dot, so "A.B.C" gives feature "A.B" and name "C"; a feature may
    // hold dots, a name may not.
    const size_t dot = chosen.rfind('.');
    results::ResultsStore *store = Store();
    if (store && dot != std::string::npos) {
        try {
            figures = results::SpcOfSeries(store->Series(m_programs->currentText().toStdString(),
                                                         chosen.substr(0, dot),
                                                         chosen.substr(dot + 1)));
        } catch (const std::exception &error) {
            m_message->setText(QString::fromStdString(
                GetResStringFormat(kTextUnreadable, results::RedactPassword(error.what()))));
        }
    } else if (store && m_message->text().isEmpty()) {
        m_message->setText(Text(kTextNoRuns));
    }
    m_chart->SetFigures(figures);
    // With no runs, the chart still receives the empty figures so the old curve disappears, and
    // the text is cleared.
    if (figures.count == 0) {
        m_figures->clear();
        Layout();
        return;
    }
    QString text = QString::fromStdString(
        GetResStringFormat(kTextFigures, std::to_string(figures.count), Figure(figures.mean),
                           Figure(figures.sigmaWithin), Figure(figures.sigmaOverall)));
    text += QLatin1Char('\n');
    // While too few runs exist, the number still needed replaces the capability indices.
    if (figures.RunsNeeded() > 0)
        text += QString::fromStdString(
            GetResStringFormat(kTextRunsNeeded, std::to_string(figures.RunsNeeded())));
    else
        text += QString::fromStdString(GetResStringFormat(kTextCapability, Figure(figures.cp),
                                                          Figure(figures.cpk), Figure(figures.pp),
                                                          Figure(figures.ppk)));
    text += QLatin1Char('\n');
    text += figures.RulePoints() > 0 ? QString::fromStdString(
                GetResStringFormat(kTextRulePoints, std::to_string(figures.RulePoints())))
                                     : Text(kTextNoRulePoints);
    m_figures->setText(text);
    // A "no runs" message left from an earlier selection is removed once data is shown; other
    // messages stay.
    if (m_message->text() == Text(kTextNoRuns))
        m_message->clear();
    // Layout runs after the text changes because the message row gets height only when the message
    // is not empty.
    Layout();
}

QString TrendsView::FiguresText() const
{
    return m_figures->text();
}

QString TrendsView::MessageText() const
{
    return m_message->text();
}

void TrendsView::resizeEvent(QResizeEvent *)
{
    Layout();
}

void TrendsView::Layout()
{
    const int finger = FingerHeight(*this);
    const int gap = finger / 6;
    const int w = width();
    // The print button is at least two rows wide, or its caption plus half a row.
    const int printWidth = std::max(
        finger * 2, m_print->fontMetrics().horizontalAdvance(m_print->text()) + finger / 2);
    // The lists share the remaining width 4:6. For example, w=800, printWidth=100, gap=6 gives
    // listWidth 338, programs 270 wide, and characteristics 405 wide starting at x=282.
    const int listWidth = (w - printWidth - 4 * gap) / 2;
    m_programs->setGeometry(gap, gap, std::max(0, listWidth * 4 / 5), finger);
    m_characteristics->setGeometry(gap * 2 + listWidth * 4 / 5, gap, std::max(0, listWidth * 6 / 5),
                                   finger);
    m_print->setGeometry(w - gap - printWidth, gap, printWidth, finger);
    const int lines = m_figures->fontMetrics().lineSpacing();
    // Room for the three lines ShowSeries writes; the message gets two lines when present.
    const int figuresHeight = lines * 3 + gap;
    const int messageHeight = m_message->text().isEmpty() ? 0 : lines * 2;
    const int chartTop = finger + 2 * gap;
    // The chart takes whatever height is left, clamped to zero for a very small widget.
    const int chartHeight = std::max(0, height() - chartTop - figuresHeight - messageHeight - gap);
    m_chart->setGeometry(gap, chartTop, std::max(0, w - 2 * gap), chartHeight);
    m_figures->setGeometry(gap, chartTop + chartHeight, w - 2 * gap, figuresHeight);
    m_message->setGeometry(gap, chartTop + chartHeight + figuresHeight, w - 2 * gap, messageHeight);
}

void TrendsView::PrintOn(QPrinter &printer)
{
    QPainter painter;
    // If the printer cannot be opened, nothing is drawn.
    if (!painter.begin(&printer))
        return;
    const QRect page = painter.viewport();
    QFont font = painter.font();
    // The size is given in points, so the text keeps its size on a high-resolution page whose
    // viewport has many device pixels.
    font.setPointSizeF(10);
    painter.setFont(font);
    const int line = painter.fontMetrics().lineSpacing();
    // A two-line band at the top holds the title with the characteristic and program.
    painter.drawText(QRect(page.left(), page.top(), page.width(), line * 2), Qt::AlignLeft,
                     QString::fromStdString(GetResStringFormat(
                         kTextTitle, m_characteristics->currentText().toStdString(),
                         m_programs->currentText().toStdString())));
    const QString figures = m_figures->text() + QLatin1Char('\n') + m_message->text();
    // Five lines at the bottom hold the three figure lines and the message; the chart fills the
    // band in between.
    const int figuresHeight = line * 5;
    m_chart->Render(painter,
                    QRect(page.left(), page.top() + line * 2, page.width(),
                          page.height() - line * 2 - figuresHeight));
    painter.setPen(Qt::black);
    painter.drawText(QRect(page.left(), page.bottom() - figuresHeight, page.width(), figuresHeight),
                     Qt::AlignLeft | Qt::TextWordWrap, figures);
    painter.end();
}

std::string TrendsView::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    std::string file;
    // When this environment variable names a folder, output goes to a PDF there, named with a
    // timestamp down to milliseconds, and its path is returned. Otherwise the printer's own
    // destination is used and the result is an empty string.
    if (const char *folder = std::getenv("KORVEL_PRINT_TO_PDF"); folder && *folder) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        const QString name = QStringLiteral("Trends-%1.pdf")
                                 .arg(QDateTime::currentDateTime().toString(
                                     QStringLiteral("yyyyMMdd-hhmmss-zzz")));
        file = QDir(QString::fromLocal8Bit(folder)).filePath(name).toStdString();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
    }
    PrintOn(printer);
    return file;
}

} // namespace korvel
