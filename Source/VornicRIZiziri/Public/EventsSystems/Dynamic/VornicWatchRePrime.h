// Re-priming of watched values: while a scope is alive, the graph's edge event nodes take a changed
// input value as their remembered one without firing (values set silently, then published again).
#pragma once

#include "CoreMinimal.h"

namespace VornicWatchRePrime
{
	// Whether at least one scope is alive (game thread only).
	VORNICRIZIZIRI_API bool IsActive();

	class VORNICRIZIZIRI_API FScope
	{
	public:
		FScope();
		~FScope();
		FScope(const FScope&) = delete;
		FScope& operator=(const FScope&) = delete;
	};
}
