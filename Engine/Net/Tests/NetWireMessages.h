// Messages of the driver's wire format written byte for byte, for tests that play a peer doing what
// no engine peer would.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "NetBuffer.h"
#include "NetMessages.h"

namespace NetWireMessages
{
	// Opens an actor of the class at ClassPath under Guid, at Location (the origin unless told) and
	// with no properties, in the role Role (as the server names it).
	inline UE::Net::Private::FNetWriter OpenActor(uint32 Guid, const FString& ClassPath, ENetRole Role = ROLE_SimulatedProxy, const FVector& Location = FVector::ZeroVector)
	{
		UE::Net::Private::FNetWriter Open;
		Open.WriteU8(static_cast<uint8>(UE::Net::Private::EMsg::ActorOpen));
		Open.WriteU32(Guid);
		Open.WriteString(ClassPath);
		Open.WriteString(FString());
		Open.WriteU8(static_cast<uint8>(Role));
		for (int32 I = 0; I < 9; ++I)
		{
			Open.WriteDouble(I < 3 ? Location[I] : I >= 6 ? 1.0 : 0.0);
		}
		Open.WriteU8(0);
		Open.WriteU32(0);
		Open.WriteU16(0);
		Open.WriteU32(0);
		return Open;
	}

	// An update of the actor under Guid that names its role Role and nothing else.
	inline UE::Net::Private::FNetWriter RoleUpdate(uint32 Guid, ENetRole Role)
	{
		UE::Net::Private::FNetWriter Update;
		Update.WriteU8(static_cast<uint8>(UE::Net::Private::EMsg::ActorUpdate));
		Update.WriteU32(Guid);
		Update.WriteU8(0x4);
		Update.WriteU8(static_cast<uint8>(Role));
		Update.WriteU32(0);
		Update.WriteU16(0);
		Update.WriteU32(0);
		return Update;
	}

	inline UE::Net::Private::FNetWriter CloseActor(uint32 Guid)
	{
		UE::Net::Private::FNetWriter Close;
		Close.WriteU8(static_cast<uint8>(UE::Net::Private::EMsg::ActorClose));
		Close.WriteU32(Guid);
		return Close;
	}
}
