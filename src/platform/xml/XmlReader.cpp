/*
 * Wraps expat in a single call. read() checks the size, makes a parser, points its callbacks at a
 * stack Context that holds the caller's Events, and parses the whole text at once. The DOCTYPE and
 * entity-declaration handlers stop the parser through refuse(), and read() reports that reason
 * ahead of expat's own error.
 */
#include "platform/xml/XmlReader.h"

#include <climits>
#include <memory>

#include <expat.h>

namespace vk {

namespace {

// The user data expat passes to every handler; an empty refusal means nothing was refused.
struct Context {
    XML_Parser parser = nullptr;
    const XmlReader::Events* events = nullptr;
    std::string refusal;
};

// Only the first reason is kept. A stop with XML_FALSE cannot be resumed, so XML_Parse returns an
// error status afterwards.
void refuse(Context& context, std::string reason) {
    if (context.refusal.empty()) context.refusal = std::move(reason);
    XML_StopParser(context.parser, XML_FALSE);
}

// Attributes are ignored; only the element name is reported.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
    auto& context = *static_cast<Context*>(data);
    if (context.events->startElement) context.events->startElement(name);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto& context = *static_cast<Context*>(data);
    if (context.events->endElement) context.events->endElement(name);
}

// Expat may split one run of text over several calls, and empty pieces are skipped.
void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto& context = *static_cast<Context*>(data);
    if (context.events->characters && length > 0)
        context.events->characters(std::string_view(text, static_cast<std::size_t>(length)));
}

void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    refuse(*static_cast<Context*>(data), "a document type declaration is not accepted");
}

void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    refuse(*static_cast<Context*>(data), "an entity declaration is not accepted");
}

struct FreeParser {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

Status<> XmlReader::read(std::string_view document, const Events& events, std::size_t maxBytes) {
    // XML_Parse takes an int length, so anything past INT_MAX is refused along with anything past
    // maxBytes.
    if (document.size() > maxBytes || document.size() > static_cast<std::size_t>(INT_MAX))
        return Failure{"the document is larger than " + std::to_string(maxBytes) + " bytes"};
    // The unique_ptr frees the parser on every return path.
    std::unique_ptr<XML_ParserStruct, FreeParser> parser(XML_ParserCreate("UTF-8"));
    if (!parser) return Failure{"no XML parser could be made"};
    Context context;
    context.parser = parser.get();
    context.events = &events;
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    // The whole document is refused at the start of its DOCTYPE, before any internal subset could
    // declare entities.
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
    // No external entity or DTD is ever read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // XML_TRUE marks this as the final piece: the document is parsed in one call.
    const XML_Status status =
        XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE);
    // The refusal goes first, since a stopped parse would otherwise report only expat's abort
    // error.
    if (!context.refusal.empty()) return Failure{context.refusal};
    if (status != XML_STATUS_OK) {
        return Failure{std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser.get()))};
    }
    return {};
}

} // namespace vk
