#include "skills/Behavior.h"

float Behavior::getVar(const std::string& varName, float defaultValue) const {
  auto it = vars.find(varName);
  return it == vars.end() ? defaultValue : it->second;
}

void Behavior::setVar(const std::string& varName, float value) { vars[varName] = value; }

void Behavior::clearVars() { vars.clear(); }
