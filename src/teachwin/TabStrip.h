#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvel {

class PictureList;
class TeachTabBar;

// The tab strip: the row of tab headers (one per key: "report", "part", "edit", "feature",
// "trends") above the page hosts and the tab command strip, which the window places inside it.
// A tap on a header, also on the selected one, is a tab click; a move over the headers asks for
// the tip of the header under the pointer. The strip's own background is the window's.
class TabStrip : public QWidget
{
public:
    explicit TabStrip(QWidget *parent);

    // The headers for these keys in order: the first two stay when they are already shown, the
    // mode's own follow; unknown keys are left out. Pictures come from the tab list.
    void SetTabs(const std::vector<std::string> &keys, const PictureList &pictures);
    // Draws every header's picture anew from the tab list.
    void SetPictures(const PictureList &pictures);
    // The keys in order, and the selected one ("" when none).
    std::vector<std::string> Keys() const;
    std::string SelectedKey() const;
    std::string KeyAt(int index) const;
    // The index of the header with that key, -1 when none.
    int IndexOfKey(const std::string &key) const;
    int Count() const;
    // Selects the header without a tab click.
    void Select(int index);
    // Places the header row: that height, every header that wide.
    void PlaceHeaders(int width, int height, int tabWidth);
    void SetHeaderFont(const QFont &font);

    // A tab click on the header at that index.
    std::function<void(int index)> tabClicked;
    // The pointer moved over the headers; tip is the text id of the help tip of the header
    // under it (0 between headers).
    std::function<void(int32_t tip)> hovered;
    // A press on the headers.
    std::function<void()> touched;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TeachTabBar *m_headers;
};

} // namespace korvel
