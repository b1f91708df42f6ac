#ifndef SKILLS_XMLDOCUMENTREADER_H
#define SKILLS_XMLDOCUMENTREADER_H

#include <libxml/tree.h>

#include <cstddef>
#include <string>

// Parses behaviour XML with internal entities substituted (the files name
// joints through them) but never loads anything from outside the document:
// no network, no external entities, no external DTD subset. libxml2's own
// console output is silenced; the first error is handed back instead.
class XmlDocumentReader {
 public:
  // The caller owns the returned document (xmlFreeDoc); null on failure, with
  // libxml2's reason in `error`.
  static xmlDocPtr readMemory(const char* bytes, std::size_t length, std::string& error);
  static xmlDocPtr readFile(const std::string& path, std::string& error);

  XmlDocumentReader() = delete;
};

#endif
