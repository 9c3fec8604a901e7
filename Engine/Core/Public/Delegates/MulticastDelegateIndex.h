// The look-up tables of a long multicast delegate list: its entries by handle and by bound object,
// so that removing an entry, removing an object's entries and asking whether an object is bound
// take constant time however long the list is. Entries are opaque pointers owned by the list.
#pragma once

#include "CoreTypes.h"
#include "Delegates/IDelegateInstance.h"

#include <memory>
#include <vector>

namespace UE::Delegates::Private
{
	class FMulticastIndex;

	struct FMulticastIndexDeleter
	{
		CORE_API void operator()(FMulticastIndex* Index) const;
	};
	using FMulticastIndexPtr = std::unique_ptr<FMulticastIndex, FMulticastIndexDeleter>;

	CORE_API FMulticastIndexPtr MakeMulticastIndex();
	// Adds an entry; Object may be null (it is then found by its handle only).
	CORE_API void IndexInsert(FMulticastIndex& Index, FDelegateHandle Handle, const void* Object, void* Entry);
	// Takes an entry out of both tables.
	CORE_API void IndexErase(FMulticastIndex& Index, FDelegateHandle Handle, const void* Object, void* Entry);
	// The first entry added with the handle (copies of one delegate share a handle), or null.
	CORE_API void* IndexFindFirst(const FMulticastIndex& Index, FDelegateHandle Handle);
	// Takes the object's entries out of the object table and returns them (their handles stay).
	CORE_API std::vector<void*> IndexTakeObject(FMulticastIndex& Index, const void* Object);
	// Takes an entry out of the handle table only.
	CORE_API void IndexEraseHandle(FMulticastIndex& Index, FDelegateHandle Handle, void* Entry);
	CORE_API bool IndexHasObject(const FMulticastIndex& Index, const void* Object);
}
