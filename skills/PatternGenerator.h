#ifndef SKILLS_PATTERNGENERATOR_H
#define SKILLS_PATTERNGENERATOR_H

#include <vector>

#include "geometry/Function.h"

// The oscillation of one joint: a list of terms evaluated at the same time and
// gain. The generator owns its terms.
template <class T, class In>
class PatternGenerator : public Function<std::vector<T>, In> {
 public:
  PatternGenerator() = default;
  PatternGenerator(const PatternGenerator&) = delete;
  PatternGenerator& operator=(const PatternGenerator&) = delete;
  ~PatternGenerator() override {
    for (Function<T, In>* term : terms) delete term;
  }

  // Takes ownership of the term.
  void addTerm(Function<T, In>* term) { terms.push_back(term); }

  std::vector<T> operator()(const In& t, float gain) override {
    std::vector<T> values;
    values.reserve(terms.size());
    for (Function<T, In>* term : terms) values.push_back((*term)(t, gain));
    return values;
  }

  // The sum of the terms' values in term order, without building the vector.
  T sum(const In& t, float gain) const {
    T total = T();
    for (Function<T, In>* term : terms) total += (*term)(t, gain);
    return total;
  }

  const std::vector<Function<T, In>*>& getTerms() const { return terms; }

 private:
  std::vector<Function<T, In>*> terms;
};

#endif
