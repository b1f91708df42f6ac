#ifndef SKILLS_XMLDOCUMENTREADER_H
#define SKILLS_XMLDOCUMENTREADER_H

#include <libxml/tree.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "geometry/XMLNode.h"

// Parses behaviour XML with internal entities substituted (the files name
// joints through them) but never loads anything from outside the document:
// no network, no external entities, no external DTD subset. libxml2's own
// console output is silenced; the first error is handed back instead.
class XmlDocumentReader {
 public:
  // The caller owns the returned document (xmlFreeDoc); null on failure, with
  // libxml2's reason in `error`. `key` (the data key or path) is kept as the
  // document's URL, so that later checks can name the file.
  static xmlDocPtr readMemory(const char* bytes, std::size_t length, std::string& error,
                              const std::string& key = std::string());
  static xmlDocPtr readFile(const std::string& path, std::string& error);

  // The root element of a behaviour document whose "type" attribute is one of
  // `types`. Otherwise ends the process with status 1 after printing the file's
  // key and the reason; a wrong type is reported first in the reader's own words,
  // `invalidTypeFormat` (one %s for the type).
  static XMLNode requireRoot(xmlDoc* document, std::initializer_list<const char*> types,
                             const char* invalidTypeFormat);

  XmlDocumentReader() = delete;
};

#endif
