// A link label: shows a URL (or a text standing for it) in link colours and
// opens it on a click or on Space through the desktop service, which opens
// only http, https and file URLs.
#pragma once

#include <QLabel>

#include <string>

// Opens a URL with the desktop's program; false when it could not (or the
// scheme is not http, https or file).
bool gOpenUrlInBrowser(const std::u16string& url);

class CHyperLinker : public QLabel {
public:
    explicit CHyperLinker(QWidget* parent = nullptr);

    // The URL; when the label's text is empty and the URL has more than one
    // character, the URL becomes the text, otherwise a non-empty text
    // becomes the URL.
    void SetUrl(const std::u16string& url);
    const std::u16string& GetUrl() const { return url_; }
    bool IsHovering() const { return hovering_; }
    bool IsVisited() const { return visited_; }
    // Red while hovering, teal while focused, purple once opened, else blue
    // (0x00BBGGRR).
    uint32_t GetLinkColor() const;
    // What a click does: opens the URL; success marks it visited, failure
    // beeps.
    bool Open();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateColor();

    std::u16string url_;
    bool hovering_ = false;
    bool focused_ = false;
    bool visited_ = false;
};
