// Tables keyed by network identities. A peer chooses the identities it sends, so their hash is keyed
// once a process: no peer can pick identities that share one bucket of a table and make each look-up
// walk all of them.
#pragma once

#include "CoreMinimal.h"

namespace UE::Net::Private
{
	NET_API uint32 HashNetGuid(uint32 Guid);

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
