#pragma once

#include <QString>

#include <vector>

class QByteArray;
class QMimeData;
class QUrl;

namespace havenlist {

// What a drag from a browser or a file manager carries, read without any window: the links it
// holds, or the local file it names. Nothing here fetches or opens anything.

// One link: the address for the web cell and its title, empty when the drag has none, for the
// remark.
struct DroppedLink {
    QString address;
    QString title;

    friend bool operator==(const DroppedLink&, const DroppedLink&) = default;
};

// What a drop on the main window comes to.
struct DropContents {
    enum class Kind { Nothing, File, Links };

    Kind kind = Kind::Nothing;
    QString file;                   // Kind::File: the local path to open
    std::vector<DroppedLink> links; // Kind::Links: in the order dropped
};

// A web address as the list keeps it: an absolute http, https or ftp address with a host, and
// no blank in it.
bool isWebAddress(const QString& text);

// The path of a file: URL on this machine; empty for any other URL (another scheme, another
// host, a relative path).
QString localFileOf(const QUrl& url);

// The MIME payloads, each into address and title pairs in their order, every item kept (the
// caller decides what is an address).
// text/x-moz-url: UTF-16 in the machine's order (a byte-order mark honoured; UTF-8 taken when
// there is no zero byte at all), the address and the title on alternate lines.
std::vector<DroppedLink> linksFromMozUrl(const QByteArray& data);
// text/uri-list: one URI a line, lines starting with "#" are comments.
std::vector<DroppedLink> linksFromUriList(const QByteArray& data);
// Plain text: every line that is a web address on its own, blanks around it ignored.
std::vector<DroppedLink> linksFromText(const QString& text);

// A drag's data, read in the order browsers put their richest form first: text/x-moz-url, then
// text/uri-list when it holds more links, then plain text when neither holds any.
// _NETSCAPE_URL, read as text/x-moz-url, stands in for it where that is missing. When its first URI
// is a file: URI, the drop is a file drop and opens the first local file it names (none: nothing).
// Otherwise its web addresses are links.
DropContents dropContentsOf(const QMimeData& data);

} // namespace havenlist
