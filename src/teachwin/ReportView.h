#pragma once

#include <QWidget>

#include <memory>

namespace korvel {

class ReportWriter;

// The report view of the "report" tab ("picReport"): the lines of its report writer on white.
// The window gives it the writer when it makes its display objects; until then it is blank.
class ReportView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportView(QWidget *parent);
    ~ReportView() override;

    void SetWriter(std::shared_ptr<ReportWriter> writer);
    // The writer whose lines the view shows (null before the window has made one).
    ReportWriter *Writer() const { return m_writer.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<ReportWriter> m_writer;
};

} // namespace korvel
