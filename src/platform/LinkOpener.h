// Handing a provider's address to the device: the web browser for http and https addresses,
// the dialler for telephone numbers. Nothing is ever run through a shell.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace velotrix {

// What an address text is; the customization's scheme decides, never the text itself.
enum class LinkKind { Web, Telephone };

struct LinkAddress {
    LinkKind kind = LinkKind::Web;
    QString text; // a web address, or a telephone number as configured

    bool operator==(const LinkAddress&) const = default;
};

// The URL under which an address may be opened, or nothing when it must not be opened:
// - a web address: its scheme is "http" or "https" in any case, it parses as a URL and names
//   a host;
// - a telephone number: it holds at least one digit after an optional leading "tel:" (in any
//   case), which is dropped; it goes over as a "tel:" URL in which every character but the
//   digits, the ASCII letters (vanity numbers, pause letters), "+*-.()" and "_~" is
//   percent-encoded in UTF-8, so that blanks, "," pauses, "#" extensions and anything else
//   reach the dialler as written.
// Everything else, the empty text included, is refused.
std::optional<QUrl> openableLink(const LinkAddress& address);

// How handing an address over ended.
enum class LinkResult {
    Opened,    // a handler took it
    Refused,   // the address cannot be opened (openableLink)
    NoHandler, // nothing on this system opens such a URL
};

// The device's opener. openLink returns at once, without waiting for the handler; the user is
// told about what could not be opened by the caller.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    LinkResult openLink(const LinkAddress& address);

protected:
    // Every address a caller asked to open, before the check (for recording openers).
    virtual void noteRequest(const LinkAddress& address);
    // Only URLs that passed openableLink arrive here; false when no handler took it.
    virtual bool open(const QUrl& url) = 0;
};

// For tests: records what was asked for and what would have been opened, opens nothing.
class RecordingLinkOpener final : public LinkOpener {
public:
    QStringList requested; // the address texts
    QList<LinkAddress> requestedLinks;
    QList<QUrl> opened;
    bool handlerAvailable = true; // false: every URL finds no handler

protected:
    void noteRequest(const LinkAddress& address) override {
        requested.append(address.text);
        requestedLinks.append(address);
    }
    bool open(const QUrl& url) override {
        if (!handlerAvailable) {
            return false;
        }
        opened.append(url);
        return true;
    }
};

} // namespace velotrix
