/*
 * Builds tree nodes whose value and kind start at zero.
 */
#include "physics/BodyObject.h"

BodyObject::BodyObject() : id(0), value(0), kind(0) {}

BodyObject::BodyObject(int id_, const std::string& name_) : id(id_), name(name_), value(0), kind(0) {}
