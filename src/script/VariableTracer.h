#pragma once

#include "script/VariableStore.h"

namespace quilla {

class Trace;

// Writes every notified change of a variable store to the trace (`var`:
// store, name, value; an erase has no value) and passes it on to the
// listener that was installed before, restoring that one when it goes away.
class VariableTracer final : public VariableListener {
  public:
    VariableTracer(VariableStore& store, Trace& trace);
    ~VariableTracer() override;
    VariableTracer(const VariableTracer&) = delete;
    VariableTracer& operator=(const VariableTracer&) = delete;

    void variableSet(VariableScope scope, std::string_view name, std::string_view value) override;
    void variableErased(VariableScope scope, std::string_view name) override;
    void variableClearedBySet(VariableScope scope, std::string_view name) override;

  private:
    VariableStore& store_;
    Trace& trace_;
    VariableListener* previous_;
};

} // namespace quilla
