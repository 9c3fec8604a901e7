// The kinds of the replicating driver's messages (each message's first byte) and of the object
// references they carry.
#pragma once

#include "CoreMinimal.h"

namespace UE::Net::Private
{
	enum class EMsg : uint8
	{
		Hello = 1,
		Welcome = 2,
		Failure = 3,
		Join = 4,
		ActorOpen = 5,
		ActorUpdate = 6,
		ActorClose = 7,
		Rpc = 8,
	};

	// The longest proof of a round trip a busy answer hands out (a server's), and a Hello shows: a
	// longer one is none.
	constexpr int32 MaxReturnProofChars = 64;

	enum class ERef : uint8
	{
		Null = 0,
		Guid = 1,
		Path = 2,
		SubPath = 3,
		WorldPath = 4,
	};
}
