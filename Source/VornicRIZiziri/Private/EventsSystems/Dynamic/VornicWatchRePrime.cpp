#include "EventsSystems/Dynamic/VornicWatchRePrime.h"

namespace VornicWatchRePrime
{
	namespace
	{
		int32 Depth = 0;
	}

	bool IsActive()
	{
		return Depth > 0;
	}

	FScope::FScope()
	{
		++Depth;
	}

	FScope::~FScope()
	{
		--Depth;
	}
}
