// Messages of the driver's wire format written byte for byte, for tests that play a peer doing what
// no engine peer would.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "NetBuffer.h"
#include "NetMessages.h"

namespace NetWireMessages
{
	// Opens an actor of the class at ClassPath under Guid, at the origin and with no properties.
	inline UE::Net::Private::FNetWriter OpenActor(uint32 Guid, const FString& ClassPath)
	{
		UE::Net::Private::FNetWriter Open;
		Open.WriteU8(static_cast<uint8>(UE::Net::Private::EMsg::ActorOpen));
		Open.WriteU32(Guid);
		Open.WriteString(ClassPath);
		Open.WriteString(FString());
		Open.WriteU8(ROLE_SimulatedProxy);
		for (int32 I = 0; I < 9; ++I)
		{
			Open.WriteDouble(I >= 6 ? 1.0 : 0.0);
		}
		Open.WriteU8(0);
		Open.WriteU32(0);
		Open.WriteU16(0);
		Open.WriteU32(0);
		return Open;
	}
}
