/*
 * Paints the report on a white ground and hands the drawing to the writer set by the window.
 */
#include "teachwin/ReportView.h"

#include "monitors/ui/ReportWriter.h"
#include "services/Contain.h"

#include <QPainter>

namespace korvel {

ReportView::ReportView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picReport"));
    setMouseTracking(true);
    // Opaque paint is declared because paintEvent fills the whole rectangle white before the
    // writer draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

ReportView::~ReportView() = default;

void ReportView::SetWriter(std::shared_ptr<ReportWriter> writer)
{
    m_writer = std::move(writer);
    // Repaints at once so the new writer's lines replace the old ones.
    update();
}

void ReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_writer)
        Contained("picReport.Paint", [&] { m_writer->Paint(painter); });
}

} // namespace korvel
