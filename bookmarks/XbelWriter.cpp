/*
 * Streams the exported entries into an XML document through libxml2's text writer, which hands its
 * output to the caller's sink. Failures arrive in two ways, as negative return codes and as
 * exceptions from the sink. One check around the writer calls turns both into a C++ exception,
 * with a context on the stack carrying the sink's exception past the C code.
 */
#include "bookmarks/XbelWriter.h"

#include "collection/Errors.h"
#include <libxml/xmlwriter.h>

#include <exception>
#include <memory>
#include <stdexcept>

namespace havenlist::bookmarks {
namespace {

struct FreeWriter {
    void operator()(xmlTextWriter* w) const { xmlFreeTextWriter(w); }
};

// The sink's failure (a full disk) is kept here and thrown again once out of libxml2's code.
struct SinkContext {
    const ByteSink* sink;
    std::exception_ptr failure;
};

// Returning the full size tells libxml2 the bytes were taken; -1 makes the write fail.
int toSink(void* context, const char* bytes, int size)
{
    auto* c = static_cast<SinkContext*>(context);
    try {
        (*c->sink)(std::string_view(bytes, static_cast<std::size_t>(size)));
        return size;
    } catch (...) {
        c->failure = std::current_exception();
        return -1;
    }
}

const xmlChar* x(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

} // namespace

ExportSummary writeXbel(const Grid& grid, int webCount, const ByteSink& sink)
{
    // Declared before the writer and so destroyed after it: freeing the writer can still flush
    // through toSink.
    SinkContext context{&sink, nullptr};
    auto check = [&context](int rc) {
        // Tested before rc, so that the sink's own exception comes out rather than the general
        // error.
        if (context.failure)
            std::rethrow_exception(context.failure);
        if (rc < 0)
            throw Error(ErrorCode::Unexpected, "the XML writer failed");
    };
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(toSink, nullptr, &context, nullptr);
    if (!buffer)
        throw Error(ErrorCode::Unexpected, "the XML writer failed");
    // The writer owns the buffer from here on and flushes it as it goes.
    std::unique_ptr<xmlTextWriter, FreeWriter> writer(xmlNewTextWriter(buffer));
    // Without a writer nothing else owns the buffer, so it is closed here.
    if (!writer) {
        xmlOutputBufferClose(buffer);
        throw Error(ErrorCode::Unexpected, "the XML writer failed");
    }
    xmlTextWriter* w = writer.get();
    check(xmlTextWriterSetIndent(w, 1));
    check(xmlTextWriterSetIndentString(w, x("  ")));
    check(xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr));
    check(xmlTextWriterWriteDTD(
        w, x("xbel"), x("+//IDN python.org//DTD XML Bookmark Exchange Language 1.0//EN//XML"),
        x("http://pyxml.sourceforge.net/topics/dtds/xbel.dtd"), nullptr));
    check(xmlTextWriterStartElement(w, x("xbel")));
    check(xmlTextWriterWriteAttribute(w, x("version"), x("1.0")));
    const ExportSummary summary =
        forEachExported(grid, webCount, [&](const std::string& address, const std::string& title) {
            check(xmlTextWriterStartElement(w, x("bookmark")));
            check(xmlTextWriterWriteAttribute(w, x("href"), x(address.c_str())));
            check(xmlTextWriterWriteElement(w, x("title"), x(title.c_str())));
            check(xmlTextWriterEndElement(w));
        });
    // Closes the xbel element, still open here. The flush is checked too, or a sink failing on the
    // last bytes would go unnoticed in the writer's destructor.
    check(xmlTextWriterEndDocument(w));
    check(xmlTextWriterFlush(w));
    return summary;
}

} // namespace havenlist::bookmarks
