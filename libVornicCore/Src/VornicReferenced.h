#pragma once

#include "VornicArchivable.h"

#include <cstdint>

namespace Vornic
{

// Intrusive reference count. Holders (CVornicPtr) delete the object when the last one lets go;
// the count itself never deletes anything. Not thread-safe: one thread at a time.
class CVornicReferenced : public CVornicArchivable
{
public:
	CVornicReferenced();
	// A copy is a new object that no holder holds yet.
	CVornicReferenced(const CVornicReferenced& other);
	// Assignment leaves the target's count alone.
	CVornicReferenced& operator=(const CVornicReferenced& other);
	~CVornicReferenced() override;

	void IncrementReferenceCount();
	void DecrementReferenceCount();
	int64_t ReferenceCount();

private:
	int64_t m_referenceCount = 0;
};

} // namespace Vornic
