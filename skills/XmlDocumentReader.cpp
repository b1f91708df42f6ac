/*
 * Reads behaviour XML into libxml2 trees and checks the root type. readFile() loads the bytes and
 * hands them to readMemory(), which parses with outside entities refused; finish() then turns the
 * parser state into either a well-formed document or null with a reason. requireRoot() is the
 * later step for callers that cannot go on without a fitting document.
 */
#include "skills/XmlDocumentReader.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

// Behaviour files are a few kilobytes; anything far larger is not one.
const std::size_t kMaxFileBytes = 16u << 20;

// Despite its name, NOENT turns entity substitution on.
const int kOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Null tells libxml2 that the entity could not be loaded.
xmlParserInputPtr refuseExternalEntity(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*ctxt*/) {
  return nullptr;
}

std::string describe(xmlParserCtxtPtr ctxt) {
  // The error belongs to the context, so it must be read before the context is freed.
  xmlErrorPtr err = xmlCtxtGetLastError(ctxt);
  if (err == nullptr || err->message == nullptr) return "not a well-formed XML document";
  std::string text = err->message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (err->line > 0) text = "line " + std::to_string(err->line) + ": " + text;
  return text;
}

// Takes over the context and frees it on every path. A tree that is not well formed is freed too,
// so the caller has nothing to release on failure.
xmlDocPtr finish(xmlParserCtxtPtr ctxt, xmlDocPtr doc, std::string& error) {
  if (doc == nullptr) {
    error = describe(ctxt);
  } else if (!ctxt->wellFormed) {
    error = describe(ctxt);
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  return doc;
}

}  // namespace

xmlDocPtr XmlDocumentReader::readMemory(const char* bytes, std::size_t length, std::string& error,
                                        const std::string& key) {
  error.clear();
  // The embedded values carry an added 0 byte that is not part of the document.
  if (bytes != nullptr) length = strnlen(bytes, length);
  // libxml2 takes the length as an int; a larger one would not survive the cast below.
  if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "empty document";
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  // Only while we parse: other readers keep their own loader.
  xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
  // The loader is global to the process, so there must be no return between setting it and putting
  // the previous one back.
  xmlSetExternalEntityLoader(refuseExternalEntity);
  // An empty key leaves the URL null, which requireRoot() prints as "(unnamed)".
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes, static_cast<int>(length), key.empty() ? nullptr : key.c_str(),
                                    nullptr, kOptions);
  xmlSetExternalEntityLoader(previous);
  return finish(ctxt, doc, error);
}

xmlDocPtr XmlDocumentReader::readFile(const std::string& path, std::string& error) {
  // Read the bytes ourselves, so libxml2 never opens a path: the entity loader
  // refuses every outside resource while it parses.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open file";
    return nullptr;
  }
  std::string text;
  char chunk[4096];
  // The last, short read fails but still delivers bytes: a file of 5000 gives 4096, then 904 with
  // the stream failed, and gcount() keeps those.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
      error = "file too large";
      return nullptr;
    }
  }
  // Reaching the end of the file also stops the loop; bad() singles out a real I/O error.
  if (in.bad()) {
    error = "read error";
    return nullptr;
  }
  return readMemory(text.data(), text.size(), error, path);
}

XMLNode XmlDocumentReader::requireRoot(xmlDoc* document, std::initializer_list<const char*> types,
                                       const char* invalidTypeFormat) {
  const char* key = document != nullptr && document->URL != nullptr ? reinterpret_cast<const char*>(document->URL)
                                                                     : "(unnamed)";
  const char* reason = nullptr;
  XMLNode root;
  if (document == nullptr) {
    reason = "no document";
  } else {
    root = XMLNode(xmlDocGetRootElement(document));
    if (root == XMLNode()) reason = "no root element";
  }
  if (reason == nullptr) {
    const std::string type = root.getAttributeValue("type");
    for (const char* wanted : types)
      if (type == wanted) return root;
    // The format must contain exactly one %s, since one string is passed.
    std::fprintf(stderr, invalidTypeFormat, type.c_str());
    reason = "root type not read by this behaviour";
  }
  std::fprintf(stderr, "Behaviour file %s: %s\n", key, reason);
  std::exit(1);
}
