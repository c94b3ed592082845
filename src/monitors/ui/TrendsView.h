#pragma once

#include "monitors/ui/TrendsChart.h"
#include "results/ResultsStore.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QPrinter;

namespace korvel {

// The Trends tab: for a characteristic of a program, its control chart over the stored runs
// (TrendsChart) and its figures: mean and sigmas, the points that break a Western Electric
// rule, and Cp, Cpk, Pp, Ppk once there are 20 runs, or how many more are needed. The program
// and the characteristic are chosen in two finger-sized lists; the program of the newest run
// comes first. Print prints the tab (to a PDF file in $KORVEL_PRINT_TO_PDF when that is set).
class TrendsView : public QWidget
{
    Q_OBJECT

public:
    explicit TrendsView(QWidget *parent = nullptr);
    ~TrendsView() override;

    // Reads the configured results database again (the tab was selected, a run ended).
    void Refresh();
    // Reads this store instead of the configured one (tests, benchmarks); null: configured.
    void UseStore(std::shared_ptr<results::ResultsStore> store);
    // Chooses a program and a characteristic ("FEATURE.CHARACTERISTIC"); false when unknown.
    bool Select(const std::string &program, const std::string &characteristic);

    // The texts the operator reads under the chart.
    QString FiguresText() const;
    QString MessageText() const;
    TrendsChart &Chart() const { return *m_chart; }
    // Prints the tab: title, chart and figures on one landscape page. The PDF file written
    // ("" for a real printer or a failure).
    std::string Print();
    // Paints what Print prints onto any printer set up by the caller.
    void PrintOn(QPrinter &printer);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillPrograms();
    void FillCharacteristics();
    void ShowSeries();
    void Layout();
    results::ResultsStore *Store();

    std::shared_ptr<results::ResultsStore> m_given;
    std::shared_ptr<results::ResultsStore> m_opened;
    QComboBox *m_programs;
    QComboBox *m_characteristics;
    QPushButton *m_print;
    TrendsChart *m_chart;
    QLabel *m_figures;
    QLabel *m_message;
    bool m_filling = false;
};

} // namespace korvel
