#include "text/BacklogMoment.h"

namespace quilla {

std::shared_ptr<const BacklogMoment> BacklogMoment::make(SaveStateRecord record,
                                                         std::string variables) {
    auto moment = std::make_shared<BacklogMoment>();
    moment->record = std::move(record);
    moment->variables = std::move(variables);
    moment->variables.shrink_to_fit();
    // The record's strings and lists live on the heap beside the object;
    // its compact form is about as long as their contents, and counting
    // the keys too errs on the safe side.
    std::size_t recordHeap = 0;
    for (const auto& [key, value] : moment->record.compactForm())
        recordHeap += key.size() + value.size();
    moment->bytes = sizeof(BacklogMoment) + moment->variables.capacity() + recordHeap;
    return moment;
}

} // namespace quilla
