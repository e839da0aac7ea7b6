/*
 * Looks resource numbers up in the table the generated source defines, by linear scan.
 */
#include "platform/iplug/EmbeddedResources.h"

// Defined by the generated source.
extern const EmbeddedResource kEmbeddedResourceTable[];
extern const int kEmbeddedResourceTableCount;

const EmbeddedResource* FindEmbeddedResource(int number) {
  for (int i = 0; i < kEmbeddedResourceTableCount; ++i)
    if (kEmbeddedResourceTable[i].Number == number) return &kEmbeddedResourceTable[i];
  return nullptr;
}

const EmbeddedResource* EmbeddedResourceTable() { return kEmbeddedResourceTable; }
int EmbeddedResourceCount() { return kEmbeddedResourceTableCount; }
