#ifndef GEOMETRY_RESOURCESTREAM_H
#define GEOMETRY_RESOURCESTREAM_H

#include <istream>
#include <streambuf>

#include "geometry/Resources.h"

// An input stream over an embedded file's bytes, read in place without a copy.
// Like a string stream over the whole value, it includes the added 0 byte.
class ResourceStream : public std::istream {
 public:
  explicit ResourceStream(const ResourceData& data) : std::istream(nullptr), buf_(data) { rdbuf(&buf_); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(const ResourceData& data) {
      char* begin = const_cast<char*>(data.data());
      setg(begin, begin, begin + data.size());
    }

   protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
      if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
      off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
      off_type target = base + off;
      if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
      setg(eback(), eback() + target, egptr());
      return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
      return seekoff(off_type(pos), std::ios_base::beg, which);
    }
  };
  Buffer buf_;
};

#endif
