/*
 * Counts nested FScope objects, so IsActive stays true until the outermost ends.
 */
#include "EventsSystems/Dynamic/VornicWatchRePrime.h"

namespace VornicWatchRePrime
{
	namespace
	{
		int32 RePrimeDepth = 0;
	}

	bool IsActive()
	{
		return RePrimeDepth > 0;
	}

	FScope::FScope()
	{
		++RePrimeDepth;
	}

	FScope::~FScope()
	{
		--RePrimeDepth;
	}
}
