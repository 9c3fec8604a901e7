// Tables keyed by network identities. A peer chooses the identities it sends, so their hash is the
// core's keyed hash (keyed once a process) from the first entry on: no peer can pick identities that
// share one bucket of a table and make each look-up walk all of them.
#pragma once

#include "CoreMinimal.h"

namespace UE::Net::Private
{
	FORCEINLINE uint32 HashNetGuid(uint32 Guid) { return UE::Core::KeyedHashOfWords(Guid, 0x4E657447u); }

	template <typename ValueType, bool bAllowDuplicateKeys = false>
	struct TNetGuidKeyFuncs : TDefaultMapKeyFuncs<uint32, ValueType, bAllowDuplicateKeys>
	{
		template <typename ComparableKey>
		static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key)
		{
			return HashNetGuid(static_cast<uint32>(Key));
		}
	};

	template <typename ValueType>
	using TNetGuidMap = TMap<uint32, ValueType, FDefaultSetAllocator, TNetGuidKeyFuncs<ValueType>>;
	template <typename ValueType>
	using TNetGuidMultiMap = TMultiMap<uint32, ValueType, FDefaultSetAllocator, TNetGuidKeyFuncs<ValueType, true>>;
}
