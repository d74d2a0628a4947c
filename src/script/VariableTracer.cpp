/*
 * Writes a trace event for each change a variable store reports, then passes the report on to the
 * listener that was installed before. Names and values are converted from Shift-JIS to UTF-8 for
 * the trace only; the earlier listener gets the original bytes.
 */
#include "script/VariableTracer.h"

#include "util/ShiftJis.h"
#include "util/Trace.h"

namespace quilla {

namespace {
std::string_view storeName(VariableScope scope) {
    return scope == VariableScope::System ? "system" : "game";
}
} // namespace

// The earlier listener is fetched in the initializer list, before the body replaces it.
VariableTracer::VariableTracer(VariableStore& store, Trace& trace)
    : store_(store), trace_(trace), previous_(store.listener()) {
    store_.setListener(this);
}

VariableTracer::~VariableTracer() {
    // Only undo our own installation; someone may have replaced us since.
    if (store_.listener() == this) store_.setListener(previous_);
}

void VariableTracer::variableSet(VariableScope scope, std::string_view name,
                                 std::string_view value) {
    trace_.event("var", {storeName(scope), sjis::toUtf8(name), sjis::toUtf8(value)});
    if (previous_) previous_->variableSet(scope, name, value);
}

void VariableTracer::variableErased(VariableScope scope, std::string_view name) {
    trace_.event("var", {storeName(scope), sjis::toUtf8(name), ""});
    if (previous_) previous_->variableErased(scope, name);
}

// Traced just like an erasure, with an empty value.
void VariableTracer::variableClearedBySet(VariableScope scope, std::string_view name) {
    trace_.event("var", {storeName(scope), sjis::toUtf8(name), ""});
    if (previous_) previous_->variableClearedBySet(scope, name);
}

} // namespace quilla
