/*
 * Counts holders by plain addition and subtraction, so each increment needs exactly one matching
 * decrement.
 */
#include "VornicReferenced.h"

namespace Vornic
{

CVornicReferenced::CVornicReferenced() = default;

CVornicReferenced::CVornicReferenced(const CVornicReferenced& other)
	: CVornicArchivable(other)
	, m_referenceCount(0)
{
}

CVornicReferenced& CVornicReferenced::operator=(const CVornicReferenced&)
{
	// The count belongs to the target's holders, who keep pointing at it, so it must not change.
	return *this;
}

CVornicReferenced::~CVornicReferenced() = default;

void CVornicReferenced::IncrementReferenceCount()
{
	++m_referenceCount;
}

void CVornicReferenced::DecrementReferenceCount()
{
	--m_referenceCount;
}

int64_t CVornicReferenced::ReferenceCount()
{
	return m_referenceCount;
}

} // namespace Vornic
