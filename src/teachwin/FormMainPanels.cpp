// FormMain: the panel under the sidebar, errors, help tips, the status bar, pointer handling
// of the window's areas, and the layout.
#include "teachwin/FormMain.h"
#include "teachwin/ReportView.h"

#include "automation/HostContext.h"
#include "components/ui/PartDisplayGraphics.h"
#include "monitors/ui/ReportWriter.h"
#include "monitors/ui/TrendsView.h"
#include "server/FormController.h"
#include "services/Contain.h"
#include "services/StringRes.h"
#include "teachwin/CommandBar.h"
#include "teachwin/EditorView.h"
#include "teachwin/ErrorPanel.h"
#include "teachwin/HelpTipTimer.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/ProbePanel.h"
#include "teachwin/ReportFont.h"
#include "teachwin/StatusBar.h"
#include "teachwin/TabStrip.h"
#include "teachwin/TransparentDraw.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace korvel {

// ---- Panels

void FormMain::ShowPanel(Panel panel)
{
    // Exactly one of the three panels under the sidebar is visible at a time; any other value
    // hides all three.
    m_probePanel->setVisible(panel == Panel::Probe);
    m_xyz->setVisible(panel == Panel::Position);
    m_errorPanel->setVisible(panel == Panel::Errors);
}

void FormMain::ShowErrors()
{
    ShowPanel(Panel::Errors);
}

void FormMain::ShowProbe()
{
    ShowPanel(Panel::Probe);
}

void FormMain::ShowXYZ()
{
    ShowPanel(Panel::Position);
}

// The panel's text is set first, then the error panel is brought up over the probe and position
// panels.
void FormMain::DisplayError(int32_t number, const std::string &source,
                            const std::string &description)
{
    m_errorPanel->Show(number, source, description);
    ShowErrors();
}

// Posts %&C through the host context ahead of other commands, resets the error panel to the 44023
// text and brings the probe panel back.
void FormMain::ClearError(bool beep)
{
    Contained("FormMain.ClearError", [&] {
        if (m_controller)
            if (std::shared_ptr<HostContext> context = m_controller->Context())
                context->CommandPostPriority("%&C");
    });
    m_errorPanel->Clear(GetResString(44023));
    ShowProbe();
    if (!beep)
        return;
    // With beep, five beeps sound; each is followed by 1000 event-processing rounds that space
    // them out and keep the window responsive, and an empty beep handler only gives the pause.
    for (int i = 0; i < 5; ++i) {
        if (m_options.beep)
            m_options.beep();
        for (int round = 0; round < 1000; ++round)
            QCoreApplication::processEvents();
    }
    // Posted only on the beeping path, after the five beeps.
    PostCommand("TQB BZ 1,3");
}

void FormMain::SetHelpTips(const std::string &message)
{
    m_helpTimer->Schedule(message);
}

void FormMain::SetAlignmentStatus(const std::string &text)
{
    // Status bar panel 4 holds the alignment status.
    m_statusBar->SetPanelText(4, QString::fromStdString(text));
}

void FormMain::SetTipName(const Variant &name)
{
    // Status bar panel 5 holds the tip name, converted from the variant to text.
    m_statusBar->SetPanelText(5, QString::fromStdString(name.ToString()));
}

void FormMain::SetNoValidTips(const std::string &text)
{
    m_probePanel->SetNoValidTips(QString::fromStdString(text));
}

void FormMain::SetPanelText(int16_t index, const std::string &text)
{
    m_statusBar->SetPanelText(index, QString::fromStdString(text));
}

// ---- Pictures of the panels

void FormMain::SetModePicture(int index)
{
    // Only the index is stored; the picture itself is drawn from it on the next paint.
    m_modePictureIndex = index;
    const ModeSettings &settings = SettingsOfMode(m_mode);
    (void)settings;
    m_modePicture->update();
}

void FormMain::PaintModePicture(QPainter &painter)
{
    // A negative index leaves the box empty.
    if (m_modePictureIndex < 0)
        return;
    const QImage picture = m_sideBarImages.Picture(m_modePictureIndex + 1);
    if (picture.isNull())
        return;
    // Centred vertically in the box, at its left edge.
    const int y = std::max(0, (m_modePicture->height() - picture.height()) / 2);
    // For example, a 60-pixel box and a 32-pixel picture give y = 14; a picture taller than the
    // box starts at y = 0.
    DrawTransparent(painter, picture, Px(120), y);
}

void FormMain::PaintPosition(QPainter &painter)
{
    // The handler paints inside Contained, under the picXYZ.Paint source name.
    if (m_xyzHandler)
        Contained("picXYZ.Paint", [&] { m_xyzHandler->Paint(painter); });
}

// ---- Pointer over the window's areas

bool FormMain::IsEditorArea(const QObject *watched) const
{
    // Mouse events of a scroll area go to its viewport, so both the list widget and its viewport
    // count as the editor.
    QWidget *list = m_editor ? m_editor->Widget() : nullptr;
    if (!list || !watched)
        return false;
    if (watched == list)
        return true;
    auto *area = qobject_cast<QAbstractScrollArea *>(list);
    return area && watched == area->viewport();
}

// Picks the help tip for the area under the pointer: the form and tab command strip give an empty
// text, the sidebar a single space, the report and editor their own texts, and the status bar a
// tip chosen by the panel under x.
std::string FormMain::RegionTip(QObject *watched, QPoint position) const
{
    auto text = [](int32_t id) {
        // A zero tip number gives an empty text.
        return id ? GetResString(id) : std::string();
    };
    if (watched == this || watched == m_tabCommands)
        return "";
    if (watched == m_sidebar)
        return " ";
    if (watched == m_reportHost || watched == m_report)
        return text(44207);
    if (watched == m_editHost || IsEditorArea(watched))
        return text(44204);
    if (watched == m_statusBar)
        return text(StatusPanelTip(m_statusBar->PanelAt(position.x())));
    return "";
}

void FormMain::ScheduleRegionTip(QObject *watched, QPoint position)
{
    SetHelpTips(RegionTip(watched, position));
}

void FormMain::HoverTip(int32_t tip)
{
    SetHelpTips(tip ? GetResString(tip) : std::string());
}

// Watches the child areas for tips, touches, focus and resizes; it always passes the event on to
// the base filter, so nothing is consumed here.
bool FormMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move the child did not take goes on to its parent: the innermost area decides.
        QWidget *widget = qobject_cast<QWidget *>(watched);
        // The same timestamp, reaching an ancestor of the widget that last set a tip, means this
        // is the same move passed up from a child, so the child's tip is kept.
        const bool propagated = mouse->timestamp() == m_tipEventTime && m_tipWidget && widget
            && widget != m_tipWidget && widget->isAncestorOf(m_tipWidget);
        if (!propagated) {
            m_tipWidget = widget;
            m_tipEventTime = mouse->timestamp();
            ScheduleRegionTip(watched, mouse->position().toPoint());
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // A press on the title while the agent is busy posts SHOWTOP.
        if (watched == m_title) {
            if (m_controller && m_controller->AgentBusy())
                m_controller->CommandPost("SHOWTOP");
        } else if (watched != m_reportScroll) {
            // Every other area: the operator's touch.
            CheckUserTouch();
        }
        break;
    case QEvent::FocusIn:
        // The report writer is told when its scroll bar takes focus.
        if (watched == m_reportScroll && m_reportWriter)
            Contained("vsReport.GotFocus", [&] { m_reportWriter->ScrollGotFocus(); });
        break;
    case QEvent::Resize:
        if (watched == m_reportHost && m_reportWriter) {
            Contained("picReportHost.Resize", [&] {
                // The report writer gets the host's new size in twips and lays out the report
                // itself.
                m_reportWriter->ResizeParent(Twips(m_reportHost->width()),
                                             Twips(m_reportHost->height()));
            });
            m_report->show();
        }
        if (watched == m_editHost && m_editor && m_editor->Widget())
            m_editor->Widget()->setGeometry(m_editHost->rect());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Layout

void FormMain::resizeEvent(QResizeEvent *event)
{
    // While minimised the layout is skipped, so sizes near zero never reach it.
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    LayoutWindow();
    // After a resize the probe picture shows; a mode switch lays the window out again but
    // keeps the panel the operator or an error chose.
    ShowProbe();
}

// Lays out every area in twips and converts each rectangle with Px; the sidebar and tab button
// layouts come last because they use the host sizes set here.
void FormMain::LayoutWindow()
{
    // The report's text grows with the screen from its 8 points at 1024 pixels, so that it
    // stays readable at arm's length on a wide panel; its columns keep their share of the view.
    // Always a fixed-pitch face, whatever the form's font set-up gave its children.
    const double reportPoints = std::max(8.0, std::floor(8.0 * width() / 1024.0));
    // The font is replaced only when the size differs or the face is not fixed pitch.
    if (m_report->font().pointSizeF() != reportPoints || !DrawsFixedPitch(m_report->font()))
        m_report->setFont(ReportFont(reportPoints));
    const BarLayout bars = Bars();
    const int W = Twips(width());
    const int H = Twips(height());
    const int cmdH = bars.ButtonHeight();
    const int buttonWidth = W / 9;

    // Main buttons; in Run mode buttons 4 and 6 take the places of 1 and 2.
    for (int i = 0; i < 9; ++i) {
        int slot = i;
        // Both remaps check the Run mode; in every other mode each button keeps its own slot.
        if (m_mode == OperatingMode::Run && i == 4)
            slot = 1;
        else if (m_mode == OperatingMode::Run && i == 6)
            slot = 2;
        m_mainButtons[static_cast<size_t>(i)]->setGeometry(Px(slot * buttonWidth), 0,
                                                           Px(buttonWidth), Px(cmdH));
    }
    FitMainButtonCaptions();

    // The sidebar never takes more than half the window's width.
    const int sidebarWidth = std::min(bars.SidebarWidth(), W / 2);
    const int sidebarHeight = bars.SidebarHeight();
    // The status bar is at least one text line plus 8 pixels high.
    const int statusHeight = Twips(
        std::max(m_statusBar->sizeHint().height(), QFontMetrics(m_statusBar->font()).height() + 8));
    const int statusTop = H - statusHeight;
    m_statusBar->setGeometry(0, Px(statusTop), width(), height() - Px(statusTop));

    // The title band is at least two thirds of a button's height, or the title font's line plus 8
    // pixels if that is taller.
    const int titleHeight
        = std::max(cmdH * 2 / 3, Twips(QFontMetrics(TitleBaseFont()).height() + 8));
    m_modePicture->setGeometry(0, Px(cmdH), Px(buttonWidth), Px(titleHeight));
    m_title->setGeometry(Px(buttonWidth), Px(cmdH), Px(W - sidebarWidth - buttonWidth - 120),
                         Px(titleHeight));
    FitTitle();

    const int sidebarLeft = W - sidebarWidth;
    const int sidebarTop = cmdH + 60;
    // The sidebar is cut short when the status bar leaves less room than its full height, and
    // never goes below zero.
    const int sidebarShown = std::min(sidebarHeight, std::max(0, statusTop - sidebarTop));
    m_sidebar->setGeometry(Px(sidebarLeft), Px(sidebarTop), Px(sidebarWidth), Px(sidebarShown));

    // The panel under the sidebar fills the space down to the status bar.
    const int panelTop = sidebarTop + sidebarShown;
    const int panelHeight = std::max(0, statusTop - panelTop);
    for (QWidget *panel : {static_cast<QWidget *>(m_probePanel), static_cast<QWidget *>(m_xyz),
                           static_cast<QWidget *>(m_errorPanel)})
        panel->setGeometry(Px(sidebarLeft), Px(panelTop), Px(sidebarWidth), Px(panelHeight));
    m_probePanel->PlaceNotice(Px(sidebarWidth));
    m_errorPanel->PlaceLabels(sidebarWidth, panelHeight, TwipsPerPixel());

    // The tab strip: headers, the four hosts, the tab command strip.
    const int stripTop = cmdH + titleHeight;
    const int stripWidth = sidebarLeft - 60;
    const int stripHeight = std::max(0, statusTop - stripTop - 60);
    m_tabStrip->setGeometry(0, Px(stripTop), Px(stripWidth), Px(stripHeight));
    const int tabHeight = cmdH / 2;
    // Each tab header is a quarter of nine tenths of the strip's width.
    m_tabStrip->PlaceHeaders(Px(stripWidth), Px(tabHeight), Px(stripWidth * 9 / 10 / 4));
    const int hostTop = tabHeight;
    // The hosts take the strip's height less the tab headers and one button height for the tab
    // command strip below them.
    const int hostHeight = std::max(0, stripHeight - tabHeight - cmdH);
    for (QWidget *host :
         {m_reportHost, m_editHost, m_partHost, m_featureHost, static_cast<QWidget *>(m_trends)})
        host->setGeometry(0, Px(hostTop), Px(stripWidth), Px(hostHeight));
    if (QWidget *display = m_partDisplay ? m_partDisplay->Widget() : nullptr)
        display->setGeometry(m_partHost->rect());
    m_features->setGeometry(m_featureHost->rect());
    // Each of the two feature columns takes 48% of the host's width.
    const int columnWidth = m_featureHost->width() * 48 / 100;
    m_features->setColumnWidth(0, columnWidth);
    m_features->setColumnWidth(1, columnWidth);
    // With a report writer the report's size is left to the writer, which receives it on the
    // host's resize.
    if (!m_reportWriter) {
        m_report->setGeometry(m_reportHost->rect());
    }
    m_tabCommands->setGeometry(0, Px(hostTop + hostHeight), Px(stripWidth), Px(cmdH));

    LayoutSidebar();
    LayoutTabButtons();
}

// Paints the window background, and in Run mode only a raised frame over the button slots from 2/9
// to 7/9 of the width, which is 200 to 700 pixels for a 900-pixel window.
void FormMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_mode != OperatingMode::Run)
        return;
    // A raised frame behind the slots of the buttons Run mode hides.
    const int W = width();
    const int h = m_mainButtons[0]->height();
    const QRect frame(W * 2 / 9, 0, W * 7 / 9 - W * 2 / 9, h);
    painter.fillRect(frame, palette().button());
    // Light top and left edges with shadowed bottom and right edges make the frame look raised.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
}

} // namespace korvel
