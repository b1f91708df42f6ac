/*
 * Builds a link with its mass and an empty joint list.
 */
#include "physics/BodyPart.h"

BodyPart::BodyPart(int id_, const std::string& name_, float mass_) : BodyObject(id_, name_), mass(mass_) {}
