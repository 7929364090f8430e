// Handing a provider's address to the device: the web browser for http and https addresses,
// the dialler for telephone numbers. Nothing is ever run through a shell.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace velotrix {

// The URL under which an address text may be opened, or nothing when it must not be opened:
// - a web address: starts with "http://" or "https://" (lower case only, as the
//   customization spells its schemes), parses as a URL and names a host;
// - a telephone number: at least one digit, otherwise only the characters "+ -.()*#", a "+"
//   only first; handed over unchanged as a "tel:" URL (characters a URL cannot carry, such
//   as the blank and "#", percent-encoded).
// Everything else, the empty text included, is refused.
std::optional<QUrl> openableLink(const QString& address);

// The device's opener. openLink returns at once and reports nothing to the user; its result
// only says whether the address was handed over.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    bool openLink(const QString& address);

protected:
    // Every address a caller asked to open, before the check (for recording openers).
    virtual void noteRequest(const QString& address);
    // Only URLs that passed openableLink arrive here.
    virtual void open(const QUrl& url) = 0;
};

// For tests: records what was asked for and what would have been opened, opens nothing.
class RecordingLinkOpener final : public LinkOpener {
public:
    QStringList requested;
    QList<QUrl> opened;

protected:
    void noteRequest(const QString& address) override { requested.append(address); }
    void open(const QUrl& url) override { opened.append(url); }
};

} // namespace velotrix
