// One entry of either catalogue by its MessageId, for the tests.
#pragma once

#include <cstddef>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/catalogue_utf8.hpp"

namespace shisoku::test {

constexpr const Message& CatalogueEntry(MessageId id) {
  return kCatalogue[static_cast<std::size_t>(id)];
}

constexpr const Message& Utf8CatalogueEntry(MessageId id) {
  return kCatalogueUtf8[static_cast<std::size_t>(id)];
}

}  // namespace shisoku::test
