#ifndef WORLD_FIELD_H
#define WORLD_FIELD_H

// STAND-IN, replaced by "Pitch model and self-localisation".
// The self-localiser's pitch model; nothing reads it yet.
class Field {
 public:
  Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
};

#endif
